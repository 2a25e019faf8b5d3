/*
 * Merges a toplevel's staged edges into its NodeMap. The edges are sorted by anchor and walked
 * alongside the existing nodes, both ascending, into a fresh map, which keeps every node's edges
 * in one contiguous range in key order. The staging is emptied on the way, while scratch only
 * lends the sort its working space.
 */
#include <algorithm>
#include <cstdint>
#include <utility>

#include "graph/radix_sort.h"
#include "input/hit_staging.h"
#include "parallel/heap_tuning.h"

namespace trelvik {

namespace {

// begin and end narrow to the part shared by all regions, left and right spread to cover them all.
// Regions 100 to 150 and 120 to 170 give begin 120, end 150, left 100, right 170; regions that do
// not overlap leave begin past end.
void widen(Node& node, int32_t start, int32_t end) {
    node.begin = std::max(node.begin, start);
    node.end = std::min(node.end, end);
    node.left = std::min(node.left, start);
    node.right = std::max(node.right, end);
}

}  // namespace

void growStaging(std::vector<StagedEdge>& edges) {
    // Half as much again, so 100 edges get room for 166; the 16 lets an empty vector grow.
    const size_t capacity = edges.size() + edges.size() / 2 + 16;
    if (capacity * sizeof(StagedEdge) < kPopulateFloor) {
        edges.reserve(capacity);
        return;
    }
    // A separate vector, so that populatePages gets the new memory before the copy writes to it.
    std::vector<StagedEdge> larger;
    larger.reserve(capacity);
    populatePages(larger.data(), capacity * sizeof(StagedEdge));
    larger.insert(larger.end(), edges.begin(), edges.end());
    edges.swap(larger);
}

void buildNodeMap(Toplevel& toplevel, ToplevelStaging& staging, std::vector<StagedEdge>& scratch) {
    staging.anchors.release();
    std::vector<StagedEdge> staged = std::move(staging.edges);
    staging.edges = {};
    // With nothing staged, the existing nodes stay as they are.
    if (staged.empty()) return;
    // Stable, so each node's edges keep their order.
    radixSortByKey(staged.data(), staged.data() + staged.size(), scratch,
                   [](const StagedEdge& s) { return ascendingAnchorKey(s.anchor); });

    NodeMap& old = toplevel.nodes;
    // Counts the exact number of merged nodes, so the populated memory is never reallocated: old
    // keys 5 and 9 with staged anchors 5, 5, 7 make three.
    size_t nodeTotal = old.nodes.size();
    for (size_t i = 0; i < staged.size(); ++i) {
        int32_t anchor = staged[i].anchor;
        if (i > 0 && staged[i - 1].anchor == anchor) continue;
        if (old.nodes.empty() || old.find(anchor) == nullptr) ++nodeTotal;
    }

    NodeMap built;
    built.nodes.reserve(nodeTotal);
    built.edges.reserve(old.edges.size() + staged.size());
    populatePages(built.nodes.data(), nodeTotal * sizeof(Node));
    populatePages(built.edges.data(), built.edges.capacity() * sizeof(Edge));
    size_t oldAt = 0;
    size_t at = 0;
    auto copyOldNode = [&](Node node) {
        // The old range must be read before edgeFirst is overwritten with its place in the new
        // store.
        auto oldEdges = old.edgesOf(node);
        node.edgeFirst = static_cast<uint32_t>(built.edges.size());
        built.edges.insert(built.edges.end(), oldEdges.begin(), oldEdges.end());
        return node;
    };
    while (at < staged.size()) {
        int32_t anchor = staged[at].anchor;
        while (oldAt < old.nodes.size() && old.nodes[oldAt].key < anchor) built.nodes.push_back(copyOldNode(old.nodes[oldAt++]));
        Node node;
        if (oldAt < old.nodes.size() && old.nodes[oldAt].key == anchor) {
            // The old edges are now last in the store, so the staged ones appended below extend
            // the same range and follow them.
            node = copyOldNode(old.nodes[oldAt++]);
        } else {
            const StagedEdge& first = staged[at];
            node.key = anchor;
            node.anchor = anchor;
            // Seeded from the first region, because the default zeros would distort the minima and
            // maxima in widen.
            node.left = node.begin = first.start;
            node.right = node.end = regionEnd(first.start, first.edge.fromLength);
            node.edgeFirst = static_cast<uint32_t>(built.edges.size());
        }
        for (; at < staged.size() && staged[at].anchor == anchor; ++at) {
            const StagedEdge& s = staged[at];
            built.edges.push_back(s.edge);
            widen(node, s.start, regionEnd(s.start, s.edge.fromLength));
            // Raised separately from edgeSize, since the two may already differ in an existing
            // node.
            ++node.edgeCount;
            ++node.edgeSize;
        }
        built.nodes.push_back(node);
    }
    while (oldAt < old.nodes.size()) built.nodes.push_back(copyOldNode(old.nodes[oldAt++]));
    // Replaces the old map only now, as its nodes and edges were read until here; pointers into it
    // end with this.
    toplevel.nodes = std::move(built);
}

}  // namespace trelvik
