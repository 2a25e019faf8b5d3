// Synteny blocks of small two-genome graphs whose second genome is made of
// stretches of the first: collinear, inverted, moved, copied, or parted by
// unaligned letters on either side of the bridging setting; the BED, the
// conservation summary and the synteny picture made from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "synteny/blocks.h"
#include "pictures/plot_kit.h"
#include "pictures/synteny_plot.h"

namespace trelvik::view {
namespace {

// A stretch of genome B: letters [start, end) of A's sequence `toplevel`,
// read forward (strand 1) or reverse-complemented (-1); toplevel -1 is
// `end - start` letters found nowhere in A.
struct Stretch {
    int32_t toplevel;
    int32_t start, end;
    int8_t strand = 1;
};

struct Hit {
    int32_t toplevelA, startA, toplevelB, startB, length;
    int8_t strand;
};

// A hit every 2,000 letters along each stretch, as the aligner cuts its
// alignments into hits.
std::vector<Hit> tile(const std::vector<std::vector<Stretch>>& genomeB) {
    constexpr int32_t kHit = 2000;
    std::vector<Hit> hits;
    for (size_t t = 0; t < genomeB.size(); ++t) {
        int32_t at = 0;
        for (const Stretch& stretch : genomeB[t]) {
            for (int32_t from = stretch.start; stretch.toplevel >= 0 && from < stretch.end; from += kHit) {
                const int32_t length = std::min(kHit, stretch.end - from);
                const int32_t onB = stretch.strand > 0 ? at + (from - stretch.start) : at + (stretch.end - from - length);
                hits.push_back({stretch.toplevel, from, static_cast<int32_t>(t), onB, length, stretch.strand});
            }
            at += stretch.end - stretch.start;
        }
    }
    return hits;
}

// Species "a" and "b", each hit a node on either side with an edge from each
// to the other, as a run makes them; without distinct strands every node's
// orientation is 0.
ViewGraph pairGraph(const std::vector<int64_t>& lengthsA, const std::vector<int64_t>& lengthsB,
                    const std::vector<Hit>& hits, bool distinct = true) {
    ViewGraph graph;
    graph.distinct = distinct;
    graph.hasEdges = true;
    for (int s = 0; s < 2; ++s) {
        ViewSpecies species;
        species.number = s + 1;
        species.organismId = s == 0 ? "a" : "b";
        const std::vector<int64_t>& lengths = s == 0 ? lengthsA : lengthsB;
        for (size_t t = 0; t < lengths.size(); ++t) {
            species.toplevels.push_back({static_cast<int32_t>(t + 1), species.organismId + "chr" + std::to_string(t + 1),
                                         lengths[t], 0, 0, species.organismId + "_chr" + std::to_string(t + 1)});
        }
        species.edgeStart.push_back(0);
        for (size_t h = 0; h < hits.size(); ++h) {
            const Hit& hit = hits[h];
            const int32_t toplevel = s == 0 ? hit.toplevelA : hit.toplevelB;
            const int32_t start = s == 0 ? hit.startA : hit.startB, other = s == 0 ? hit.startB : hit.startA;
            const auto orientation = static_cast<int8_t>(!distinct ? 0 : s == 0 ? 1 : hit.strand);
            species.nodes.push_back({toplevel, start, start, start + hit.length - 1, start, start + hit.length - 1, 1,
                                     orientation});
            species.edges.push_back({1 - s, static_cast<int32_t>(h), static_cast<float>(hit.length), start, other,
                                     static_cast<int16_t>(hit.length), static_cast<int16_t>(hit.length)});
            species.edgeStart.push_back(species.edgeStart.back() + 1);
        }
        graph.species.push_back(std::move(species));
    }
    return graph;
}

ViewGraph graphOf(const std::vector<int64_t>& lengthsA, const std::vector<std::vector<Stretch>>& genomeB,
                  bool distinct = true) {
    std::vector<int64_t> lengthsB;
    for (const auto& stretches : genomeB) {
        int64_t length = 0;
        for (const Stretch& stretch : stretches) length += stretch.end - stretch.start;
        lengthsB.push_back(length);
    }
    return pairGraph(lengthsA, lengthsB, tile(genomeB), distinct);
}

// Sequence, start and end on A and on B, strand.
using Expected = std::tuple<int32_t, int64_t, int64_t, int32_t, int64_t, int64_t, int>;

std::vector<Expected> found(const ViewGraph& graph, const BlockSettings& settings = {}) {
    std::vector<Expected> blocks;
    for (const SyntenyBlock& block : findBlocks(graph, 0, 1, settings)) {
        EXPECT_LE(block.letters, block.endA - block.startA);
        blocks.emplace_back(block.toplevelA, block.startA, block.endA, block.toplevelB, block.startB, block.endB,
                            block.strand);
    }
    return blocks;
}

constexpr int32_t kGap = static_cast<int32_t>(kDefaultMaxGap);
constexpr int32_t kUnaligned = -1;

struct Case {
    const char* name;
    std::vector<int64_t> lengthsA;
    std::vector<std::vector<Stretch>> genomeB;
    std::vector<Expected> blocks;
};

const std::vector<Case>& rearrangements() {
    static const std::vector<Case> cases = {
        {"all collinear, two sequences, small indels",
         {100000, 60000},
         {{{0, 0, 50000}, {kUnaligned, 0, 20}, {0, 50000, 100000}}, {{1, 0, 30000}, {1, 30050, 60000}}},
         {{0, 0, 100000, 0, 0, 100020, 1}, {1, 0, 60000, 1, 0, 59950, 1}}},
        {"one inversion",
         {100000},
         {{{0, 0, 40000}, {0, 40000, 60000, -1}, {0, 60000, 100000}}},
         {{0, 0, 40000, 0, 0, 40000, 1}, {0, 40000, 60000, 0, 40000, 60000, -1}, {0, 60000, 100000, 0, 60000, 100000, 1}}},
        {"an inverted stretch under the least block length is disorder",
         {100000},
         {{{0, 0, 50000}, {0, 50000, 50600, -1}, {0, 50600, 100000}}},
         {{0, 0, 100000, 0, 0, 100000, 1}}},
        {"translocation to another sequence",
         {100000, 50000},
         {{{0, 0, 30000}, {0, 45000, 100000}}, {{1, 0, 20000}, {0, 30000, 45000}, {1, 20000, 50000}}},
         {{0, 0, 30000, 0, 0, 30000, 1},
          {0, 30000, 45000, 1, 20000, 35000, 1},
          {0, 45000, 100000, 0, 30000, 85000, 1},
          {1, 0, 20000, 1, 0, 20000, 1},
          {1, 20000, 50000, 1, 35000, 65000, 1}}},
        {"a stretch moved along its sequence and turned",
         {100000},
         {{{0, 0, 20000}, {0, 60000, 70000, -1}, {0, 20000, 60000}, {0, 70000, 100000}}},
         {{0, 0, 20000, 0, 0, 20000, 1},
          {0, 20000, 60000, 0, 30000, 70000, 1},
          {0, 60000, 70000, 0, 20000, 30000, -1},
          {0, 70000, 100000, 0, 70000, 100000, 1}}},
        {"a copy placed elsewhere",
         {100000},
         {{{0, 0, 50000}, {0, 70000, 75000}, {0, 50000, 100000}}},
         {{0, 0, 50000, 0, 0, 50000, 1}, {0, 50000, 100000, 0, 55000, 105000, 1}, {0, 70000, 75000, 0, 50000, 55000, 1}}},
        {"a copy next to its source",
         {100000},
         {{{0, 0, 50000}, {0, 40000, 50000}, {0, 50000, 100000}}},
         {{0, 0, 50000, 0, 0, 50000, 1}, {0, 40000, 100000, 0, 50000, 110000, 1}}},
        {"unaligned letters on B just under the bridged gap",
         {100000},
         {{{0, 0, 40000}, {kUnaligned, 0, kGap - 1000}, {0, 40000, 100000}}},
         {{0, 0, 100000, 0, 0, 100000 + kGap - 1000, 1}}},
        {"unaligned letters on B just over the bridged gap",
         {100000},
         {{{0, 0, 40000}, {kUnaligned, 0, kGap + 1000}, {0, 40000, 100000}}},
         {{0, 0, 40000, 0, 0, 40000, 1}, {0, 40000, 100000, 0, 40000 + kGap + 1000, 100000 + kGap + 1000, 1}}},
        {"letters of A missing from B, just under the bridged gap",
         {100000},
         {{{0, 0, 40000}, {0, 40000 + kGap - 1000, 100000}}},
         {{0, 0, 100000, 0, 0, 100000 - kGap + 1000, 1}}},
        {"letters of A missing from B, just over the bridged gap",
         {100000},
         {{{0, 0, 40000}, {0, 40000 + kGap + 1000, 100000}}},
         {{0, 0, 40000, 0, 0, 40000, 1}, {0, 40000 + kGap + 1000, 100000, 0, 40000, 100000 - kGap - 1000, 1}}},
    };
    return cases;
}

TEST(SyntenyBlocks, FollowRearrangementsOfTheSecondGenome) {
    for (const Case& c : rearrangements()) {
        std::vector<Expected> expected = c.blocks;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found(graphOf(c.lengthsA, c.genomeB)), expected) << c.name;
    }
}

TEST(SyntenyBlocks, WithoutDistinctStrandsTakeTheStrandFromTheOrderOfTheEdges) {
    for (const Case& c : rearrangements()) {
        std::vector<Expected> expected = c.blocks;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found(graphOf(c.lengthsA, c.genomeB, false)), expected) << c.name;
    }
    // A lone edge says nothing of its strand.
    const ViewGraph lone = pairGraph({10000}, {10000}, {{0, 1000, 0, 5000, 1500, 1}}, false);
    EXPECT_EQ(found(lone), (std::vector<Expected>{{0, 1000, 2500, 0, 5000, 6500, 0}}));
}

