// The numbers a run can work with: what a setting must hold so that the
// later stages neither wrap a 16-bit field nor drop hits without a word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trelvik {

struct NumberRange {
    std::string_view setting;  // the name in messages
    bool whole;                // false: any decimal number, unbounded
    int64_t low;
    int64_t high;
};

// Hit lengths and edge offsets are 16-bit: a longer minimum drops every hit,
// a larger common part cannot be told from an offset.
inline constexpr NumberRange kMinlenRange{"minlen", true, 0, 32767};
inline constexpr NumberRange kCommonRange{"common", true, 0, 32767};
inline constexpr NumberRange kMaxratioRange{"maxratio", false, 0, 0};
// Dump sections are numbered in file names by the process rank.
inline constexpr NumberRange kUsedumpRange{"usedump", true, 0, 65535};
// Records per exchange message: at least one.
inline constexpr NumberRange kPortionRange{"portion", true, 1, INT32_MAX};
// -1 would be the mark of an unread number.
inline constexpr NumberRange kSpeciesNumberRange{"species no.", true, 0, INT32_MAX};

// The range a configuration key's value must lie in (aliases included);
// nullptr for keys without one.
const NumberRange* configKeyRange(std::string_view key);

// True when `value` reads as a number (stream rules: the longest prefix)
// within the range.
bool numberInRange(std::string_view value, const NumberRange& range);

// What the message says is needed, in brackets.
std::string neededNumber(const NumberRange& range);

}  // namespace trelvik
