// The complexity ratio written in the last column of a hit.
#pragma once

#include <cstdint>
#include <string_view>

namespace trelvik::align {

// How much better than two bits per letter a simple compressor stores the
// letters: 2 * n / (bits of the compressed form). The compressor parses the
// letters from left to right, each step taking either one letter (a literal,
// 2 bits) or, when the text from here repeats text that begins earlier (the
// copy may overlap the place it is copied to) for at least kMinCopy letters,
// the longest such repeat (a copy, 32 bits: a 16-bit distance and a 16-bit
// length). Ordinary DNA has no repeats of 17 letters within a few thousand
// letters and gives 1.0; a tandem repeat or a run of one letter is stored as
// one period of literals and one copy, and gives far more than 2.2. The
// search for the longest repeat looks at no more than kMaxCandidates earlier
// places with the same first 12 letters, nearest first. Empty text gives 0.
double complexityRatio(std::string_view letters);

inline constexpr int kLiteralBits = 2;
inline constexpr int kCopyBits = 32;
inline constexpr int kMinCopy = 17;  // the shortest copy that saves bits
inline constexpr int kMaxCandidates = 256;

}  // namespace trelvik::align
