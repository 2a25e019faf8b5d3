/*
 * Turns the blocks found between pairs of genomes into a table, a BED file of one genome's sides,
 * and a summary of shared letters and breakpoints. The summary takes two steps: conservation()
 * computes the numbers and writeConservation() only lays them out, so both need the same graph and
 * settings. Species are positions in graph.species throughout, and the summary's matrices are
 * indexed by them. Sides are cut at a circular origin before they are sorted or merged, while the
 * plain table keeps each side whole.
 */
#include "synteny/blocks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <ostream>
#include <tuple>

#include "parallel/ordered_tasks.h"
#include "synteny/range_letters.h"
#include "run/text_lines.h"

namespace trelvik::view {

namespace {

const std::string& sequenceName(const ViewGraph& graph, int32_t species, int32_t toplevel) {
    return graph.species[static_cast<size_t>(species)].toplevels[static_cast<size_t>(toplevel)].shownName();
}

}  // namespace

// Coordinates go out as the blocks hold them, counted from 0 with the end left out. Blocks keep
// the order they come in.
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

void writeBlockBed(const ViewGraph& graph, const std::vector<SyntenyBlock>& blocks, int32_t species,
                   std::ostream& out) {
    struct Side {
        int32_t toplevel;
        int64_t start, end;
        // Index into blocks, from which the other side is looked up when the line is written.
        size_t block;
        // True for the block's A side, which decides both the partner named and the strand
        // written.
        bool first;
    };
    std::vector<Side> sides;
    // A side running round a circular origin is two lines of one name.
    auto add = [&](int32_t toplevel, int64_t start, int64_t end, size_t k, bool first) {
        const int64_t length = graph.species[static_cast<size_t>(species)].toplevels[static_cast<size_t>(toplevel)].length;
        const SidePieces pieces = piecesOf(start, end, length);
        for (int p = 0; p < pieces.count; ++p)
            sides.push_back({toplevel, pieces.piece[p].first, pieces.piece[p].second, k, first});
    };
    for (size_t k = 0; k < blocks.size(); ++k) {
        const SyntenyBlock& block = blocks[k];
        // Two separate tests, not an either-or: a block of a species with itself gives a line for
        // each side.
        if (block.speciesA == species) add(block.toplevelA, block.startA, block.endA, k, true);
        if (block.speciesB == species) add(block.toplevelB, block.startB, block.endB, k, false);
    }
    // Sorted after the cut, so the two pieces of a side round the origin each go to their own
    // place. Sequences follow their order in the graph, not their names.
    std::sort(sides.begin(), sides.end(), [](const Side& l, const Side& r) {
        return std::tie(l.toplevel, l.start, l.end, l.block) < std::tie(r.toplevel, r.start, r.end, r.block);
    });
    LineBuffer lines(out);
    for (const Side& side : sides) {
        const SyntenyBlock& block = blocks[side.block];
        const int32_t other = side.first ? block.speciesB : block.speciesA;
        const int32_t otherToplevel = side.first ? block.toplevelB : block.toplevelA;
        // BED counts from 0 with the end left out, as the blocks do, so these go out unchanged.
        lines.text(sequenceName(graph, species, side.toplevel)).tab().number(side.start).tab().number(side.end).tab();
        lines.text(graph.species[static_cast<size_t>(other)].organismId).text(":");
        lines.text(sequenceName(graph, other, otherToplevel)).text(":");
        // The name shows the partner's place as a reader would type it, counted from 1: 100 to 200
        // becomes 101-200. It is the partner's whole side, even on a line that holds just one
        // piece of this side.
        lines.number((side.first ? block.startB : block.startA) + 1).text("-");
        // Side A as it lies and side B by the relative strand, so that
        // bedtools getfasta -s gives both sides in the same direction.
        lines.number(side.first ? block.endB : block.endA).tab().text("0").tab();
        lines.text(side.first ? std::string_view("+") : strandMark(block.strand));
        lines.endLine();
    }
}

// Coverage is taken from all blocks in both directions, but a pair's counts come only from blocks
// whose speciesA and speciesB stand in the same order as in the pair. Pairs must therefore be
// given the way the blocks were found.
Conservation conservation(const ViewGraph& graph, const std::vector<SyntenyBlock>& blocks,
                          const std::vector<std::pair<int32_t, int32_t>>& pairs, const BlockSettings& settings,
                          unsigned threads) {
    const size_t count = graph.species.size();
    Conservation summary;
    summary.inPair.assign(count, std::vector<int64_t>(count, 0));
    for (const ViewSpecies& species : graph.species) summary.length.push_back(species.genomeLength());
    // covered[s][t]: the letters of s in blocks with t, merged.
    std::vector<std::vector<std::vector<Range>>> covered(count, std::vector<std::vector<Range>>(count));
    // Tells a pair that was compared and shares nothing from one never compared: the first empties
    // the core, the second must leave it alone.
    std::vector<std::vector<char>> compared(count, std::vector<char>(count, 0));
    for (const auto& [a, b] : pairs) {
        compared[static_cast<size_t>(a)][static_cast<size_t>(b)] = 1;
        compared[static_cast<size_t>(b)][static_cast<size_t>(a)] = 1;
    }
    auto cover = [&](int32_t s, int32_t t, int32_t toplevel, int64_t start, int64_t end) {
        // Cut at the origin first, so that merging and intersecting work on plain ranges within
        // the sequence.
        const SidePieces pieces = piecesOf(start, end, graph.species[static_cast<size_t>(s)].toplevels[static_cast<size_t>(toplevel)].length);
        for (int p = 0; p < pieces.count; ++p)
            covered[static_cast<size_t>(s)][static_cast<size_t>(t)].push_back(
                {toplevel, pieces.piece[p].first, pieces.piece[p].second});
    };
    for (const SyntenyBlock& block : blocks) {
        cover(block.speciesA, block.speciesB, block.toplevelA, block.startA, block.endA);
        cover(block.speciesB, block.speciesA, block.toplevelB, block.startB, block.endB);
    }
    for (size_t s = 0; s < count; ++s) {
        std::vector<Range> core;
        bool first = true;
        for (size_t t = 0; t < count; ++t) {
            // Merged before counting, so that letters under several blocks count once: 0 to 100
            // and 50 to 150 make 150 letters, not 200.
            covered[s][t] = merged(std::move(covered[s][t]));
            summary.inPair[s][t] = lettersOf(covered[s][t]);
            if (!compared[s][t] || t == s) continue;
            // The first compared species sets the core and each further one narrows it: 0 to 100
            // with one and 60 to 150 with the next leave 60 to 100, 40 letters.
            core = first ? covered[s][t] : intersected(core, covered[s][t]);
            first = false;
        }
        // A species compared with no other has a core of 0, as there was nothing to intersect.
        summary.core.push_back(first ? 0 : lettersOf(core));
    }
    // The kinds of breakpoints read every hit of the pair: pairs side by side.
    summary.pairs.resize(pairs.size());
    // Each task writes only its own entry of summary.pairs, which has its full size before the
    // tasks start, and otherwise just reads shared data. That is why no lock is needed, and why
    // results keep the order of pairs whatever the number of threads.
    runTasks(pairs.size(), taskThreads(pairs.size(), threads), [&](size_t p) {
        const auto [a, b] = pairs[p];
        std::vector<SyntenyBlock> ofPair;
        for (const SyntenyBlock& block : blocks) {
            if (block.speciesA == a && block.speciesB == b) ofPair.push_back(block);
        }
        Conservation::Pair& pair = summary.pairs[p];
        pair.a = a;
        pair.b = b;
        pair.blocks = static_cast<int64_t>(ofPair.size());
        // Built once per pair and used for both genomes' breakpoints.
        const MultiplyAligned repeats(graph, a, b);
        // The third argument picks the genome walked along: 0 for a, 1 for b.
        const Breakpoints alongA = breakpointsAlong(graph, ofPair, 0, repeats, settings);
        const Breakpoints alongB = breakpointsAlong(graph, ofPair, 1, repeats, settings);
        // This total includes the contig-end and repeat counts below it; writeConservation()
        // subtracts them to get the rearrangements.
        pair.breakpointsA = alongA.all;
        pair.breakpointsB = alongB.all;
        pair.assemblyA = alongA.assembly;
        pair.assemblyB = alongB.assembly;
        pair.repeatA = alongA.repeat;
        pair.repeatB = alongB.repeat;
    });
    return summary;
}

namespace {

// A length of zero gives a dash rather than a division by zero.
std::string share(int64_t letters, int64_t length) {
    if (length <= 0) return "-";
    char text[16];
    // Rounded to tenths of a percent: 1 letter of 3 is 333.3 thousandths, rounded to 333, and so
    // "33.3 %".
    const double value = std::round(static_cast<double>(letters) / static_cast<double>(length) * 1000) / 10;
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, end) + " %";
}

}  // namespace

