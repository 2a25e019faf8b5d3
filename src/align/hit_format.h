// Blocks of an alignment as lines of a hits file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "align/cigar_blocks.h"

namespace trelvik::align {

// The eleven values of a hits-file line.
struct HitRecord {
    int32_t species1 = 0;
    int32_t toplevel1 = 0;
    int64_t position1 = 0;
    int32_t length1 = 0;
    int32_t species2 = 0;
    int32_t toplevel2 = 0;
    int64_t position2 = 0;
    int32_t length2 = 0;
    int32_t strand = 1;
    int64_t score = 0;
    double ratio = 0.0;
};

// The position of a region in the hits format: its first plus its last
// 1-based coordinate, from a 0-based start and a length.
inline int64_t positionSum(int64_t start, int64_t length) { return 2 * start + length + 1; }

// Longest toplevel whose positions fit the format's signed 32-bit values.
inline constexpr int64_t kMaxToplevelLength = (int64_t{INT32_MAX} - 1) / 2;

// Side 1 is the target (forward strand); side 2 the query, on the strand of
// the alignment: a block of a reverse-strand alignment keeps its query start
// in reverse-complement coordinates, which is how the format gives side 2 of
// a hit whose strand is negative.
HitRecord hitFromBlock(const AlignedBlock& block, int32_t targetSpecies, int32_t targetToplevel,
                       int32_t querySpecies, int32_t queryToplevel, bool reverse);

// Tab-separated, the ratio with three decimals, no line end.
std::string formatHitLine(const HitRecord& hit);

// Aligned columns of a block whose two letters are the same base (A, C, G or
// T, U counting as T, case ignored). `target` and `query` are the forward
// letters of the two toplevels; for a reverse alignment the query letter of
// a column is the complement of the forward letter at the mirrored place.
int64_t identicalLetters(const AlignedBlock& block, std::string_view target, std::string_view query, bool reverse);

// The forward-strand start of a query region given on the alignment's strand.
inline int64_t forwardStart(int64_t strandStart, int64_t length, int64_t sequenceLength, bool reverse) {
    return reverse ? sequenceLength - strandStart - length : strandStart;
}

}  // namespace trelvik::align
