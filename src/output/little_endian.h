// Little-endian stores of the binary graph outputs, byte by byte so the
// files are the same on any host.
#pragma once

#include <bit>
#include <cstdint>

namespace trelvik {

inline void storeU32(unsigned char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}
inline void storeI32(unsigned char* at, int32_t value) { storeU32(at, static_cast<uint32_t>(value)); }
inline void storeI64(unsigned char* at, int64_t value) {
    auto bits = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}
inline void storeF32(unsigned char* at, float value) { storeU32(at, std::bit_cast<uint32_t>(value)); }

}  // namespace trelvik
