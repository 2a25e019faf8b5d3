// The configuration trelvik-compare writes for a set of genome files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trelvik::compare {

// The first line of every configuration trelvik-compare writes; a
// config.ini that does not begin with it is a user's own and stays.
inline constexpr std::string_view kOwnHeading = "; Written by trelvik-compare";

struct ConfigSpecies {
    std::string id;
    std::string name;  // empty: the ID
    std::string file;  // absolute
    int64_t number = 0;  // 0: its place in the list, from 1
};

// Where the graph's files go inside the output folder.
inline constexpr const char* kHitsList = "hits/hits.lst";
inline constexpr const char* kDump = "graph/dump/";
inline constexpr const char* kHub = "graph/genomes.hub";
inline constexpr const char* kStars = "graph/stars/*.stf";
inline constexpr const char* kHceCounts = "graph/hce_counts.txt";

// The configuration text: species in the order given, numbered as they
// say (or 1..n by place), every
// path absolute under `folder` (absolute, without a final '/'), in double
// quotes when it holds a blank. The same species give the same text.
std::string configText(const std::vector<ConfigSpecies>& species, const std::string& folder);

// The species lines of a configuration trelvik-compare wrote, in order.
std::vector<ConfigSpecies> configSpecies(std::string_view text);

// A configuration value as the reader takes it back: in double quotes when
// it holds a blank.
std::string configValue(const std::string& value);

// Why `path` cannot stand in a configuration (a double quote, a tab or a
// line end), or empty when it can.
std::string unusablePath(std::string_view path);

}  // namespace trelvik::compare
