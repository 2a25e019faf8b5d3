// Number parsing with the semantics of formatted stream extraction
// (leading white space skipped, optional sign, longest numeric prefix, failure
// on overflow), built on std::from_chars for speed.
#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace trelvik {

inline bool isStreamSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline const char* skipStreamSpace(const char* p, const char* end) {
    while (p != end && isStreamSpace(*p)) ++p;
    return p;
}

// Reads an integer of type T at p (after white space). On success stores it,
// advances p past the digits and returns true. On failure (no digits, out of
// range) returns false; p is then past the white space only.
template <typename T>
bool readStreamInteger(const char*& p, const char* end, T& out) {
    static_assert(std::is_integral_v<T>);
    p = skipStreamSpace(p, end);
    const char* q = p;
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
    }
    if (q == end || *q < '0' || *q > '9') return false;
    uint64_t magnitude = 0;
    const char* digitsEnd = q;
    auto [ptr, ec] = std::from_chars(q, end, magnitude);
    digitsEnd = ptr;
    if (ec != std::errc()) return false;  // beyond 64 bits
    constexpr uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<T>::max());
    constexpr uint64_t maxNegative = std::is_signed_v<T> ? maxPositive + 1 : 0;
    if (negative ? magnitude > maxNegative : magnitude > maxPositive) {
        p = digitsEnd;
        return false;
    }
    out = negative ? static_cast<T>(0 - magnitude) : static_cast<T>(magnitude);
    p = digitsEnd;
    return true;
}

// Reads a decimal floating-point number as a stream does: sign, digits,
// optional fraction, optional exponent (an exponent mark without digits fails).
template <typename F>
bool readStreamFloat(const char*& p, const char* end, F& out) {
    static_assert(std::is_floating_point_v<F>);
    p = skipStreamSpace(p, end);
    const char* q = p;
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
    }
    const char* numberStart = q;
    size_t digits = 0;
    while (q != end && *q >= '0' && *q <= '9') ++q, ++digits;
    if (q != end && *q == '.') {
        ++q;
        while (q != end && *q >= '0' && *q <= '9') ++q, ++digits;
    }
    if (digits == 0) return false;
    if (q != end && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q != end && (*q == '+' || *q == '-')) ++q;
        const char* expDigits = q;
        while (q != end && *q >= '0' && *q <= '9') ++q;
        if (q == expDigits) {
            p = q;
            return false;
        }
    }
    F value{};
    auto [ptr, ec] = std::from_chars(numberStart, q, value, std::chars_format::general);
    p = q;
    if (ec != std::errc() || ptr != q) return false;
    out = negative ? -value : value;
    return true;
}

// Convenience for a whole text value: reads one number from its start.
template <typename T>
bool parseStreamInteger(std::string_view text, T& out) {
    const char* p = text.data();
    return readStreamInteger(p, text.data() + text.size(), out);
}

template <typename F>
bool parseStreamFloat(std::string_view text, F& out) {
    const char* p = text.data();
    return readStreamFloat(p, text.data() + text.size(), out);
}

}  // namespace trelvik
