// Synteny blocks: the longest runs of edges that lie in one order and one
// relative orientation on two genomes, found by chaining each pair's edges.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "synteny/range_letters.h"
#include "run/view_records.h"

namespace trelvik::view {

// A gap that holds letters aligned elsewhere breaks a block whatever its
// size, so this only bounds what one genome may have and the other lack
// inside a block: insertion sequences, transposons and most prophages of
// bacteria, divergent stretches of larger genomes where hits stop. A
// genomic island or a large prophage still parts the block.
inline constexpr int64_t kDefaultMaxGap = 20000;
// Blocks with fewer aligned letters are not written, and a stretch out of
// order over fewer letters is local disorder, not a breakpoint: small
// enough to keep the kilobase inversions and copies of bacterial genomes.
inline constexpr int64_t kDefaultMinLength = 1000;

struct BlockSettings {
    int64_t maxGap = kDefaultMaxGap;
    int64_t minLength = kDefaultMinLength;
};

// Ranges 0-based and half-open on the forward strands; A is the pair's
// first species, whose edges to B were chained.
struct SyntenyBlock {
    int32_t speciesA = 0, speciesB = 0;
    int32_t toplevelA = 0, toplevelB = 0;
    int64_t startA = 0, endA = 0;
    int64_t startB = 0, endB = 0;
    // 1 same strand, -1 opposite strands; 0 for a single edge of a run that
    // did not keep strands apart, whose strand nothing tells.
    int8_t strand = 0;
    int64_t edges = 0;
    int64_t letters = 0;  // letters of A in the block's edges, each once
};

// Whether both regions of the edge (from `node` of `from` to `other` of `to`)
// lie on their sequences, a region of no letters taken as one letter wide.
// Blocks are chained from these edges alone.
bool edgeOnSequences(const ViewSpecies& from, const ViewNode& node, const ViewEdge& edge, const ViewSpecies& to,
                     const ViewNode& other);

// The blocks of species a and b from the edges a -> b (each hit gives one)
// whose regions lie on their sequences, sorted by their A side. Without
// distinct strands the relative strand of a run of edges is the one their
// order gives: positions rising together on both genomes are +, one rising
// as the other falls -. The edges left out are counted in `leftOut`.
std::vector<SyntenyBlock> findBlocks(const ViewGraph& graph, int32_t a, int32_t b, const BlockSettings& settings,
                                     int64_t* leftOut = nullptr);

// The pairs (a, b) of species with a before b in the configuration, or the
// one pair given; their blocks found on up to `threads` threads and sorted
// by the first side: species, sequence-file order, start, end.
std::vector<SyntenyBlock> findAllBlocks(const ViewGraph& graph, const std::vector<std::pair<int32_t, int32_t>>& pairs,
                                        const BlockSettings& settings, unsigned threads, int64_t* leftOut = nullptr);

// A side of a block on a circular sequence may run round its origin: start
// > end is [start, length) and then [0, end), start == end the whole circle
// from start. findBlocks never gives such a side; joinAcrossOrigins does.
struct SidePieces {
    int count = 0;
    std::pair<int64_t, int64_t> piece[2];
};
inline SidePieces piecesOf(int64_t start, int64_t end, int64_t length) {
    if (start < end) return {1, {{start, end}, {}}};
    if (end == 0) return {1, {{start, length}, {}}};
    return {2, {{start, length}, {0, end}}};
}
inline int64_t sideLength(int64_t start, int64_t end, int64_t length) {
    return start < end ? end - start : end - start + length;
}
// From `from` forward to `to`: round the origin of a circular sequence,
// where going back less than `tolerance` is a small overlap.
inline int64_t stepTo(int64_t from, int64_t to, int64_t length, bool circular, int64_t tolerance) {
    if (!circular || length <= 0) return to - from;
    int64_t step = (to - from) % length;
    if (step < 0) step += length;
    return step > length - tolerance ? step - length : step;
}

// Blocks of a circular sequence (on either genome) that only its origin
// parts, carrying on from each other round it on the same sequences and
// strand across a gap that holds no other block's letters, joined into one.
// Blocks keep their order (by the first side's start).
void joinAcrossOrigins(const ViewGraph& graph, std::vector<SyntenyBlock>& blocks, const BlockSettings& settings);

// The letters of each genome of a pair (a, b) that the pair's hits align
// to more than one place of the other: repeats, and copies. Hits
// overlapping on nearly one diagonal are one place.
class MultiplyAligned {
public:
    MultiplyAligned(const ViewGraph& graph, int32_t a, int32_t b);
    // side 0: a, 1: b; a range that may run round a circular origin.
    int64_t letters(int side, int32_t toplevel, int64_t start, int64_t end) const;
    // A block both of whose sides are at least three quarters such
    // letters: a copy of a repeat family that both genomes hold several times.
    bool repeat(const SyntenyBlock& block) const;

private:
    const ViewGraph& graph_;
    int32_t species_[2];
    Coverage sides_[2];
};

// The breakpoints along one genome of a pair (side 0: A, 1: B), and of
// them those at a contig end (of either genome: the block's end within the
// tolerance of it, letters aligned to several places between not counted)
// and those at a repeat (one of the two blocks a repeat copy, or the gap
// between them mostly letters aligned to several places); the rest are
// rearrangements. The blocks are those of one pair.
struct Breakpoints {
    int64_t all = 0, assembly = 0, repeat = 0;
};
Breakpoints breakpointsAlong(const ViewGraph& graph, std::vector<SyntenyBlock> blocks, int side,
                             const MultiplyAligned& repeats, const BlockSettings& settings);

// One tab-separated line per block after a "#" heading: for each side the
// species, sequence name as its file spells it, start and end; the relative
// strand (+, -, or "."), the edges and the aligned letters.
void writeBlocks(const ViewGraph& graph, const std::vector<SyntenyBlock>& blocks, std::ostream& out);

// BED6 of one species' sides of the blocks, sorted by position: sequence,
// start, end, name (the other side, species:sequence:start-end, 1-based
// inclusive as genome browsers show a region), score 0, relative strand.
void writeBlockBed(const ViewGraph& graph, const std::vector<SyntenyBlock>& blocks, int32_t species,
                   std::ostream& out);

// Letters of each species in blocks, and breakpoints of each pair.
struct Conservation {
    std::vector<int64_t> length;              // by species
    std::vector<std::vector<int64_t>> inPair;  // [s][t]: letters of s in blocks with t
    std::vector<int64_t> core;                // letters of s in blocks with every other species at once
    struct Pair {
        int32_t a = 0, b = 0;
        int64_t blocks = 0;
        // Joins between blocks next to each other along A (along B) that the
        // other genome does not have: the next block does not carry on from
        // the last there, on the same sequence and strand.
        int64_t breakpointsA = 0, breakpointsB = 0;
        // Of them, at contig ends and at repeats; the rest are rearrangements.
        int64_t assemblyA = 0, assemblyB = 0, repeatA = 0, repeatB = 0;
    };
    std::vector<Pair> pairs;
};
// Pairs on up to `threads` threads.
Conservation conservation(const ViewGraph& graph, const std::vector<SyntenyBlock>& blocks,
                          const std::vector<std::pair<int32_t, int32_t>>& pairs, const BlockSettings& settings,
                          unsigned threads = 1);
void writeConservation(const ViewGraph& graph, const Conservation& summary, const BlockSettings& settings,
                       std::ostream& out);

}  // namespace trelvik::view