TEST(SyntenyBlocks, SettingsMoveWhatIsBridgedAndWhatIsDisorder) {
    // 30 kb of unaligned letters: parted by default, bridged with a larger gap.
    const ViewGraph parted = graphOf({100000}, {{{0, 0, 40000}, {kUnaligned, 0, 30000}, {0, 40000, 100000}}});
    EXPECT_EQ(found(parted).size(), 2u);
    EXPECT_EQ(found(parted, {40000, kDefaultMinLength}),
              (std::vector<Expected>{{0, 0, 100000, 0, 0, 130000, 1}}));
    // A 5 kb inversion is disorder for blocks of at least 20 kb, which are
    // then the only ones written.
    const ViewGraph inverted = graphOf({100000}, {{{0, 0, 40000}, {0, 40000, 45000, -1}, {0, 45000, 100000}}});
    EXPECT_EQ(found(inverted).size(), 3u);
    EXPECT_EQ(found(inverted, {kDefaultMaxGap, 20000}), (std::vector<Expected>{{0, 0, 100000, 0, 0, 100000, 1}}));
}

TEST(SyntenyBlocks, KeepOneCopyOfTheSameLettersAndDropRepeatsAlignedAcross) {
    // Collinear, with a second alignment of letters inside a hit, a tandem
    // repeat aligned 1.3 kb off the diagonal, and two copies of a 1.5 kb
    // repeat each aligned to the other's partner.
    std::vector<Hit> hits = tile({{{0, 0, 100000}}});
    hits.push_back({0, 30500, 0, 30500, 1200, 1});
    hits.push_back({0, 50000, 0, 51300, 1200, 1});
    hits.push_back({0, 51200, 0, 52500, 1000, 1});
    hits.push_back({0, 10000, 0, 70000, 1500, 1});
    hits.push_back({0, 70000, 0, 10000, 1500, 1});
    const std::vector<SyntenyBlock> blocks = findBlocks(pairGraph({100000}, {100000}, hits), 0, 1, {});
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].edges, 53);
    EXPECT_EQ(blocks[0].letters, 100000);
    EXPECT_EQ(blocks[0].endB, 100000);
}

