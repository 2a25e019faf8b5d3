// The files of blocks of many genomes that other tools read: GFF3 for
// genome browsers, FASTA of each block's letters.
#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "synteny/multi_blocks.h"
#include "run/text_lines.h"

namespace trelvik::view {

namespace {

// Neither index is checked here: both must be positions in this graph's species and in that
// species' toplevels.
const std::string& sequenceName(const ViewGraph& graph, int32_t species, int32_t toplevel) {
    return graph.species[static_cast<size_t>(species)].toplevels[static_cast<size_t>(toplevel)].shownName();
}

// GFF3 escapes what its columns and attributes use as separators, and
// anything outside the characters a sequence ID may hold.
std::string escaped(std::string_view text, bool sequenceId) {
    // A percent sign is not in this set, nor are a space and '>': "chr 1" comes out as "chr%201".
    static constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.:^*$@!+_?-|";
    std::string out;
    for (const char c : text) {
        // The percent sign is escaped too, or a reader that decodes the text could not tell an
        // escape from a name that held one. Where char is signed, bytes from 0x80 up are negative,
        // fail the first test and are escaped one by one.
        const bool plain = sequenceId ? kPlain.find(c) != std::string_view::npos
                                      : c > 0x20 && c != 0x7f && c != ';' && c != '=' && c != '&' && c != ',' && c != '%';
        if (plain) {
            out.push_back(c);
        } else {
            constexpr std::string_view kHex = "0123456789ABCDEF";
            // Unsigned first: a negative char would shift to a negative index into kHex. A
            // semicolon, 0x3B, gives 3 and 11 and so "%3B".
            const auto byte = static_cast<unsigned char>(c);
            out += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return out;
}

// The table starts as the identity, so N, S, W and anything that is no nucleotide code map to
// themselves. Upper and lower case are paired apart, which keeps lower-case masking through a
// reversal.
std::array<char, 256> complements() {
    std::array<char, 256> table{};
    for (size_t c = 0; c < table.size(); ++c) table[c] = static_cast<char>(c);
    constexpr std::string_view kFrom = "ACGTRYKMBVDHacgtrykmbvdh", kTo = "TGCAYRMKVBHDtgcayrmkvbhd";
    for (size_t k = 0; k < kFrom.size(); ++k) table[static_cast<unsigned char>(kFrom[k])] = kTo[k];
    return table;
}

}  // namespace

// Picks one species' occurrences and puts them in order along its sequences, since
// blocks.occurrences runs by block. Every sequence gets its region line, with or without a block
// on it.
void writeBlockGff(const ViewGraph& graph, const MultiBlocks& blocks, int32_t species, std::ostream& out) {
    const ViewSpecies& genome = graph.species[static_cast<size_t>(species)];
    std::vector<BlockOccurrence> along;
    for (const BlockOccurrence& occurrence : blocks.occurrences)
        if (occurrence.species == species) along.push_back(occurrence);
    std::sort(along.begin(), along.end(), [](const BlockOccurrence& l, const BlockOccurrence& r) {
        return std::tie(l.toplevel, l.start, l.end, l.block) < std::tie(r.toplevel, r.start, r.end, r.block);
    });
    LineBuffer lines(out);
    lines.text("##gff-version 3");
    lines.endLine();
    for (size_t t = 0; t < genome.toplevels.size(); ++t) {
        lines.text("##sequence-region ").text(escaped(genome.toplevels[t].shownName(), true)).text(" 1 ");
        lines.number(genome.toplevels[t].length);
        lines.endLine();
    }
    const std::string organism = escaped(genome.organismId, false);
    for (const BlockOccurrence& occurrence : along) {
        // Escaped by the same rule as in the ##sequence-region lines, so that the two names match.
        lines.text(escaped(sequenceName(graph, species, occurrence.toplevel), true)).tab();
        lines.text("trelvik").tab().text("syntenic_region").tab();
        // Occurrences count from 0 with the end left out, GFF3 from 1 with the end included: 100
        // to 200 becomes 101 to 200, and only the start moves.
        lines.number(occurrence.start + 1).tab().number(occurrence.end).tab().text(".").tab();
        lines.text(strandMark(occurrence.strand)).tab().text(".").tab();
        // ID carries block, organism and copy to tell a block's places apart, while Name is the
        // same for all of them.
        lines.text("ID=block").number(occurrence.block).text(".").text(organism).text(".").number(occurrence.copy);
        lines.text(";Name=block").number(occurrence.block).text(";block=").number(occurrence.block);
        lines.text(";copy=").number(occurrence.copy);
        lines.endLine();
    }
}

// The outer index of letters is the species and the inner one the toplevel, as in the graph.
// Occurrences must lie in ascending order of block, for the search and for the loop that stops at
// the first other block. A block without occurrences writes nothing.
void writeBlockFasta(const ViewGraph& graph, const MultiBlocks& blocks, int32_t block,
                     const std::vector<std::vector<std::string>>& letters, std::ostream& out) {
    static const std::array<char, 256> complement = complements();
    constexpr size_t kLine = 60;
    LineBuffer lines(out);
    std::string record;
    const auto first = std::lower_bound(blocks.occurrences.begin(), blocks.occurrences.end(), block,
                                        [](const BlockOccurrence& o, int32_t b) { return o.block < b; });
    for (auto at = first; at != blocks.occurrences.end() && at->block == block; ++at) {
        const BlockOccurrence& occurrence = *at;
        const std::string& sequence =
            letters[static_cast<size_t>(occurrence.species)][static_cast<size_t>(occurrence.toplevel)];
        const std::string& organism = graph.species[static_cast<size_t>(occurrence.species)].organismId;
        lines.text(">block").number(block).text(".").text(organism).text(".").number(occurrence.copy).text(" ");
        lines.text(sequenceName(graph, occurrence.species, occurrence.toplevel)).text(":");
        lines.number(occurrence.start + 1).text("-").number(occurrence.end).text("(");
        lines.text(strandMark(occurrence.strand)).text(")");
        lines.endLine();
        // Clamped to the letters at hand: with 80 letters, an occurrence from 50 to 100 gives 50
        // to 80. The end is clamped from below by the start, so to - from cannot wrap round, and a
        // start past the end gives an empty record.
        const auto from = static_cast<size_t>(std::clamp<int64_t>(occurrence.start, 0, static_cast<int64_t>(sequence.size())));
        const auto to = static_cast<size_t>(std::clamp<int64_t>(occurrence.end, static_cast<int64_t>(from), static_cast<int64_t>(sequence.size())));
        record.assign(sequence, from, to - from);
        // The coordinates in the header stay those of the forward strand; only the letters are
        // turned. An occurrence of strand 0 is written as it lies.
        if (occurrence.strand < 0) {
            std::reverse(record.begin(), record.end());
            for (char& c : record) c = complement[static_cast<unsigned char>(c)];
        }
        // A record of 130 letters makes lines of 60, 60 and 10; an empty one makes none.
        for (size_t k = 0; k < record.size(); k += kLine) {
            lines.text(std::string_view(record).substr(k, kLine));
            lines.endLine();
        }
    }
}

}  // namespace trelvik::view
