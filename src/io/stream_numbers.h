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

inline bool isStreamSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline const char* skipStreamSpace(const char* p, const char* end) {
    while (p != end && isStreamSpace(*p)) ++p;
    return p;
}

// Reads an integer of type T at p (after white space). On success stores it,
// advances p past the digits and returns true. On failure (no digits, out of
// range) returns false and leaves `out` unchanged.
template <typename T>
[[gnu::always_inline]] inline bool readStreamInteger(const char*& p, const char* end, T& out) {
    static_assert(std::is_integral_v<T>);
    while (p != end && isStreamSpace(*p)) ++p;
    const char* q = p;
    // from_chars takes a minus sign but not a plus sign.
    if (q != end && *q == '+') {
        ++q;
        if (q == end || static_cast<unsigned char>(*q - '0') > 9) return false;
    }
    auto [ptr, ec] = std::from_chars(q, end, out);
    if (ec == std::errc::invalid_argument) return false;
    p = ptr;
    return ec == std::errc();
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
