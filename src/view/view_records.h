// Plain records of a finished run as trelvik-view reads it back: species,
// toplevels, numbered nodes and (when loaded) the edges of the star files.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace trelvik::view {

// A file that cannot be used; what() reads "<file>: <what is wrong>".
class InputError : public std::runtime_error {
public:
    InputError(const std::string& file, const std::string& what) : std::runtime_error(file + ": " + what) {}
};

struct ViewToplevel {
    int32_t number = 0;  // 1-based position in the species' sequence file
    std::string id;
    int64_t length = 0;
    int32_t nodeCount = 0;
    int32_t firstNode = 0;  // species-wide number of its first node
};

// Ranges are 0-based and inclusive, as the dump holds them.
struct ViewNode {
    int32_t toplevel = 0;
    int32_t anchor = 0;  // negative for a reverse-strand node
    int32_t left = 0;    // union range
    int32_t right = 0;
    int32_t begin = 0;  // element range
    int32_t end = 0;
    int32_t edgeCount = 0;
    int8_t orientation = 0;  // -1 reverse, 1 forward, 0 without distinct strands
};

struct ViewEdge {
    int32_t toSpecies = 0;
    int32_t toNode = 0;
    float length = 0;  // hit length on the node's own side
};

struct ViewSpecies {
    int32_t number = 0;
    std::string organismId;
    std::string name;
    std::vector<ViewToplevel> toplevels;
    std::vector<ViewNode> nodes;  // by node number
    // With edges loaded: node i's edges are edges[edgeStart[i] .. edgeStart[i + 1]).
    std::vector<int64_t> edgeStart;
    std::vector<ViewEdge> edges;

    int64_t edgeTotal() const {
        int64_t total = 0;
        for (const ViewNode& node : nodes) total += node.edgeCount;
        return total;
    }
};

struct ViewGraph {
    bool distinct = false;  // known once the hub file is read
    bool hasEdges = false;
    std::vector<ViewSpecies> species;

    // Index of the species with this organism ID or species number; -1 when none.
    int32_t findSpecies(const std::string& key) const;
};

}  // namespace trelvik::view
