// Reading a star file (one species' adjacency lists) with every size and
// offset checked against the file before anything is allocated from it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/input_error.h"
#include "parallel/heap_tuning.h"

namespace trelvik {

// An edge as a star file holds it.
struct StarEdge {
    int32_t toSpecies;
    int32_t toNode;
    float length;
};

struct StarFile {
    int32_t species = 0;
    // Node i's edges are edges[edgeStart[i] .. edgeStart[i + 1]); nodeCount + 1 entries.
    std::vector<int64_t> edgeStart;
    // Every element is read from the file before use: not zeroed first.
    std::vector<StarEdge, UninitializedAllocator<StarEdge>> edges;

    int32_t nodeCount() const { return static_cast<int32_t>(edgeStart.size()) - 1; }
};

// `name` only names the file in messages. InputError on a short, foreign or
// damaged file.
StarFile parseStarFile(const std::string& name, std::span<const unsigned char> bytes);
StarFile readStarFile(const std::string& path);

// The star file of a species: the first "*" of the template replaced by the
// organism ID; a template without "*" gets the ID in front of it.
std::string starFileName(const std::string& nameTemplate, const std::string& organismId);

}  // namespace trelvik
