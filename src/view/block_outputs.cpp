/*
 * Prints pairwise synteny blocks as a table and as BED lines, and sums them up into shares of each
 * genome and breakpoint counts. The two block writers go straight from the block list to the
 * stream. The summary takes two steps: conservation() reduces the blocks to numbers per species
 * and per pair, and writeConservation() only formats that result, so it has to be given the same
 * graph and settings. Species are known throughout by their index in graph.species, which is also
 * the index into the summary's vectors.
 */
#include "view/blocks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <ostream>
#include <tuple>

#include "view/range_letters.h"
#include "view/svg_canvas.h"
#include "view/text_lines.h"

namespace trelvik::view {

namespace {

// Neither index is checked, so both must come from blocks found on this same graph.
const std::string& sequenceName(const ViewGraph& graph, int32_t species, int32_t toplevel) {
    return graph.species[static_cast<size_t>(species)].toplevels[static_cast<size_t>(toplevel)].shownName();
}

}  // namespace

// Keeps the order of the list it is given. The fields must be written in the order of the heading,
// as nothing else ties a value to its column. Starts go out as stored, unlike in the name column
// of writeBlockBed.
void writeBlocks(const ViewGraph& graph, const std::vector<SyntenyBlock>& blocks, std::ostream& out) {
    LineBuffer lines(out);
    lines.text("#species_a\tsequence_a\tstart_a\tend_a\tspecies_b\tsequence_b\tstart_b\tend_b\tstrand\tedges\tletters");
    lines.endLine();
    for (const SyntenyBlock& block : blocks) {
        lines.text(graph.species[static_cast<size_t>(block.speciesA)].organismId).tab();
        lines.text(sequenceName(graph, block.speciesA, block.toplevelA)).tab();
        lines.number(block.startA).tab().number(block.endA).tab();
        lines.text(graph.species[static_cast<size_t>(block.speciesB)].organismId).tab();
        lines.text(sequenceName(graph, block.speciesB, block.toplevelB)).tab();
        lines.number(block.startB).tab().number(block.endB).tab();
        lines.text(strandMark(block.strand)).tab().number(block.edges).tab().number(block.letters);
        lines.endLine();
    }
}

// Collects the sides lying on the chosen species first, then sorts them, because a species may be
// A in some blocks and B in others. A block with both sides on the species gives two lines, each
// naming the opposite side.
void writeBlockBed(const ViewGraph& graph, const std::vector<SyntenyBlock>& blocks, int32_t species,
                   std::ostream& out) {
    struct Side {
        int32_t toplevel;
        int64_t start, end;
        // Index into blocks: it leads back to the partner's place, and orders different blocks
        // that cover the same range.
        size_t block;
        bool first;
    };
    std::vector<Side> sides;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const SyntenyBlock& block = blocks[k];
        if (block.speciesA == species) sides.push_back({block.toplevelA, block.startA, block.endA, k, true});
        if (block.speciesB == species) sides.push_back({block.toplevelB, block.startB, block.endB, k, false});
    }
    std::sort(sides.begin(), sides.end(), [](const Side& l, const Side& r) {
        return std::tie(l.toplevel, l.start, l.end, l.block) < std::tie(r.toplevel, r.start, r.end, r.block);
    });
    LineBuffer lines(out);
    for (const Side& side : sides) {
        const SyntenyBlock& block = blocks[side.block];
        const int32_t other = side.first ? block.speciesB : block.speciesA;
        const int32_t otherToplevel = side.first ? block.toplevelB : block.toplevelA;
        lines.text(sequenceName(graph, species, side.toplevel)).tab().number(side.start).tab().number(side.end).tab();
        lines.text(graph.species[static_cast<size_t>(other)].organismId).text(":");
        lines.text(sequenceName(graph, other, otherToplevel)).text(":");
        // The partner's place is written as a 1-based closed range inside the name, so only the
        // start moves: 99 to 200 half-open becomes 100-200.
        lines.number((side.first ? block.startB : block.startA) + 1).text("-");
        // Side A as it lies and side B by the relative strand, so that
        // bedtools getfasta -s gives both sides in the same direction.
        lines.number(side.first ? block.endB : block.endA).tab().text("0").tab();
        lines.text(side.first ? std::string_view("+") : strandMark(block.strand));
        lines.endLine();
    }
}

