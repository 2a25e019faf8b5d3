/*
 * Cuts the value out of a configuration line, as a view into that line, and reads the thread count
 * for both the command line and the file.
 */
#include <iostream>

#include "io/stream_numbers.h"
#include "io/text_constants.h"
#include "settings/setting_values.h"

namespace trelvik {

std::string_view configValue(std::string_view line, size_t position, int lineNumber) {
    size_t equals = line.find('=', position);
    if (equals == std::string_view::npos) return {};
    size_t start = line.find_first_not_of(kWhiteSpace, equals + 1);
    if (start == std::string_view::npos) return {};
    std::string_view rest = line.substr(start);
    if (rest.starts_with(kCommentMark)) return {};
    if (rest.front() == '"') {
        size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) {
            std::cout << "Invalid double quoted string in contig line " << lineNumber << '\n';
            return {};
        }
        // A quoted value may hold white space and a comment mark; what follows the closing quote
        // is dropped.
        return rest.substr(1, close - 1);
    }
    return rest.substr(0, rest.find_first_of(kWhiteSpace));
}

bool threadsValue(std::string_view value, unsigned& threads) {
    // Read as a signed number so that -1 is refused rather than wrapped; on failure the target
    // stays untouched.
    int32_t number = 0;
    if (!parseStreamInteger(value, number) || number < 1 || number > kMostThreads) return false;
    threads = static_cast<unsigned>(number);
    return true;
}

}  // namespace trelvik