// A hit the run used past the end of a sequence makes no block, which
// would reach past the end too, and is counted.
TEST(SyntenyBlocks, LeaveOutEdgesOffTheirSequences) {
    const std::vector<Hit> hits = {{0, 0, 0, 0, 1000, 1}, {0, 1000, 0, 1000, 1000, 1}, {0, 60000, 0, 99500, 1000, 1}};
    const ViewGraph graph = pairGraph({100000}, {100000}, hits);
    EXPECT_EQ(found(graph), (std::vector<Expected>{{0, 0, 2000, 0, 0, 2000, 1}}));
    int64_t leftOut = -1;
    findAllBlocks(graph, {{0, 1}}, {}, 2, &leftOut);
    EXPECT_EQ(leftOut, 1);
    EXPECT_EQ(findBlocks(pairGraph({100000}, {100500}, hits), 0, 1, {}, &leftOut).size(), 2u);
    EXPECT_EQ(leftOut, 0);
}

TEST(SyntenyBlocks, WriteLinesAndBedByTheSequenceFilesNames) {
    const ViewGraph graph = graphOf({100000}, {{{0, 0, 40000}, {0, 40000, 60000, -1}, {0, 60000, 100000}}});
    const std::vector<SyntenyBlock> blocks = findAllBlocks(graph, {{0, 1}}, {}, 2);
    std::ostringstream lines, bed;
    writeBlocks(graph, blocks, lines);
    EXPECT_EQ(lines.str(),
              "#species_a\tsequence_a\tstart_a\tend_a\tspecies_b\tsequence_b\tstart_b\tend_b\tstrand\tedges\tletters\n"
              "a\ta_chr1\t0\t40000\tb\tb_chr1\t0\t40000\t+\t20\t40000\n"
              "a\ta_chr1\t40000\t60000\tb\tb_chr1\t40000\t60000\t-\t10\t20000\n"
              "a\ta_chr1\t60000\t100000\tb\tb_chr1\t60000\t100000\t+\t20\t40000\n");
    writeBlockBed(graph, blocks, 1, bed);
    EXPECT_EQ(bed.str(),
              "b_chr1\t0\t40000\ta:a_chr1:1-40000\t0\t+\n"
              "b_chr1\t40000\t60000\ta:a_chr1:40001-60000\t0\t-\n"
              "b_chr1\t60000\t100000\ta:a_chr1:60001-100000\t0\t+\n");
    // Side A lies as it is, whatever the relative strand.
    std::ostringstream bedA;
    writeBlockBed(graph, blocks, 0, bedA);
    EXPECT_EQ(bedA.str(),
              "a_chr1\t0\t40000\tb:b_chr1:1-40000\t0\t+\n"
              "a_chr1\t40000\t60000\tb:b_chr1:40001-60000\t0\t+\n"
              "a_chr1\t60000\t100000\tb:b_chr1:60001-100000\t0\t+\n");
}

