// Reading the HCE counts file: hit counts per species pair, then (after an
// empty line) edge counts of the final graph.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trelvik::view {

using CountMatrix = std::vector<std::vector<int64_t>>;  // [row species][column species]

struct HceTables {
    std::vector<int32_t> numbers;  // species numbers, in species order
    std::vector<std::string> names;
    CountMatrix hits;
    CountMatrix edges;  // empty when the run stopped before the final graph
};

// `name` only names the file in messages; InputError names the line.
HceTables parseHceTables(const std::string& name, std::string_view text);
HceTables readHceTables(const std::string& path);

}  // namespace trelvik::view
