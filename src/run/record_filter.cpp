/*
 * Turns region text into the toplevel and the 0-based half-open range of a RecordFilter, leaving
 * its species fields as they were.
 */
#include "run/record_filter.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace trelvik::view {

namespace {

// Commas are dropped wherever they stand, and from_chars must then consume the whole rest: "1,001"
// gives 1001, while "", "12x" and a number too large for 64 bits fail.
bool readPosition(std::string_view text, int64_t& value) {
    std::string digits;
    for (char c : text) {
        if (c != ',') digits.push_back(c);
    }
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    return !digits.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

bool parseRegion(const std::string& text, RecordFilter& filter, std::string& error) {
    const size_t colon = text.rfind(':');
    // A dash counts only after the last colon, so "chr-2" and "a:b" are taken whole as IDs.
    const size_t dash = colon == std::string::npos ? std::string::npos : text.find('-', colon);
    if (colon == std::string::npos || dash == std::string::npos) {
        if (text.empty()) {
            error = "an empty region";
            return false;
        }
        filter.toplevel = text;
        filter.start = 0;
        filter.end = INT64_MAX;
        return true;
    }
    int64_t first = 0, last = 0;
    if (colon == 0 || !readPosition(std::string_view(text).substr(colon + 1, dash - colon - 1), first) ||
        !readPosition(std::string_view(text).substr(dash + 1), last) || first < 1 || last < first) {
        error = "region '" + text + "' is not ID:START-END with 1 <= START <= END";
        return false;
    }
    filter.toplevel = text.substr(0, colon);
    // Only the start shifts: 1001-2000 becomes 1000 to 2000 half-open, still 1000 letters.
    filter.start = first - 1;
    filter.end = last;
    return true;
}

}  // namespace trelvik::view