TEST(SyntenyBlocks, ConservationCountsLettersOnceAndBreakpointsOnEachGenome) {
    // B: A's first sequence with a stretch of the second put into it, and
    // 10 kb of A's first sequence found nowhere in B.
    const ViewGraph graph =
        graphOf({100000, 50000}, {{{0, 0, 30000}, {0, 45000, 90000}}, {{1, 0, 20000}, {0, 30000, 45000}, {1, 20000, 50000}}});
    const std::vector<std::pair<int32_t, int32_t>> pairs{{0, 1}};
    const std::vector<SyntenyBlock> blocks = findAllBlocks(graph, pairs, {}, 1);
    const Conservation summary = conservation(graph, blocks, pairs, {});
    EXPECT_EQ(summary.length, (std::vector<int64_t>{150000, 140000}));
    EXPECT_EQ(summary.inPair[0][1], 140000);
    EXPECT_EQ(summary.inPair[1][0], 140000);
    EXPECT_EQ(summary.core, (std::vector<int64_t>{140000, 140000}));
    ASSERT_EQ(summary.pairs.size(), 1u);
    EXPECT_EQ(summary.pairs[0].blocks, 5);
    // A translocation parts three joins of each genome.
    EXPECT_EQ(summary.pairs[0].breakpointsA, 3);
    EXPECT_EQ(summary.pairs[0].breakpointsB, 3);
    EXPECT_EQ(summary.pairs[0].assemblyA + summary.pairs[0].repeatA + summary.pairs[0].assemblyB +
                  summary.pairs[0].repeatB,
              0);
    std::ostringstream out;
    writeConservation(graph, summary, {}, out);
    EXPECT_NE(out.str().find("\n  a        150,000        -  93.3 %   93.3 %\n"), std::string::npos) << out.str();
}

