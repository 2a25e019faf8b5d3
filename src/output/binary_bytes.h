// Whole-file reading and little-endian loads for the binary readers.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "io/input_error.h"
#include "parallel/heap_tuning.h"

namespace trelvik {

// Read over at once, so not zeroed first.
using FileBytes = std::vector<unsigned char, UninitializedAllocator<unsigned char>>;

// The bytes of a file; InputError when it cannot be opened or read, or is
// larger than maxBytes.
FileBytes readFileBytes(const std::string& path, int64_t maxBytes);

inline uint32_t loadU32(const unsigned char* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}
inline int32_t loadI32(const unsigned char* at) {
    return static_cast<int32_t>(loadU32(at));
}
inline int64_t loadI64(const unsigned char* at) {
    return static_cast<int64_t>(uint64_t{loadU32(at)} | uint64_t{loadU32(at + 4)} << 32);
}
inline float loadF32(const unsigned char* at) {
    return std::bit_cast<float>(loadU32(at));
}

}  // namespace trelvik
