#include <algorithm>

#include "input/hit_staging.h"

namespace trelvik {

namespace {

// Sort key that orders by signed anchor and, within one anchor, by staging
// order, so a plain sort of 8-byte values keeps each node's edges in order.
uint64_t sortKey(int32_t anchor, uint32_t index) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(anchor) ^ 0x80000000u) << 32) | index;
}

int32_t anchorOf(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key >> 32) ^ 0x80000000u); }

void widen(Node& node, int32_t start, int32_t end) {
    node.begin = std::max(node.begin, start);
    node.end = std::min(node.end, end);
    node.left = std::min(node.left, start);
    node.right = std::max(node.right, end);
}

}  // namespace

void buildNodeMap(Toplevel& toplevel, int32_t species, int32_t toplevelIndex, ToplevelStaging& staging) {
    staging.anchors.release();
    std::vector<StagedEdge> staged = std::move(staging.edges);
    staging.edges = {};
    if (staged.empty()) return;

    std::vector<uint64_t> order(staged.size());
    for (size_t i = 0; i < staged.size(); ++i) order[i] = sortKey(staged[i].anchor, static_cast<uint32_t>(i));
    std::sort(order.begin(), order.end());

    NodeMap& old = toplevel.nodes;
    size_t nodeTotal = old.nodes.size();
    for (size_t i = 0; i < order.size(); ++i) {
        int32_t anchor = anchorOf(order[i]);
        if (i > 0 && anchorOf(order[i - 1]) == anchor) continue;
        if (old.nodes.empty() || old.find(anchor) == nullptr) ++nodeTotal;
    }

    NodeMap built;
    built.nodes.reserve(nodeTotal);
    built.edges.reserve(old.edges.size() + staged.size());
    size_t oldAt = 0;
    size_t at = 0;
    auto copyOldNode = [&](Node node) {
        auto oldEdges = old.edgesOf(node);
        node.edgeFirst = static_cast<uint32_t>(built.edges.size());
        built.edges.insert(built.edges.end(), oldEdges.begin(), oldEdges.end());
        return node;
    };
    while (at < order.size()) {
        int32_t anchor = anchorOf(order[at]);
        while (oldAt < old.nodes.size() && old.nodes[oldAt].key < anchor) built.nodes.push_back(copyOldNode(old.nodes[oldAt++]));
        Node node;
        if (oldAt < old.nodes.size() && old.nodes[oldAt].key == anchor) {
            node = copyOldNode(old.nodes[oldAt++]);
        } else {
            const StagedEdge& first = staged[static_cast<uint32_t>(order[at])];
            node.key = anchor;
            node.species = species;
            node.toplevel = toplevelIndex;
            node.anchor = anchor;
            node.left = node.begin = first.start;
            node.right = node.end = regionEnd(first.start, first.edge.fromLength);
            node.edgeFirst = static_cast<uint32_t>(built.edges.size());
        }
        for (; at < order.size() && anchorOf(order[at]) == anchor; ++at) {
            const StagedEdge& s = staged[static_cast<uint32_t>(order[at])];
            built.edges.push_back(s.edge);
            widen(node, s.start, regionEnd(s.start, s.edge.fromLength));
            ++node.edgeCount;
            ++node.edgeSize;
        }
        built.nodes.push_back(node);
    }
    while (oldAt < old.nodes.size()) built.nodes.push_back(copyOldNode(old.nodes[oldAt++]));
    toplevel.nodes = std::move(built);
}

}  // namespace trelvik