TEST(SyntenyBlocks, CoreIsWhatEveryOtherGenomeShares) {
    // c holds a's second half only, b all of a.
    ViewGraph graph = graphOf({100000}, {{{0, 0, 100000}}});
    ViewSpecies c = graph.species[1];
    c.organismId = "c";
    c.number = 3;
    c.toplevels[0].length = 50000;
    c.nodes.clear();
    c.edges.clear();
    c.edgeStart = {0};
    ViewSpecies& a = graph.species[0];
    const size_t kept = a.edges.size();
    for (size_t h = 0; h < kept; ++h) {
        const ViewEdge edge = a.edges[h];
        if (edge.fromStart < 50000) continue;
        const auto node = static_cast<int32_t>(c.nodes.size());
        c.nodes.push_back({0, edge.fromStart - 50000, 0, 0, 0, 0, 1, 1});
        c.edges.push_back({0, static_cast<int32_t>(h), edge.length, edge.fromStart - 50000, edge.fromStart,
                           edge.fromLength, edge.fromLength});
        c.edgeStart.push_back(static_cast<int64_t>(c.edges.size()));
        a.edges.push_back({2, node, edge.length, edge.fromStart, edge.fromStart - 50000, edge.fromLength,
                           edge.fromLength});
    }
    // a's edges by node again: each node gets its edge to c after its edge to b.
    std::vector<ViewEdge> edges;
    std::vector<int64_t> starts{0};
    for (size_t h = 0; h < kept; ++h) {
        edges.push_back(a.edges[h]);
        for (size_t k = kept; k < a.edges.size(); ++k) {
            if (a.edges[k].fromStart == a.edges[h].fromStart) edges.push_back(a.edges[k]);
        }
        starts.push_back(static_cast<int64_t>(edges.size()));
    }
    a.edges = edges;
    a.edgeStart = starts;
    graph.species.push_back(c);
    const std::vector<std::pair<int32_t, int32_t>> pairs{{0, 1}, {0, 2}, {1, 2}};
    const std::vector<SyntenyBlock> blocks = findAllBlocks(graph, pairs, {}, 2);
    const Conservation summary = conservation(graph, blocks, pairs, {});
    EXPECT_EQ(summary.inPair[0][1], 100000);
    EXPECT_EQ(summary.inPair[0][2], 50000);
    EXPECT_EQ(summary.core[0], 50000);
    // b and c share nothing: no block, no core.
    EXPECT_EQ(summary.inPair[1][2], 0);
    EXPECT_EQ(summary.core[1], 0);
}

// B is A read from another origin, or turned; both sequences circular
// unless told otherwise.
struct CircularCase {
    const char* name;
    std::vector<Stretch> genomeB;
    bool circular;
    std::vector<Expected> blocks;
    int64_t breakpoints;  // on each genome
};

