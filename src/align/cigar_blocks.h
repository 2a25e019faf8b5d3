// A CIGAR string and its cutting into blocks of bounded length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trelvik::align {

struct CigarOp {
    int64_t length = 0;
    char op = 'M';  // one of M = X I D
};

// Parses a PAF cg:Z value (operations M, =, X, I, D). False with `error` set
// for anything else (a clipped or spliced CIGAR, a zero length, bad text).
bool parseCigar(std::string_view text, std::vector<CigarOp>& ops, std::string& error);

// Letters of target and query that a CIGAR spans (M = X D count on the
// target, M = X I on the query).
struct CigarSpan {
    int64_t target = 0;
    int64_t query = 0;
};
CigarSpan cigarSpan(const std::vector<CigarOp>& ops);

struct BlockLimits {
    // Neither side of a block is longer than this (at most 32767, the
    // 16-bit length of a hit).
    int32_t maxLength = 5000;
    // An indel, that is the letters of one run of I and D operations between
    // two aligned columns, of at most this many letters in all stays inside
    // a block; a longer one cuts it.
    int32_t maxIndel = 30;
};

inline constexpr int32_t kMaxHitLength = 32767;

// Share of a block's longer side that must be identical letters for the
// block to become a hit (--min-identity).
inline constexpr double kDefaultMinIdentity = 0.7;

// A run of aligned columns without gaps: target and query advance together.
struct Segment {
    int64_t targetStart = 0;
    int64_t queryStart = 0;
    int64_t length = 0;
};

// A block of an alignment: 0-based starts, the target on its forward strand,
// the query on the strand of the alignment (for a reverse-strand alignment,
// coordinates of the reverse complement). A block begins and ends with an
// aligned column; the gaps between its segments are the short indels it keeps.
struct AlignedBlock {
    int64_t targetStart = 0;
    int64_t targetLength = 0;
    int64_t queryStart = 0;
    int64_t queryLength = 0;
    std::vector<Segment> segments;
};

// Letters of an alignment that no block holds: those of the indels at cuts.
struct LeftOut {
    int64_t target = 0;
    int64_t query = 0;
};

// Cuts an alignment that starts at targetStart / queryStart (query on the
// alignment's strand) into blocks, walking its CIGAR: a block grows until the
// next aligned column would make a side longer than limits.maxLength (a run
// of aligned columns is split there), or until an indel longer than
// limits.maxIndel, or one that does not fit with at least one aligned column
// after it, ends it; such an indel lies in no block.
std::vector<AlignedBlock> cutIntoBlocks(const std::vector<CigarOp>& ops, int64_t targetStart, int64_t queryStart,
                                        const BlockLimits& limits, LeftOut& leftOut);

}  // namespace trelvik::align