namespace {

// Joins between blocks next to each other along one genome (side 0: A, 1:
// B) that the other genome does not have: there the next block does not
// carry on from the last on the same sequence and strand. Blocks that carry
// on across a gap were parted by what lies in it, so that is a breakpoint
// too.
int64_t breakpointsAlong(std::vector<SyntenyBlock> blocks, int side, int64_t tolerance) {
    // The step may be a gap or an overlap, the limit included. With a tolerance of 500, going from
    // 1000 to 1400 is near, going from 1000 back to 400 is not.
    auto near = [&](int64_t from, int64_t to) { return to - from >= -tolerance && to - from <= tolerance; };
    // Swapping the sides lets the rest walk along A in either case. The strand stays, being
    // relative and so the same from both genomes. The list is a copy, so the caller can pass it
    // again for the other side.
    if (side == 1) {
        for (SyntenyBlock& block : blocks) {
            std::swap(block.toplevelA, block.toplevelB);
            std::swap(block.startA, block.startB);
            std::swap(block.endA, block.endB);
        }
    }
    std::sort(blocks.begin(), blocks.end(), [](const SyntenyBlock& l, const SyntenyBlock& r) {
        return std::tie(l.toplevelA, l.startA, l.endA) < std::tie(r.toplevelA, r.startA, r.endA);
    });
    int64_t count = 0;
    for (size_t k = 1; k < blocks.size(); ++k) {
        const SyntenyBlock& last = blocks[k - 1];
        const SyntenyBlock& next = blocks[k];
        // The step from one sequence to the next is no join, so it cannot count as a breakpoint.
        if (last.toplevelA != next.toplevelA) continue;
        // On the minus strand B falls while A rises, so the next block has to end where the last
        // one starts. With last at 5000 to 6000 on B, next at 3900 to 4950 and a tolerance of 100,
        // the step is 50 and no breakpoint is counted. Strand 0 is handled as forward, but carries
        // on only from another 0.
        const bool carriesOn = last.toplevelB == next.toplevelB && last.strand == next.strand &&
                               (next.strand >= 0 ? near(last.endB, next.startB) : near(next.endB, last.startB));
        count += carriesOn ? 0 : 1;
    }
    return count;
}

}  // namespace

// A pair must be given in the same order as its blocks have their species: blocks of (a, b) are
// not counted for a pair (b, a).
Conservation conservation(const ViewGraph& graph, const std::vector<SyntenyBlock>& blocks,
                          const std::vector<std::pair<int32_t, int32_t>>& pairs, const BlockSettings& settings) {
    const size_t count = graph.species.size();
    Conservation summary;
    summary.inPair.assign(count, std::vector<int64_t>(count, 0));
    for (const ViewSpecies& species : graph.species) summary.length.push_back(species.genomeLength());
    // covered[s][t]: the letters of s in blocks with t, merged.
    std::vector<std::vector<std::vector<Range>>> covered(count, std::vector<std::vector<Range>>(count));
    // Marked both ways and apart from the blocks, so that a compared species sharing no block
    // empties the core, while one never compared leaves it alone.
    std::vector<std::vector<char>> compared(count, std::vector<char>(count, 0));
    for (const auto& [a, b] : pairs) {
        compared[static_cast<size_t>(a)][static_cast<size_t>(b)] = 1;
        compared[static_cast<size_t>(b)][static_cast<size_t>(a)] = 1;
    }
    for (const SyntenyBlock& block : blocks) {
        covered[static_cast<size_t>(block.speciesA)][static_cast<size_t>(block.speciesB)].push_back(
            {block.toplevelA, block.startA, block.endA});
        covered[static_cast<size_t>(block.speciesB)][static_cast<size_t>(block.speciesA)].push_back(
            {block.toplevelB, block.startB, block.endB});
    }
    for (size_t s = 0; s < count; ++s) {
        std::vector<Range> core;
        bool first = true;
        for (size_t t = 0; t < count; ++t) {
            // Merging comes before counting and intersecting: blocks at 0 to 100 and 50 to 150
            // hold 150 letters, not 200, and intersected() walks both lists relying on sorted,
            // disjoint ranges.
            covered[s][t] = merged(std::move(covered[s][t]));
            summary.inPair[s][t] = lettersOf(covered[s][t]);
            if (!compared[s][t] || t == s) continue;
            // The first compared species seeds the core, since intersecting with an empty list
            // would leave it empty. Ranges 0 to 100 with one species and 60 to 150 with the next
            // leave 60 to 100, 40 letters.
            core = first ? covered[s][t] : intersected(core, covered[s][t]);
            first = false;
        }
        // A species in no pair still gets an entry, 0, to keep core in step with the species
        // indexes.
        summary.core.push_back(first ? 0 : lettersOf(core));
    }
    // Half a block's least length, capped by the gap bridged: 1000 and 200 give 200. Chaining
    // derives its own overlap tolerance from the same two settings.
    const int64_t tolerance = std::min(std::max<int64_t>(settings.minLength, 1) / 2, settings.maxGap);
    for (const auto& [a, b] : pairs) {
        std::vector<SyntenyBlock> ofPair;
        for (const SyntenyBlock& block : blocks) {
            if (block.speciesA == a && block.speciesB == b) ofPair.push_back(block);
        }
        Conservation::Pair pair;
        pair.a = a;
        pair.b = b;
        pair.blocks = static_cast<int64_t>(ofPair.size());
        pair.breakpointsA = breakpointsAlong(ofPair, 0, tolerance);
        pair.breakpointsB = breakpointsAlong(ofPair, 1, tolerance);
        summary.pairs.push_back(pair);
    }
    return summary;
}

