/*
 * Reads the whole file forward, holding a sliding window of the newest lines.
 */
#include "io/file_tail.h"

#include <deque>
#include <fstream>

namespace trelvik {

std::vector<std::string> lastLines(const std::string& path, size_t count) {
    std::ifstream in(path);
    std::deque<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
        // A count of 0 drops each line at once, leaving none.
        if (lines.size() > count) lines.pop_front();
    }
    return {lines.begin(), lines.end()};
}

}  // namespace trelvik
