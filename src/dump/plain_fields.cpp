#include "dump/plain_fields.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trelvik {

namespace {

// The value of the first `count` (1 to 8) bytes of `chunk`, all digits, read
// in little-endian order: the digits are moved to the top with zeros in
// front, and pairs, quads and octets of digits are combined by multiplying.
uint32_t digitsValue(uint64_t chunk, size_t count) {
    uint64_t v = (chunk - 0x3030303030303030u) << (8 * (8 - count));
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
        32;
    return static_cast<uint32_t>(v);
}

}  // namespace

PlainLineMasks plainLineMasksScalar(const char* at) {
    PlainLineMasks masks;
    for (unsigned i = 0; i < 64; ++i) {
        const char c = at[i];
        masks.tabs |= uint64_t{c == '\t'} << i;
        masks.minus |= uint64_t{c == '-'} << i;
        masks.digits |= uint64_t{c >= '0' && c <= '9'} << i;
    }
    return masks;
}

PlainLineMasks plainLineMasks(const char* at) {
#if defined(__SSE2__)
    PlainLineMasks masks;
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i minus = _mm_set1_epi8('-');
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    for (unsigned part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
        // A digit less '0' is 9 at most as an unsigned byte.
        const __m128i offset = _mm_sub_epi8(bytes, zero);
        const __m128i digit = _mm_cmpeq_epi8(_mm_max_epu8(offset, nine), nine);
        const unsigned shift = 16 * part;
        masks.tabs |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tab)))} << shift;
        masks.minus |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, minus)))} << shift;
        masks.digits |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(digit))} << shift;
    }
    return masks;
#else
    return plainLineMasksScalar(at);
#endif
}

template <int Count>
bool readPlainFields(const char* line, size_t length, int32_t* values) {
    if constexpr (std::endian::native != std::endian::little) return false;
    if (length == 0 || length > kPlainLineMax) return false;
    const PlainLineMasks masks = plainLineMasks(line);
    const uint64_t valid = (uint64_t{1} << length) - 1;
    const uint64_t tabs = masks.tabs & valid;
    const uint64_t minus = masks.minus & valid;
    const uint64_t digits = masks.digits & valid;
    // Only digits, tabs and signs; no tab or sign at the end; a sign only at
    // the start of a field and followed by a digit; no empty field.
    if ((tabs | minus | digits) != valid) return false;
    if (((tabs | minus) >> (length - 1)) & 1) return false;
    const uint64_t starts = (tabs << 1) | 1;
    if ((minus & ~starts) != 0 || (starts & ~(digits | minus)) != 0 || ((minus << 1) & ~digits) != 0) return false;

    // Field ends: the tabs, and the line end as if it were one more.
    uint64_t ends = tabs | (uint64_t{1} << length);
    size_t start = 0;
    // Unrolled, each field's branches (mostly on its length) are its own.
#pragma GCC unroll 9
    for (int i = 0; i < Count; ++i) {
        // Never zero here: the line end's bit is taken last.
        const auto end = static_cast<size_t>(__builtin_ctzll(ends));
        ends &= ends - 1;
        if (i < Count - 1 && end == length) return false;  // fewer fields
        const bool negative = (minus >> start) & 1;
        const size_t first = start + (negative ? 1 : 0);
        const size_t digitCount = end - first;
        // One path for any length up to eight digits: field lengths vary
        // from line to line, and a branch on them would often be mispredicted.
        uint64_t chunk;
        std::memcpy(&chunk, line + first, 8);
        uint32_t value;
        if (digitCount <= 8) {
            value = digitsValue(chunk, digitCount);
        } else if (digitCount == 9) {
            value = digitsValue(chunk, 8) * 10 + static_cast<uint32_t>(line[first + 8] - '0');
        } else {
            return false;  // may not fit; the general rules decide
        }
        values[i] = negative ? -static_cast<int32_t>(value) : static_cast<int32_t>(value);
        start = end + 1;
    }
    return true;
}

template bool readPlainFields<8>(const char* line, size_t length, int32_t* values);
template bool readPlainFields<9>(const char* line, size_t length, int32_t* values);

}  // namespace trelvik
