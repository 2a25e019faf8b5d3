#include "input/toplevel_reader.h"

namespace trelvik {

std::string identifierFromHeading(std::string_view heading) {
    if (heading.empty()) return {};
    size_t start = 1;  // right after '>'
    if (size_t ref = heading.find("ref|", 1); ref != std::string_view::npos) {
        start = ref + 4;
    } else if (size_t gb = heading.find("gb|", 1); gb != std::string_view::npos) {
        start = gb + 3;
    }
    // Cut at white space too, so a description after the name stays out.
    size_t end = heading.find_first_of("|. \t\r\n", start);
    if (end == std::string_view::npos) end = heading.size();
    return std::string(heading.substr(start, end - start));
}

}  // namespace trelvik
