// The last lines of a text file: what a failed program said last, from the
// log its messages went to.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace trelvik {

// Up to `count` last lines of the file at `path`, without their line ends;
// none when it cannot be read.
std::vector<std::string> lastLines(const std::string& path, size_t count);

}  // namespace trelvik