TEST(SyntenyBlocks, AreJoinedAcrossTheOriginOfCircularSequences) {
    const std::vector<CircularCase> cases = {
        {"the origin of B 30 kb on", {{0, 30000, 100000}, {0, 0, 30000}}, true, {{0, 0, 100000, 0, 70000, 70000, 1}}, 0},
        {"read from another origin and turned",
         {{0, 0, 30000, -1}, {0, 30000, 100000, -1}},
         true,
         {{0, 0, 100000, 0, 30000, 30000, -1}},
         0},
        {"an inversion across the origin of A",
         {{0, 10000, 90000}, {0, 0, 10000, -1}, {0, 90000, 100000, -1}},
         true,
         {{0, 10000, 90000, 0, 0, 80000, 1}, {0, 90000, 10000, 0, 80000, 100000, -1}},
         2},
        {"linear sequences stay parted at their ends",
         {{0, 30000, 100000}, {0, 0, 30000}},
         false,
         {{0, 0, 30000, 0, 70000, 100000, 1}, {0, 30000, 100000, 0, 0, 70000, 1}},
         1},
    };
    for (const CircularCase& c : cases) {
        ViewGraph graph = graphOf({100000}, {c.genomeB});
        for (ViewSpecies& species : graph.species) species.toplevels[0].circular = c.circular;
        const std::vector<std::pair<int32_t, int32_t>> pairs{{0, 1}};
        std::vector<SyntenyBlock> blocks = findAllBlocks(graph, pairs, {}, 1);
        joinAcrossOrigins(graph, blocks, {});
        std::vector<Expected> got;
        for (const SyntenyBlock& block : blocks)
            got.emplace_back(block.toplevelA, block.startA, block.endA, block.toplevelB, block.startB, block.endB,
                             block.strand);
        EXPECT_EQ(got, c.blocks) << c.name;
        const Conservation summary = conservation(graph, blocks, pairs, {});
        EXPECT_EQ(summary.pairs[0].breakpointsA, c.breakpoints) << c.name;
        EXPECT_EQ(summary.pairs[0].breakpointsB, c.breakpoints) << c.name;
        EXPECT_EQ(summary.inPair[0][1], 100000) << c.name;
        EXPECT_EQ(summary.inPair[1][0], 100000) << c.name;
    }
}

TEST(SyntenyBlocks, WriteASideRoundTheOriginAsTwoBedLinesOfOneName) {
    ViewGraph graph = graphOf({100000}, {{{0, 10000, 90000}, {0, 0, 10000, -1}, {0, 90000, 100000, -1}}});
    for (ViewSpecies& species : graph.species) species.toplevels[0].circular = true;
    std::vector<SyntenyBlock> blocks = findAllBlocks(graph, {{0, 1}}, {}, 1);
    joinAcrossOrigins(graph, blocks, {});
    std::ostringstream lines, bed;
    writeBlocks(graph, blocks, lines);
    EXPECT_NE(lines.str().find("a\ta_chr1\t90000\t10000\tb\tb_chr1\t80000\t100000\t-\t"), std::string::npos)
        << lines.str();
    writeBlockBed(graph, blocks, 0, bed);
    EXPECT_EQ(bed.str(),
              "a_chr1\t0\t10000\tb:b_chr1:80001-100000\t0\t+\n"
              "a_chr1\t10000\t90000\tb:b_chr1:1-80000\t0\t+\n"
              "a_chr1\t90000\t100000\tb:b_chr1:80001-100000\t0\t+\n");
}

// The pair's breakpoints along A and along B, each as all, at contig ends, at repeats.
using Kinds = std::array<int64_t, 6>;

Kinds kindsOf(const ViewGraph& graph) {
    const std::vector<std::pair<int32_t, int32_t>> pairs{{0, 1}};
    const Conservation summary = conservation(graph, findAllBlocks(graph, pairs, {}, 1), pairs, {});
    const Conservation::Pair& pair = summary.pairs[0];
    return {pair.breakpointsA, pair.assemblyA, pair.repeatA, pair.breakpointsB, pair.assemblyB, pair.repeatB};
}

