/*
 * Maps configuration keys to the range their value must lie in, tests a text against such a range,
 * and words the complaint for a value that fails.
 */
#include "settings/number_ranges.h"

#include "io/stream_numbers.h"

namespace trelvik {

const NumberRange* configKeyRange(std::string_view key) {
    if (key == "minlen" || key == "length") return &kMinlenRange;
    if (key == "common" || key == "overlap") return &kCommonRange;
    if (key == "maxratio" || key == "ratio") return &kMaxratioRange;
    return nullptr;
}

bool numberInRange(std::string_view value, const NumberRange& range) {
    // low and high are not looked at here, so the 0 and 0 of kMaxratioRange limit nothing.
    if (!range.whole) {
        double number = 0;
        return parseStreamFloat(value, number);
    }
    int64_t number = 0;
    return parseStreamInteger(value, number) && number >= range.low && number <= range.high;
}

std::string neededNumber(const NumberRange& range) {
    if (!range.whole) return "(a number is needed)";
    return "(a whole number from " + std::to_string(range.low) + " to " + std::to_string(range.high) + " is needed)";
}

}  // namespace trelvik
