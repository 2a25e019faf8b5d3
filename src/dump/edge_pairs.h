// Cross-checks a dump allows beyond its counts. Every hit gave an edge on
// each of its two nodes: an edge from node X (own region p, length f) to
// node Y (region q, length g) has its reciprocal on Y, to X, with region q,
// length g and region p, length f. Edges read back from a dump must pair up
// so; a length, position or target changed on one side breaks a pair.
// Pairs are checked per pair of species by sums: each edge adds a hash of
// its two ends taken in one order, its reciprocal subtracts the same hash,
// so the sums of a sound dump are zero and one broken edge leaves its pair
// of species non-zero, whichever processes loaded the two sides.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "dump/dump_lines.h"
#include "graph/graph.h"

namespace trelvik {

// A node's element range (where all its hits overlap) lies inside its union
// range (all they cover), and is empty by one letter at most: nodes merge
// while their element ranges overlap by `common` - 1 letters, -1 for common
// 0, and a hit may have length 0 with minlen 0. The hits reader keys a node
// by its centre, negated on the reverse strand, so a region given before
// its toplevel's start (a negative centre) shares its key with a place on
// the other strand, and the two regions need not meet: a node whose union
// range starts before its toplevel may have any element range within it.
inline bool nodeRangesAgree(const NodeLine& line) {
    return line.left <= line.begin && line.end <= line.right && int64_t{line.left} <= int64_t{line.right} + 1 &&
           (int64_t{line.begin} <= int64_t{line.end} + 1 || line.left < 0);
}

// Every region a node gathered came with an edge, which keeps it: the
// node's union range is the hull of its edges' own regions and its element
// range their intersection. False when they differ (a node without edges
// passes).
bool nodeRangesMatchEdges(const Node& node, std::span<const Edge> edges);

class EdgePairSums {
public:
    explicit EdgePairSums(size_t speciesCount)
        : count_(speciesCount), sums_(speciesCount * speciesCount, 0), unmatched_(speciesCount) {}

    // Adds the edges held in the edge stores of species s (as loaded from a
    // dump). Species may be added from several threads at once, each once.
    void addSpecies(int32_t s, const Species& species);

    // The sums, to be added up over the processes that loaded the species.
    std::vector<int64_t>& sums() { return sums_; }

    // The pairs of species (first <= second) whose edges do not pair up.
    std::vector<std::pair<int32_t, int32_t>> unpaired() const;

    // The first node of species s, in node order, whose ranges do not match
    // its edges (toplevel index and anchor), if any.
    struct NodePlace {
        int32_t toplevel = -1;
        int32_t anchor = 0;
    };
    NodePlace unmatchedNode(int32_t s) const { return unmatched_[static_cast<size_t>(s)]; }

private:
    size_t count_;
    std::vector<int64_t> sums_;  // row s: the edges of species s, by target species
    std::vector<NodePlace> unmatched_;
};

}  // namespace trelvik
