/*
 * Writes the result of the multi-genome block search as text in three forms: a tab-separated table
 * of occurrences, signed block orders per sequence, and a readable summary with a table of
 * species. The first form keeps the order in which the occurrences are stored. The other two go
 * species by species over a copy sorted along that genome. Species and sequences are stored as
 * indices, so the graph passed in must be the one the blocks were found in.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "synteny/multi_blocks.h"
#include "synteny/range_letters.h"
#include "run/text_lines.h"

namespace trelvik::view {

namespace {

const std::string& sequenceName(const ViewGraph& graph, int32_t species, int32_t toplevel) {
    return graph.species[static_cast<size_t>(species)].toplevels[static_cast<size_t>(toplevel)].shownName();
}

// One species' occurrences along its genome: sequence in file order, start.
std::vector<BlockOccurrence> alongGenome(const MultiBlocks& blocks, int32_t species) {
    std::vector<BlockOccurrence> out;
    for (const BlockOccurrence& occurrence : blocks.occurrences)
        if (occurrence.species == species) out.push_back(occurrence);
    // Sorting by sequence first keeps each sequence's occurrences together, which
    // writePermutations needs to write one header per sequence.
    std::sort(out.begin(), out.end(), [](const BlockOccurrence& l, const BlockOccurrence& r) {
        return std::tie(l.toplevel, l.start, l.end, l.block) < std::tie(r.toplevel, r.start, r.end, r.block);
    });
    return out;
}

}  // namespace

// One row per occurrence, so a block with two copies in a species gets two rows with the same
// block number.
void writeMultiBlocks(const ViewGraph& graph, const MultiBlocks& blocks, std::ostream& out) {
    LineBuffer lines(out);
    lines.text("#block\tspecies\tsequence\tstart\tend\tstrand");
    lines.endLine();
    for (const BlockOccurrence& occurrence : blocks.occurrences) {
        lines.number(occurrence.block).tab();
        lines.text(graph.species[static_cast<size_t>(occurrence.species)].organismId).tab();
        lines.text(sequenceName(graph, occurrence.species, occurrence.toplevel)).tab();
        lines.number(occurrence.start).tab().number(occurrence.end).tab().text(strandMark(occurrence.strand));
        lines.endLine();
    }
}

// Each sequence holding blocks gets a header and one line of block numbers in genome order,
// negative on the reverse strand: blocks 1, 3 and 2 with 3 reversed give "1 -3 2".
void writePermutations(const ViewGraph& graph, const MultiBlocks& blocks, std::ostream& out) {
    LineBuffer lines(out);
    for (size_t s = 0; s < graph.species.size(); ++s) {
        const std::vector<BlockOccurrence> along = alongGenome(blocks, static_cast<int32_t>(s));
        for (size_t k = 0; k < along.size(); ++k) {
            const BlockOccurrence& occurrence = along[k];
            if (k == 0 || along[k - 1].toplevel != occurrence.toplevel) {
                // Ends the previous sequence's line; a species' last line is ended after the loop.
                if (k > 0) lines.endLine();
                lines.text(">").text(graph.species[s].organismId).text(" ");
                lines.text(sequenceName(graph, static_cast<int32_t>(s), occurrence.toplevel));
                lines.endLine();
            } else {
                lines.text(" ");
            }
            lines.number(occurrence.strand < 0 ? -int64_t{occurrence.block} : occurrence.block);
        }
        // A species without occurrences has no open line, so it leaves no output at all.
        if (!along.empty()) lines.endLine();
    }
}

void writeMultiBlockSummary(const ViewGraph& graph, const MultiBlocks& blocks, const MultiBlockSettings& settings,
                            std::ostream& out) {
    const size_t count = graph.species.size();
    out << "Synteny blocks shared by ";
    if (blocks.minGenomes >= static_cast<int32_t>(count))
        out << "all " << count << " species (the core)";
    else
        out << "at least " << blocks.minGenomes << " of " << count << " species";
    out << ": " << groupedNumber(blocks.blockCount) << (blocks.blockCount == 1 ? " block" : " blocks")
        << " of at least " << groupedNumber(settings.blocks.minLength) << " letters, gaps up to "
        << groupedNumber(settings.blocks.maxGap) << " letters bridged\n\n";
    out << "Each species' blocks, their copies (occurrences) and its letters in them, each once\n";
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"species", "length", "blocks", "occurrences", "letters in blocks", "share"});
    for (size_t s = 0; s < count; ++s) {
        const std::vector<BlockOccurrence> along = alongGenome(blocks, static_cast<int32_t>(s));
        std::vector<Range> ranges;
        std::vector<int32_t> held;
        for (const BlockOccurrence& occurrence : along) {
            ranges.push_back({occurrence.toplevel, occurrence.start, occurrence.end});
            held.push_back(occurrence.block);
        }
        // unique drops only neighbouring equals, and genome order can separate copies: blocks 1,
        // 3, 1 must count as two blocks in three occurrences.
        std::sort(held.begin(), held.end());
        held.erase(std::unique(held.begin(), held.end()), held.end());
        // Merged first, so that overlapping occurrences count shared letters once: 0 to 100 and 50
        // to 150 give 150, not 200.
        const int64_t letters = lettersOf(merged(std::move(ranges)));
        const int64_t length = graph.species[s].genomeLength();
        // Stays a dash for a genome of length zero, where the division has no meaning.
        std::string share = "-";
        if (length > 0) {
            char text[16];
            // Rounds to tenths of a percent: 2 letters of 3 give 666.7, then 667, then 66.7.
            const double value = std::round(static_cast<double>(letters) / static_cast<double>(length) * 1000) / 10;
            // to_chars writes no terminating null, so the string is built up to the returned end.
            auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
            share = std::string(text, end) + " %";
        }
        rows.push_back({graph.species[s].organismId, groupedNumber(length), groupedNumber(static_cast<int64_t>(held.size())),
                        groupedNumber(static_cast<int64_t>(along.size())), groupedNumber(letters), share});
    }
    printTable(rows, 1, out);
}

}  // namespace trelvik::view
