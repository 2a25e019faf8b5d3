// Fast reading of dump lines in the form the writer gives them: fields of an
// optional minus sign and one to nine digits, separated by single tabs. Any
// other line is left to the general stream reading rules, which give the
// same values for lines of this form.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trelvik {

// The longest line read this way (one less than a cache line, so the line
// end has a bit of its own).
inline constexpr size_t kPlainLineMax = 63;

// Bit i of each mask tells whether byte i of the 64 bytes at a place is a
// tab, a minus sign or a decimal digit.
struct PlainLineMasks {
    uint64_t tabs = 0;
    uint64_t minus = 0;
    uint64_t digits = 0;
};
PlainLineMasks plainLineMasks(const char* at);        // with vector instructions where there are any
PlainLineMasks plainLineMasksScalar(const char* at);  // byte by byte, the same result

// Reads the first Count fields of a line of `length` bytes into `values`.
// False when the line is not of the written form, has fewer fields or is
// longer than kPlainLineMax (`values` then undefined). Reads up to 80 bytes
// from `line` on, whatever the length.
template <int Count>
bool readPlainFields(const char* line, size_t length, int32_t* values);

// Bytes readable from the start of a line that readPlainFields may touch.
inline constexpr size_t kPlainReadSpan = 80;

}  // namespace trelvik
