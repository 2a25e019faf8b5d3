// The in-memory comparative genome graph: species, toplevels, nodes, edges.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace trelvik {

// One edge, held by the node at its from side; names the node at its to side.
struct Edge {
    int32_t toSpecies = 0;
    int32_t toToplevel = 0;
    int32_t toAnchor = 0;
    int16_t fromLength = 0;
    int16_t fromOffset = 0;
    int16_t toLength = 0;
    int16_t toOffset = 0;
};

// A place on a toplevel where hits meet. `key` is the NodeMap key (the anchor);
// `anchor` equals it until numbering, then holds the species-wide node number.
// The node's edge list lives in its NodeMap's edge store at
// [edgeFirst, edgeFirst + edgeSize); `edgeCount` is the graph's count, which
// equals edgeSize while the graph is built but not for nodes restored from a
// dump or received in the broadcast.
struct Node {
    int32_t key = 0;
    int32_t anchor = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t begin = 0;
    int32_t end = 0;
    int32_t edgeCount = 0;
    uint32_t edgeFirst = 0;
    uint32_t edgeSize = 0;
};

// Ordered map from anchor to Node, stored flat for bulk filling and cheap
// merging of neighbours: `nodes` is sorted ascending by key with unique keys,
// and the nodes' edge ranges lie in `edges` one after another in key order
// (a node's range starts where the previous node's range ends).
class NodeMap {
public:
    std::vector<Node> nodes;
    std::vector<Edge> edges;

    size_t size() const { return nodes.size(); }
    bool empty() const { return nodes.empty(); }

    // Exact lookup; nullptr when absent (never the nearest).
    Node* find(int32_t key);
    const Node* find(int32_t key) const;

    // Unique insertion of an edge-less node under `key`; returns false and
    // leaves the map unchanged when the key is present. Appending in ascending
    // key order is O(1).
    bool insert(int32_t key, const Node& node);

    std::span<Edge> edgesOf(const Node& node) {
        return {edges.data() + node.edgeFirst, node.edgeSize};
    }
    std::span<const Edge> edgesOf(const Node& node) const {
        return {edges.data() + node.edgeFirst, node.edgeSize};
    }

    void clear() {
        nodes.clear();
        nodes.shrink_to_fit();
        edges.clear();
        edges.shrink_to_fit();
    }
};

// Toplevel number -> toplevel index. Numbers read from sequence files are
// consecutive from 1, so a dense table serves them; anything else falls back
// to an ordered map. Absence is reported, never an error.
class NumberIndex {
public:
    // false when the number is already present.
    bool insert(int32_t number, int32_t index);
    // -1 when absent.
    int32_t lookup(int32_t number) const {
        if (number >= 0 && static_cast<size_t>(number) < dense_.size() && dense_[number] != -1)
            return dense_[number];
        if (sparse_.empty()) return -1;
        auto it = sparse_.find(number);
        return it == sparse_.end() ? -1 : it->second;
    }
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    void clear() {
        dense_.clear();
        sparse_.clear();
        count_ = 0;
    }

private:
    std::vector<int32_t> dense_;  // -1 marks a gap
    std::map<int32_t, int32_t> sparse_;
    size_t count_ = 0;
};

struct Toplevel {
    int32_t owner = -1;
    int32_t number = 0;
    std::string id;
    int32_t length = 0;
    std::string sequence;
    int32_t nodeCount = 0;
    NodeMap nodes;
    int32_t firstNode = -1;
    int32_t edgeCount = 0;
};

struct Species {
    int32_t number = 0;
    std::string organismId;
    std::string name;
    std::string code;
    std::string sequenceFile;
    int32_t toplevelCount = 0;
    std::vector<Toplevel> toplevels;
    NumberIndex toplevelByNumber;
};

// The graph of a run: its species in configuration order. Species, toplevel
// and node indexes are positions in these vectors.
struct Graph {
    std::vector<Species> species;
};

// Species-pair counters: speciesCount + 1 rows of speciesCount; the last row
// is the total.
using HceMatrix = std::vector<std::vector<int64_t>>;

// Both values negative or both positive; 0 is on no strand.
inline bool sameStrand(int32_t a, int32_t b) { return (a < 0 && b < 0) || (a > 0 && b > 0); }

// Gives toplevels their owners in turn across all species of a run.
class OwnerCounter {
public:
    explicit OwnerCounter(int32_t processCount) : count_(processCount < 1 ? 1 : processCount) {}
    int32_t next() {
        int32_t owner = value_;
        value_ = (value_ + 1) % count_;
        return owner;
    }

private:
    int32_t count_;
    int32_t value_ = 0;
};

// Appends a finished toplevel to a species: owner, index and number lookup.
void addToplevel(Species& species, Toplevel toplevel, OwnerCounter& owners);

// Numbers the nodes of one species from 0: toplevels in index order, nodes in
// ascending key order; sets firstNode and overwrites every node's anchor.
void numberSpeciesNodes(Species& species);

}  // namespace trelvik