namespace {

// Scaling by 1000, rounding and dividing by 10 leaves one decimal: 1 of 3 letters gives 333, then
// "33.3 %". A length of zero gives a dash instead of a division by zero.
std::string share(int64_t letters, int64_t length) {
    if (length <= 0) return "-";
    char text[16];
    const double value = std::round(static_cast<double>(letters) / static_cast<double>(length) * 1000) / 10;
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, end) + " %";
}

}  // namespace

void writeConservation(const ViewGraph& graph, const Conservation& summary, const BlockSettings& settings,
                       std::ostream& out) {
    const size_t count = graph.species.size();
    // Species that are in no pair get neither row nor column. Heading and rows must skip by this
    // same test, or the cells would shift under the wrong species.
    std::vector<char> inPairs(count, 0);
    for (const Conservation::Pair& pair : summary.pairs) {
        inPairs[static_cast<size_t>(pair.a)] = inPairs[static_cast<size_t>(pair.b)] = 1;
    }
    out << "Synteny blocks of " << summary.pairs.size() << (summary.pairs.size() == 1 ? " species pair" : " species pairs")
        << ": blocks of at least " << groupedNumber(settings.minLength) << " aligned letters, gaps up to "
        << groupedNumber(settings.maxGap) << " letters bridged\n\n";
    out << "Letters of each species in blocks with each other species, and with all of them at once (core)\n";
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"species", "length"});
    for (size_t t = 0; t < count; ++t) {
        if (inPairs[t]) rows[0].push_back("with " + graph.species[t].organismId);
    }
    rows[0].push_back("core");
    for (size_t s = 0; s < count; ++s) {
        if (!inPairs[s]) continue;
        rows.push_back({graph.species[s].organismId, groupedNumber(summary.length[s])});
        for (size_t t = 0; t < count; ++t) {
            if (!inPairs[t]) continue;
            rows.back().push_back(t == s ? "-" : share(summary.inPair[s][t], summary.length[s]));
        }
        rows.back().push_back(share(summary.core[s], summary.length[s]));
    }
    printTable(rows, 1, out);
    out << "\nBlocks and breakpoints per pair (breakpoints along a genome: joins between neighbouring blocks\n"
           "that the other genome does not have)\n";
    // Assigning drops the first table's rows and leaves just the new heading.
    rows.assign(1, {"species a", "species b", "blocks", "breakpoints on a", "on b"});
    for (const Conservation::Pair& pair : summary.pairs) {
        rows.push_back({graph.species[static_cast<size_t>(pair.a)].organismId,
                        graph.species[static_cast<size_t>(pair.b)].organismId, groupedNumber(pair.blocks),
                        groupedNumber(pair.breakpointsA), groupedNumber(pair.breakpointsB)});
    }
    printTable(rows, 2, out);
}

}  // namespace trelvik::view