void writeConservation(const ViewGraph& graph, const Conservation& summary, const BlockSettings& settings,
                       std::ostream& out) {
    const size_t count = graph.species.size();
    // The same formula as PairBlocks uses for tolerance_, repeated for the explanation below, so
    // the two must change together. A least length of 1000 with gaps up to 300 gives 300; with
    // gaps up to 5000 it gives 500.
    const int64_t tolerance = std::min(std::max<int64_t>(settings.minLength, 1) / 2, std::max<int64_t>(settings.maxGap, 0));
    // Species in no pair get neither a row nor a column. The header and the cells must skip by
    // this same test, or the columns would shift against their titles.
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
            // The diagonal holds a dash, since blocks of a genome with itself are not shared with
            // another species.
            rows.back().push_back(t == s ? "-" : share(summary.inPair[s][t], summary.length[s]));
        }
        rows.back().push_back(share(summary.core[s], summary.length[s]));
    }
    printTable(rows, 1, out);
    out << "\nBlocks and breakpoints per pair (breakpoints along a genome: joins between neighbouring blocks\n"
           "that the other genome does not have)\n";
    // Assigning drops the rows of the table before and leaves just the new header.
    rows.assign(1, {"species a", "species b", "blocks", "breakpoints on a", "on b"});
    for (const Conservation::Pair& pair : summary.pairs) {
        rows.push_back({graph.species[static_cast<size_t>(pair.a)].organismId,
                        graph.species[static_cast<size_t>(pair.b)].organismId, groupedNumber(pair.blocks),
                        groupedNumber(pair.breakpointsA), groupedNumber(pair.breakpointsB)});
    }
    printTable(rows, 2, out);
    out << "\nBreakpoints by kind: at a contig end (a block's end within " << groupedNumber(tolerance)
        << " letters of a sequence end of either\ngenome, letters aligned to several places not counted), at a repeat "
           "(a block next to it is a copy\nof a repeat both genomes hold several times, or the gap is mostly letters "
           "aligned to several\nplaces), and the rest: rearrangements\n";
    rows.assign(1, {"species a", "species b", "on a: rearrangements", "contig ends", "repeats", "on b: rearrangements",
                    "contig ends", "repeats"});
    for (const Conservation::Pair& pair : summary.pairs) {
        // Rearrangements are what remains: 12 breakpoints with 3 at contig ends and 4 at repeats
        // leave 5. The three columns thus add up to the breakpoints in the table above.
        rows.push_back({graph.species[static_cast<size_t>(pair.a)].organismId,
                        graph.species[static_cast<size_t>(pair.b)].organismId,
                        groupedNumber(pair.breakpointsA - pair.assemblyA - pair.repeatA), groupedNumber(pair.assemblyA),
                        groupedNumber(pair.repeatA), groupedNumber(pair.breakpointsB - pair.assemblyB - pair.repeatB),
                        groupedNumber(pair.assemblyB), groupedNumber(pair.repeatB)});
    }
    printTable(rows, 2, out);
}

}  // namespace trelvik::view

