// Reading a star file (one species' adjacency lists) with every size and
// offset checked against the file before anything is allocated from it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "view/view_records.h"

namespace trelvik::view {

struct StarFile {
    int32_t species = 0;
    // Node i's edges are edges[edgeStart[i] .. edgeStart[i + 1]); nodeCount + 1 entries.
    std::vector<int64_t> edgeStart;
    std::vector<ViewEdge> edges;

    int32_t nodeCount() const { return static_cast<int32_t>(edgeStart.size()) - 1; }
};

// `name` only names the file in messages. InputError on a short, foreign or
// damaged file.
StarFile parseStarFile(const std::string& name, std::span<const unsigned char> bytes);
StarFile readStarFile(const std::string& path);

// The star file of a species: the first "*" of the template replaced by the
// organism ID; a template without "*" gets the ID in front of it.
std::string starFileName(const std::string& nameTemplate, const std::string& organismId);

}  // namespace trelvik::view
