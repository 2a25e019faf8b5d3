// Plain decimal text for the dump writer, which writes some two hundred
// million numbers for a large graph: four or eight digits are made at once
// with a few multiplications and stored with one write.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace trelvik {

namespace decimal_detail {

// The eight decimal digits of n (below 10^8) as bytes 0 to 9, most
// significant first in memory (little-endian order).
inline uint64_t eightDigits(uint32_t n) {
    const uint64_t halves = (n / 10000) | (uint64_t{n % 10000} << 32);        // two lanes below 10^4
    const uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Fu;  // lane / 100
    const uint64_t quarters = (halves - 100 * hundreds) << 16 | hundreds;      // four lanes below 100
    const uint64_t tens = ((quarters * 103) >> 10) & 0x000F000F000F000Fu;      // lane / 10
    return ((quarters - 10 * tens) << 8) | tens;
}

// The four decimal digits of n (below 10^4) as bytes, as eightDigits does.
inline uint32_t fourDigits(uint32_t n) {
    const uint32_t hundreds = (n * 5243) >> 19;                     // n / 100
    const uint32_t halves = ((n - 100 * hundreds) << 16) | hundreds;  // two lanes below 100
    const uint32_t tens = ((halves * 103) >> 10) & 0x000F000Fu;       // lane / 10
    return ((halves - 10 * tens) << 8) | tens;
}

// Writes n (below 10^4) without leading zeros; may write up to 4 bytes.
inline char* putTiny(char* at, uint32_t n) {
    const uint32_t digits = fourDigits(n);
    const int leading = std::countr_zero(digits | (uint32_t{1} << 24)) / 8;
    const uint32_t text = (digits >> (8 * leading)) + 0x30303030u;
    std::memcpy(at, &text, 4);
    return at + (4 - leading);
}

// Writes n (below 10^8) without leading zeros; may write up to 8 bytes.
inline char* putShort(char* at, uint32_t n) {
    const uint64_t digits = eightDigits(n);
    // Leading zero bytes, at most seven: zero itself keeps one digit.
    const int leading = std::countr_zero(digits | (uint64_t{1} << 56)) / 8;
    const uint64_t text = (digits >> (8 * leading)) + 0x3030303030303030u;
    std::memcpy(at, &text, 8);
    return at + (8 - leading);
}

}  // namespace decimal_detail

// Bytes putDecimal may write for one number (more than it keeps).
inline constexpr size_t kDecimalRoom = 24;

// Writes `value` in plain decimal with a leading "-" when negative, as
// std::to_chars does, and returns the end; may write up to kDecimalRoom
// bytes from `at`.
[[gnu::always_inline]] inline char* putDecimal(char* at, int64_t value) {
    if constexpr (std::endian::native != std::endian::little) return std::to_chars(at, at + kDecimalRoom, value).ptr;
    *at = '-';
    at += value < 0 ? 1 : 0;
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (magnitude < 10000u) return decimal_detail::putTiny(at, static_cast<uint32_t>(magnitude));
    if (magnitude < 100000000u) return decimal_detail::putShort(at, static_cast<uint32_t>(magnitude));
    if (magnitude < 10000000000000000u) {
        at = decimal_detail::putShort(at, static_cast<uint32_t>(magnitude / 100000000u));
        const uint64_t text = decimal_detail::eightDigits(static_cast<uint32_t>(magnitude % 100000000u)) +
                              0x3030303030303030u;
        std::memcpy(at, &text, 8);
        return at + 8;
    }
    return std::to_chars(at, at + kDecimalRoom, magnitude).ptr;
}

}  // namespace trelvik
