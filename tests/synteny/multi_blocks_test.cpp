// Blocks of many genomes on small graphs whose genomes are all made of
// stretches of one ancestor: collinear, one inverted, one lacking a
// stretch, a copy in one genome or in the first, a genome in contigs; the
// table, the permutations, GFF3 and FASTA written from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "synteny/multi_blocks.h"

namespace trelvik::view {
namespace {

// Letters [start, end) of the ancestor, read forward (strand 1) or
// reverse-complemented (-1); start -1 stands for `end` letters found in no
// other genome.
struct Stretch {
    int32_t start, end;
    // A reversed stretch keeps start below end and differs by its strand alone, so its length is
    // end - start either way.
    int8_t strand = 1;
};
using Genome = std::vector<std::vector<Stretch>>;  // sequences

// Where a stretch lies in its genome.
struct Laid {
    // The sequence's index from 0 and the offset of the piece's lowest letter in it, also when the
    // piece is reversed.
    int32_t toplevel, at;
    Stretch stretch;
};

// Walks each sequence with a running offset that starts again at 0. Letters of no other genome
// move the offset but give no piece: in {0, 50000}, {-1, 30}, {50000, 100000} the second piece
// lies at 50030.
std::vector<Laid> laid(const Genome& genome) {
    std::vector<Laid> out;
    for (size_t t = 0; t < genome.size(); ++t) {
        int32_t at = 0;
        for (const Stretch& stretch : genome[t]) {
            if (stretch.start >= 0) out.push_back({static_cast<int32_t>(t), at, stretch});
            // With start -1, `end` is already the length, so subtracting start would count one
            // letter too many.
            at += stretch.start >= 0 ? stretch.end - stretch.start : stretch.end;
        }
    }
    return out;
}

// The place in its genome of ancestor letter x of a laid stretch, as the
// start of a run of `length` letters from x.
int32_t placeOf(const Laid& piece, int32_t x, int32_t length) {
    // On a reversed piece the run's highest ancestor letter comes first, so its place is measured
    // from the stretch's end. For {70000, 75000, -1} laid at 50000, the 2,000 letters from 70000
    // start at 50000 + 75000 - 70000 - 2000 = 53000.
    return piece.stretch.strand > 0 ? piece.at + (x - piece.stretch.start)
                                    : piece.at + (piece.stretch.end - x - length);
}

// One alignment of two genomes. Index 0 is the genome earlier in the list and index 1 the later
// one; both starts are the lowest coordinate of the run, and strand is the one relative to the
// other.
struct Hit {
    int32_t species[2], toplevel[2], start[2];
    int32_t length;
    int8_t strand;
};

// Species g0, g1, ...: every pair of genomes aligned where they share
// ancestor letters, a hit every 2,000 of them, each hit a node on either side
// with an edge from each to the other.
ViewGraph genomesOf(const std::vector<Genome>& genomes) {
    // Must stay within int16_t, since the edges store the hit's length in that type.
    constexpr int32_t kHit = 2000;
    std::vector<Hit> hits;
    for (size_t a = 0; a < genomes.size(); ++a) {
        // Pairs run over a < b only, so a genome is never aligned with itself. Two copies inside
        // one genome are tied together only through their hits with the other genomes.
        for (size_t b = a + 1; b < genomes.size(); ++b) {
            for (const Laid& l : laid(genomes[a])) {
                for (const Laid& r : laid(genomes[b])) {
                    // The ancestor letters both pieces hold. Where they share none, from is not
                    // below to and the loop makes no hit.
                    const int32_t from = std::max(l.stretch.start, r.stretch.start);
                    const int32_t to = std::min(l.stretch.end, r.stretch.end);
                    for (int32_t x = from; x < to; x += kHit) {
                        // The last hit takes what is left: 5,000 shared letters give hits of
                        // 2,000, 2,000 and 1,000.
                        const int32_t length = std::min(kHit, to - x);
                        // The product of the strands is 1 when both pieces are read the same way,
                        // also when both are reversed.
                        hits.push_back({{static_cast<int32_t>(a), static_cast<int32_t>(b)},
                                        {l.toplevel, r.toplevel},
                                        {placeOf(l, x, length), placeOf(r, x, length)},
                                        length,
                                        static_cast<int8_t>(l.stretch.strand * r.stretch.strand)});
                    }
                }
            }
        }
    }
    ViewGraph graph;
    graph.distinct = true;
    graph.hasEdges = true;
    // Each species' nodes along its genome; node[h][side] is hit h's.
    std::vector<std::vector<int32_t>> node(hits.size(), std::vector<int32_t>(2));
    // First pass: sorts and numbers the nodes of each species. Edges wait for a second pass
    // because they name the node on the other side, whose number is unknown until that species has
    // been sorted too.
    for (size_t s = 0; s < genomes.size(); ++s) {
        ViewSpecies species;
        species.number = static_cast<int32_t>(s) + 1;
        species.organismId = "g";
        species.organismId += std::to_string(s);
        for (size_t t = 0; t < genomes[s].size(); ++t) {
            int64_t length = 0;
            for (const Stretch& stretch : genomes[s][t])
                length += stretch.start >= 0 ? stretch.end - stretch.start : stretch.end;
            // The numbered name (g0s1) and the last field (g0_seq1) differ on purpose of telling
            // them apart: the expected outputs below carry the last one.
            species.toplevels.push_back({static_cast<int32_t>(t) + 1, species.organismId + "s" + std::to_string(t + 1),
                                         length, 0, 0, species.organismId + "_seq" + std::to_string(t + 1)});
        }
        // The ends of hits that lie in this species, as hit index and side.
        std::vector<std::pair<size_t, int>> mine;
        for (size_t h = 0; h < hits.size(); ++h)
            for (int side = 0; side < 2; ++side)
                if (hits[h].species[side] == static_cast<int32_t>(s)) mine.emplace_back(h, side);
        // Several nodes can start at the same letter, one for each genome aligned there, so the
        // hit and side break ties and the order is fully determined.
        std::sort(mine.begin(), mine.end(), [&](const auto& l, const auto& r) {
            return std::tie(hits[l.first].toplevel[l.second], hits[l.first].start[l.second], l) <
                   std::tie(hits[r.first].toplevel[r.second], hits[r.first].start[r.second], r);
        });
        // The rank n is also the index in species.nodes, because the loop below pushes the nodes
        // in this same order.
        for (size_t n = 0; n < mine.size(); ++n) node[mine[n].first][static_cast<size_t>(mine[n].second)] = static_cast<int32_t>(n);
        graph.species.push_back(std::move(species));
        // Node n owns the edges from edgeStart[n] up to edgeStart[n + 1], so the list needs a
        // leading 0.
        graph.species.back().edgeStart.push_back(0);
        for (const auto& [h, side] : mine) {
            const Hit& hit = hits[h];
            const int32_t start = hit.start[side];
            // Only the strands of the two ends relative to each other count. A stretch reversed in
            // g1 alone is -1 on g1's node in the hit with g0, but in the hit with g2 g1 is side 0
            // and gets 1, while g2's node gets -1.
            const auto orientation = static_cast<int8_t>(side == 0 ? 1 : hit.strand);
            // Node ranges include their last letter, hence the - 1; a hit of 2,000 letters at
            // 40000 covers 40000 to 41999.
            graph.species.back().nodes.push_back({hit.toplevel[side], start, start, start + hit.length - 1, start,
                                                  start + hit.length - 1, 1, orientation});
        }
    }
    // Second pass: every node number is known now, so each hit can be written as two edges, one
    // from either side.
    for (size_t s = 0; s < genomes.size(); ++s) {
        ViewSpecies& species = graph.species[s];
        std::vector<std::pair<size_t, int>> mine;
        for (size_t h = 0; h < hits.size(); ++h)
            for (int side = 0; side < 2; ++side)
                if (hits[h].species[side] == static_cast<int32_t>(s)) mine.emplace_back(h, side);
        // Sorting by node number brings back the order of species.nodes, which edgeStart relies
        // on.
        std::sort(mine.begin(), mine.end(), [&](const auto& l, const auto& r) {
            return node[l.first][static_cast<size_t>(l.second)] < node[r.first][static_cast<size_t>(r.second)];
        });
        for (const auto& [h, side] : mine) {
            const Hit& hit = hits[h];
            const int other = 1 - side;
            // The edge gives its own side's start before the other's, so the two edges of a hit
            // hold the same starts swapped.
            species.edges.push_back({hit.species[other], node[h][static_cast<size_t>(other)],
                                     static_cast<float>(hit.length), hit.start[side], hit.start[other],
                                     static_cast<int16_t>(hit.length), static_cast<int16_t>(hit.length)});
            // Each node has exactly one edge, so the offsets grow by one.
            species.edgeStart.push_back(species.edgeStart.back() + 1);
        }
    }
    return graph;
}

// Block, species, sequence, start, end, strand, copy.
using Row = std::tuple<int32_t, int32_t, int32_t, int64_t, int64_t, int, int32_t>;

// Flattens the occurrences into tuples that compare and print as a whole. Their order is kept, so
// a test on rows also checks the order of the result. Blocks count from 1, species and sequences
// from 0, and ends are exclusive.
std::vector<Row> rows(const MultiBlocks& blocks) {
    std::vector<Row> out;
    for (const BlockOccurrence& o : blocks.occurrences)
        out.emplace_back(o.block, o.species, o.toplevel, o.start, o.end, o.strand, o.copy);
    return out;
}

// The outer braces hold the genome's sequences, the next ones the stretches of one sequence: a
// single sequence of 100,000 letters.
const Genome kAncestor = {{{0, 100000}}};

struct Case {
    const char* name;
    std::vector<Genome> genomes;
    // With 0 the cases expect only blocks found in all the genomes; with 2 they also expect those
    // shared by two.
    int32_t minGenomes;
    std::vector<Row> expected;
};

// Expected rows go by block, then species, then place. Blocks are numbered along the first genome,
// where the strand is 1 throughout, and a block absent from it comes last. Copies in one genome
// are numbered by place, whatever their strand.
const std::vector<Case>& cases() {
    // Small indels stay inside a block: 30 extra letters make 100,030 and 40 missing ones 99,960.
    // A copy parts all genomes at the ends of its source: with 70000 to 75000 copied to place
    // 50000 of the second genome, the first is cut at 50000, 70000 and 75000 though it holds no
    // copy, and the second genome's later places move up by 5,000, so ancestor letters 50000 to
    // 70000 lie at 55000 to 75000.
    static const std::vector<Case> table = {
        {"all collinear, small indels", {kAncestor, {{{0, 50000}, {-1, 30}, {50000, 100000}}}, {{{0, 60000}, {60040, 100000}}}}, 0,
         {{1, 0, 0, 0, 100000, 1, 1}, {1, 1, 0, 0, 100030, 1, 1}, {1, 2, 0, 0, 99960, 1, 1}}},
        {"one genome inverted in the middle",
         {kAncestor, kAncestor, {{{0, 40000}, {40000, 60000, -1}, {60000, 100000}}}}, 0,
         {{1, 0, 0, 0, 40000, 1, 1}, {1, 1, 0, 0, 40000, 1, 1}, {1, 2, 0, 0, 40000, 1, 1},
          {2, 0, 0, 40000, 60000, 1, 1}, {2, 1, 0, 40000, 60000, 1, 1}, {2, 2, 0, 40000, 60000, -1, 1},
          {3, 0, 0, 60000, 100000, 1, 1}, {3, 1, 0, 60000, 100000, 1, 1}, {3, 2, 0, 60000, 100000, 1, 1}}},
        {"a stretch missing from one genome is in no core block",
         {kAncestor, kAncestor, {{{0, 40000}, {70000, 100000}}}}, 0,
         {{1, 0, 0, 0, 40000, 1, 1}, {1, 1, 0, 0, 40000, 1, 1}, {1, 2, 0, 0, 40000, 1, 1},
          {2, 0, 0, 70000, 100000, 1, 1}, {2, 1, 0, 70000, 100000, 1, 1}, {2, 2, 0, 40000, 70000, 1, 1}}},
        {"the missing stretch is a block of two of the three",
         {kAncestor, kAncestor, {{{0, 40000}, {70000, 100000}}}}, 2,
         {{1, 0, 0, 0, 40000, 1, 1}, {1, 1, 0, 0, 40000, 1, 1}, {1, 2, 0, 0, 40000, 1, 1},
          {2, 0, 0, 40000, 70000, 1, 1}, {2, 1, 0, 40000, 70000, 1, 1},
          {3, 0, 0, 70000, 100000, 1, 1}, {3, 1, 0, 70000, 100000, 1, 1}, {3, 2, 0, 40000, 70000, 1, 1}}},
        {"a stretch only the second and third genomes share",
         {{{{0, 40000}, {70000, 100000}}}, kAncestor, kAncestor}, 2,
         {{1, 0, 0, 0, 40000, 1, 1}, {1, 1, 0, 0, 40000, 1, 1}, {1, 2, 0, 0, 40000, 1, 1},
          {2, 0, 0, 40000, 70000, 1, 1}, {2, 1, 0, 70000, 100000, 1, 1}, {2, 2, 0, 70000, 100000, 1, 1},
          {3, 1, 0, 40000, 70000, 1, 1}, {3, 2, 0, 40000, 70000, 1, 1}}},
        {"a copy in one genome, turned",
         {kAncestor, {{{0, 50000}, {70000, 75000, -1}, {50000, 100000}}}, kAncestor}, 0,
         {{1, 0, 0, 0, 50000, 1, 1}, {1, 1, 0, 0, 50000, 1, 1}, {1, 2, 0, 0, 50000, 1, 1},
          {2, 0, 0, 50000, 70000, 1, 1}, {2, 1, 0, 55000, 75000, 1, 1}, {2, 2, 0, 50000, 70000, 1, 1},
          {3, 0, 0, 70000, 75000, 1, 1}, {3, 1, 0, 50000, 55000, -1, 1}, {3, 1, 0, 75000, 80000, 1, 2},
          {3, 2, 0, 70000, 75000, 1, 1},
          {4, 0, 0, 75000, 100000, 1, 1}, {4, 1, 0, 80000, 105000, 1, 1}, {4, 2, 0, 75000, 100000, 1, 1}}},
        {"a copy in the first genome: its source is parted there too",
         {{{{0, 30000}, {70000, 75000}, {30000, 100000}}}, kAncestor, kAncestor}, 0,
         {{1, 0, 0, 0, 30000, 1, 1}, {1, 1, 0, 0, 30000, 1, 1}, {1, 2, 0, 0, 30000, 1, 1},
          {2, 0, 0, 30000, 35000, 1, 1}, {2, 0, 0, 75000, 80000, 1, 2}, {2, 1, 0, 70000, 75000, 1, 1},
          {2, 2, 0, 70000, 75000, 1, 1},
          {3, 0, 0, 35000, 75000, 1, 1}, {3, 1, 0, 30000, 70000, 1, 1}, {3, 2, 0, 30000, 70000, 1, 1},
          {4, 0, 0, 80000, 105000, 1, 1}, {4, 1, 0, 75000, 100000, 1, 1}, {4, 2, 0, 75000, 100000, 1, 1}}},
        {"a genome in contigs, one reversed",
         {kAncestor, kAncestor, {{{0, 30000}}, {{30000, 70000, -1}}, {{70000, 100000}}}}, 0,
         {{1, 0, 0, 0, 30000, 1, 1}, {1, 1, 0, 0, 30000, 1, 1}, {1, 2, 0, 0, 30000, 1, 1},
          {2, 0, 0, 30000, 70000, 1, 1}, {2, 1, 0, 30000, 70000, 1, 1}, {2, 2, 1, 0, 40000, -1, 1},
          {3, 0, 0, 70000, 100000, 1, 1}, {3, 1, 0, 70000, 100000, 1, 1}, {3, 2, 2, 0, 30000, 1, 1}}},
    };
    return table;
}

TEST(MultiBlocks, FollowEveryGenome) {
    for (const Case& c : cases()) {
        MultiBlockSettings settings;
        settings.minGenomes = c.minGenomes;
        // One thread and several must give the same rows in the same order.
        for (unsigned threads : {1u, 3u})
            EXPECT_EQ(rows(findMultiBlocks(genomesOf(c.genomes), settings, threads)), c.expected) << c.name;
    }
}

TEST(MultiBlocks, WritePermutationsGffAndFasta) {
    // The second genome has its middle reversed at the end of one sequence and the rest in
    // another, which gives three blocks, one of them on the minus strand and one on a second
    // sequence.
    const ViewGraph graph = genomesOf({kAncestor, {{{0, 40000}, {40000, 60000, -1}}, {{60000, 100000}}}});
    const MultiBlocks blocks = findMultiBlocks(graph, {}, 2);
    std::ostringstream table, permutations, gff, fasta;
    writeMultiBlocks(graph, blocks, table);
    // The table keeps 0-based starts and exclusive ends, unlike the GFF3 and FASTA headers below.
    EXPECT_EQ(table.str(),
              "#block\tspecies\tsequence\tstart\tend\tstrand\n"
              "1\tg0\tg0_seq1\t0\t40000\t+\n1\tg1\tg1_seq1\t0\t40000\t+\n"
              "2\tg0\tg0_seq1\t40000\t60000\t+\n2\tg1\tg1_seq1\t40000\t60000\t-\n"
              "3\tg0\tg0_seq1\t60000\t100000\t+\n3\tg1\tg1_seq2\t0\t40000\t+\n");
    writePermutations(graph, blocks, permutations);
    // Each sequence has its own header and line of block numbers, in the order of their places,
    // with a minus for a reversed block.
    EXPECT_EQ(permutations.str(), ">g0 g0_seq1\n1 2 3\n>g1 g1_seq1\n1 -2\n>g1 g1_seq2\n3\n");
    // Writes the species at index 1 only. GFF3 counts from 1 with inclusive ends, so 40000 to
    // 60000 becomes 40001 to 60000.
    writeBlockGff(graph, blocks, 1, gff);
    EXPECT_EQ(gff.str(),
              "##gff-version 3\n##sequence-region g1_seq1 1 60000\n##sequence-region g1_seq2 1 40000\n"
              "g1_seq1\ttrelvik\tsyntenic_region\t1\t40000\t.\t+\t.\tID=block1.g1.1;Name=block1;block=1;copy=1\n"
              "g1_seq1\ttrelvik\tsyntenic_region\t40001\t60000\t.\t-\t.\tID=block2.g1.1;Name=block2;block=2;copy=1\n"
              "g1_seq2\ttrelvik\tsyntenic_region\t1\t40000\t.\t+\t.\tID=block3.g1.1;Name=block3;block=3;copy=1\n");
    // Letters of the block's places, the minus one reverse-complemented.
    std::vector<std::vector<std::string>> letters(2);
    // Indexed by species, then sequence. Block 2 of g0 is 6 + 19,924 + 70 = 20,000 letters, with
    // distinct ends so that a turned or shifted copy would show.
    letters[0] = {std::string(40000, 'A')};
    letters[0][0].append("ACGTTN").append(19994 - 70, 'C').append(70, 'G').append(40000, 'A');
    letters[1] = {std::string(40000, 'A'), std::string(40000, 'A')};
    // The exact reverse complement of g0's block: the 70 G at its end become 70 C in front, and
    // ACGTTN becomes NAACGT at the end.
    letters[1][0].append(70, 'C').append(19994 - 70, 'G').append("NAACGT");
    writeBlockFasta(graph, blocks, 2, letters, fasta);
    const std::string text = fasta.str();
    EXPECT_TRUE(text.starts_with(">block2.g0.1 g0_seq1:40001-60000(+)\nACGTTNCCCC")) << text.substr(0, 80);
    // Once turned, the minus record reads like g0's, while its header still gives the forward
    // coordinates.
    EXPECT_NE(text.find("\n>block2.g1.1 g1_seq1:40001-60000(-)\nACGTTNCCCC"), std::string::npos);
    EXPECT_NE(text.find("\n" + std::string(60, 'C') + "\n"), std::string::npos);
    // Lines hold 60 letters, and 20,000 = 333 * 60 + 20, so the last one has 20. They fall within
    // the 70 G that close the turned block.
    EXPECT_TRUE(text.ends_with("\n" + std::string(20, 'G') + "\n")) << text.substr(text.size() - 80);
}

TEST(MultiBlocks, SummaryGivesEachGenomesShare) {
    // The third genome lacks letters 40000 to 70000, so the core is two blocks of 40,000 and
    // 30,000 letters.
    const ViewGraph graph = genomesOf({kAncestor, kAncestor, {{{0, 40000}, {70000, 100000}}}});
    MultiBlockSettings settings;
    const MultiBlocks blocks = findMultiBlocks(graph, settings, 1);
    std::ostringstream out;
    writeMultiBlockSummary(graph, blocks, settings, out);
    EXPECT_NE(out.str().find("shared by all 3 species (the core): 2 blocks"), std::string::npos) << out.str();
    // The share is of each genome's own length: the same 70,000 letters are 70.0 % of g0 but 100.0
    // % of g2, which has no others.
    EXPECT_NE(out.str().find("\n  g0       100,000       2            2             70,000   70.0 %\n"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("\n  g2        70,000       2            2             70,000  100.0 %\n"), std::string::npos)
        << out.str();
}

}  // namespace
}  // namespace trelvik::view