TEST(SyntenyBlocks, TellContigEndsAndRepeatsFromRearrangements) {
    // An inversion: rearrangements only.
    EXPECT_EQ(kindsOf(graphOf({100000}, {{{0, 0, 40000}, {0, 40000, 60000, -1}, {0, 60000, 100000}}})),
              (Kinds{2, 0, 0, 2, 0, 0}));
    // B in two contigs, one of them ending in 300 letters A lacks: a contig end.
    EXPECT_EQ(kindsOf(graphOf({100000}, {{{0, 0, 60000}}, {{0, 60000, 100000}}})), (Kinds{1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(kindsOf(graphOf({100000}, {{{0, 0, 60000}, {kUnaligned, 0, 300}}, {{0, 60000, 100000}}})),
              (Kinds{1, 1, 0, 0, 0, 0}));
    // The inverted stretch aligned a second time, 30 letters off its
    // diagonal: the same letters paired the same way, no repeat.
    std::vector<Hit> twice = tile({{{0, 0, 40000}, {0, 40000, 60000, -1}, {0, 60000, 100000}}});
    for (int32_t at = 40000; at < 60000; at += 2000) twice.push_back({0, at + 30, 0, 100000 - at - 2000, 1900, -1});
    EXPECT_EQ(kindsOf(pairGraph({100000}, {100000}, twice)), (Kinds{2, 0, 0, 2, 0, 0}));
    // Contig ends 5 kb away from the blocks' ends tell nothing.
    EXPECT_EQ(kindsOf(graphOf({100000}, {{{0, 0, 60000}, {kUnaligned, 0, 5000}}, {{kUnaligned, 0, 5000}, {0, 60000, 100000}}})),
              (Kinds{1, 0, 0, 0, 0, 0}));
    // A 1.5 kb repeat at 10 and 70 kb of both genomes, each copy aligned to
    // the other's partner too, and a third copy that B has at 40 kb.
    std::vector<Hit> hits = tile({{{0, 0, 40000}, {0, 10000, 11500}, {0, 40000, 100000}}});
    hits.push_back({0, 70000, 0, 40000, 1500, 1});
    hits.push_back({0, 10000, 0, 71500, 1500, 1});
    hits.push_back({0, 70000, 0, 10000, 1500, 1});
    const Kinds repeat = kindsOf(pairGraph({100000}, {101500}, hits));
    // Along B the copy parts two joins; along A it carries on from both neighbours.
    EXPECT_EQ(repeat[3], 2);
    EXPECT_EQ(repeat, (Kinds{repeat[0], 0, repeat[0], repeat[3], 0, repeat[3]}));
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(SyntenyPlot, DrawsARibbonPerBlockColouredByTheStrandAsDrawn) {
    // B's first sequence is A's stretch 60-70 kb reverse-complemented, its
    // second sequence the rest of A.
    const ViewGraph graph = graphOf({100000}, {{{0, 60000, 70000, -1}}, {{0, 0, 60000}, {0, 70000, 100000}}});
    SyntenyPlotOptions options;
    options.species = {0, 1};
    options.fileOrder = true;
    const std::string fileOrder = syntenyPlotSvg(graph, options);
    EXPECT_TRUE(fileOrder.starts_with("<?xml"));
    EXPECT_TRUE(fileOrder.ends_with("</svg>\n"));
    EXPECT_TRUE(contains(fileOrder, "Synteny of a, b: 3 blocks"));
    EXPECT_EQ(occurrences(fileOrder, "<path fill=\"#3b75af\""), 2u);
    EXPECT_EQ(occurrences(fileOrder, "<path fill=\"#e8710a\""), 1u);
    EXPECT_LT(fileOrder.find(">b_chr1</text>"), fileOrder.find(">b_chr2</text>"));
    EXPECT_TRUE(contains(fileOrder, ">40 kb</text>"));
    // Along a, b's second sequence comes first; b is a complete genome, so
    // its first sequence keeps its strand and its inversion stays one.
    options.fileOrder = false;
    const std::string along = syntenyPlotSvg(graph, options);
    EXPECT_LT(along.find(">b_chr2</text>"), along.find(">b_chr1</text>"));
    EXPECT_EQ(occurrences(along, "<path fill=\"#3b75af\""), 2u);
    EXPECT_EQ(occurrences(along, "<path fill=\"#e8710a\""), 1u);
    // The same b in pieces, with small unaligned contigs besides: the
    // sequence reversed against a is drawn reverse-complemented, and its
    // block then runs the same way as the others.
    std::vector<std::vector<Stretch>> pieces{{{0, 60000, 70000, -1}}, {{0, 0, 60000}, {0, 70000, 100000}}};
    pieces.resize(kCompleteGenomeSequences + 1, {{kUnaligned, 0, 1000}});
    const std::string assembly = syntenyPlotSvg(graphOf({100000}, pieces), options);
    EXPECT_LT(assembly.find(">b_chr2</text>"), assembly.find(">b_chr1 \u2212</text>"));
    EXPECT_EQ(occurrences(assembly, "<path fill=\"#3b75af\""), 3u);
    EXPECT_EQ(occurrences(assembly, "<path fill=\"#e8710a\""), 0u);
}

TEST(SyntenyPlot, NamesACountOfManyGenomesAndWhatIsLeftOut) {
    // Copies of b, between which no block is found: only the words are tested.
    ViewGraph graph = graphOf({100000}, {{{0, 0, 100000}}});
    for (int k = 0; k < 4; ++k) {
        ViewSpecies copy = graph.species[1];
        copy.organismId = "c" + std::to_string(k);
        graph.species.push_back(copy);
    }
    SyntenyPlotOptions options;
    options.species = {0, 1, 2, 3, 4};
    options.leftOut = 7;
    const std::string svg = syntenyPlotSvg(graph, options);
    EXPECT_TRUE(contains(svg, "Synteny of 5 genomes (a to c2)"));
    EXPECT_TRUE(contains(svg, "5 of the run's 12 genomes"));
    options.species = {0, 1};
    options.leftOut = 0;
    EXPECT_FALSE(contains(syntenyPlotSvg(graph, options), " of the run's "));
}

TEST(SyntenyPlot, DrawsRepeatCopiesAsLinesOrLeavesThemOut) {
    // A copy of a 1.5 kb repeat that both genomes hold twice, put into B at 40 kb.
    std::vector<Hit> hits = tile({{{0, 0, 40000}, {0, 10000, 11500}, {0, 40000, 100000}}});
    hits.push_back({0, 70000, 0, 40000, 1500, 1});
    hits.push_back({0, 10000, 0, 71500, 1500, 1});
    hits.push_back({0, 70000, 0, 10000, 1500, 1});
    const ViewGraph graph = pairGraph({100000}, {101500}, hits);
    SyntenyPlotOptions options;
    options.species = {0, 1};
    const std::string thin = syntenyPlotSvg(graph, options);
    options.repeats = RepeatRibbons::hide;
    const std::string hidden = syntenyPlotSvg(graph, options);
    options.repeats = RepeatRibbons::show;
    const std::string shown = syntenyPlotSvg(graph, options);
    const std::string ribbon = "<path fill=\"#3b75af\"", line = "<path fill=\"none\"";
    EXPECT_EQ(occurrences(thin, ribbon), 2u) << thin;
    EXPECT_EQ(occurrences(thin, line), 1u);
    EXPECT_TRUE(contains(thin, "1 repeat copy drawn as a line"));
    EXPECT_EQ(occurrences(hidden, ribbon), 2u);
    EXPECT_EQ(occurrences(hidden, line), 0u);
    EXPECT_EQ(occurrences(shown, ribbon), 3u);
}

TEST(SyntenyPlot, DrawsABlockRoundTheOriginAsOneRibbon) {
    ViewGraph graph = graphOf({100000}, {{{0, 30000, 100000}, {0, 0, 30000}}});
    SyntenyPlotOptions options;
    options.species = {0, 1};
    EXPECT_EQ(occurrences(syntenyPlotSvg(graph, options), "<path fill=\"#3b75af\""), 2u);
    for (ViewSpecies& species : graph.species) species.toplevels[0].circular = true;
    const std::string circular = syntenyPlotSvg(graph, options);
    EXPECT_EQ(occurrences(circular, "<path fill=\"#3b75af\""), 1u);
    EXPECT_TRUE(contains(circular, "Synteny of a, b: 1 block"));
    // b is drawn from 70 kb, where a's start lies, and the picture says so.
    EXPECT_TRUE(contains(circular, "circular ones drawn from where they line up"));
}

}  // namespace
}  // namespace trelvik::view
