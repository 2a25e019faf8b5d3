#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "input/hit_staging.h"

namespace trelvik {

namespace {

// Anchors as unsigned values in the same order.
uint32_t orderKey(int32_t anchor) { return static_cast<uint32_t>(anchor) ^ 0x80000000u; }

// Stable sort by anchor: least significant digit first over the bits in which
// the anchors of this toplevel differ, so each node's edges keep their order
// and the records are read in sequence afterwards.
void sortByAnchor(std::vector<StagedEdge>& staged, std::vector<StagedEdge>& scratch) {
    size_t n = staged.size();
    if (n < 64) {
        std::stable_sort(staged.begin(), staged.end(),
                         [](const StagedEdge& a, const StagedEdge& b) { return a.anchor < b.anchor; });
        return;
    }
    uint32_t low = UINT32_MAX, high = 0;
    for (const StagedEdge& s : staged) {
        low = std::min(low, orderKey(s.anchor));
        high = std::max(high, orderKey(s.anchor));
    }
    int bits = std::bit_width(high - low);
    if (bits == 0) return;
    constexpr int kMaxDigit = 8;
    int passes = (bits + kMaxDigit - 1) / kMaxDigit;
    int digit = (bits + passes - 1) / passes;
    uint32_t mask = (1u << digit) - 1;
    if (scratch.size() < n) scratch.resize(n);
    std::vector<uint32_t> count(size_t{1} << digit);
    StagedEdge* from = staged.data();
    StagedEdge* to = scratch.data();
    for (int pass = 0; pass < passes; ++pass) {
        int shift = pass * digit;
        std::fill(count.begin(), count.end(), 0);
        for (size_t i = 0; i < n; ++i) ++count[((orderKey(from[i].anchor) - low) >> shift) & mask];
        uint32_t sum = 0;
        for (uint32_t& c : count) sum += std::exchange(c, sum);
        for (size_t i = 0; i < n; ++i) to[count[((orderKey(from[i].anchor) - low) >> shift) & mask]++] = from[i];
        std::swap(from, to);
    }
    if (from != staged.data()) std::copy(from, from + n, staged.data());
}

void widen(Node& node, int32_t start, int32_t end) {
    node.begin = std::max(node.begin, start);
    node.end = std::min(node.end, end);
    node.left = std::min(node.left, start);
    node.right = std::max(node.right, end);
}

}  // namespace

void buildNodeMap(Toplevel& toplevel, int32_t species, int32_t toplevelIndex, ToplevelStaging& staging,
                  std::vector<StagedEdge>& scratch) {
    staging.anchors.release();
    std::vector<StagedEdge> staged = std::move(staging.edges);
    staging.edges = {};
    if (staged.empty()) return;
    sortByAnchor(staged, scratch);

    NodeMap& old = toplevel.nodes;
    size_t nodeTotal = old.nodes.size();
    for (size_t i = 0; i < staged.size(); ++i) {
        int32_t anchor = staged[i].anchor;
        if (i > 0 && staged[i - 1].anchor == anchor) continue;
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
    while (at < staged.size()) {
        int32_t anchor = staged[at].anchor;
        while (oldAt < old.nodes.size() && old.nodes[oldAt].key < anchor) built.nodes.push_back(copyOldNode(old.nodes[oldAt++]));
        Node node;
        if (oldAt < old.nodes.size() && old.nodes[oldAt].key == anchor) {
            node = copyOldNode(old.nodes[oldAt++]);
        } else {
            const StagedEdge& first = staged[at];
            node.key = anchor;
            node.species = species;
            node.toplevel = toplevelIndex;
            node.anchor = anchor;
            node.left = node.begin = first.start;
            node.right = node.end = regionEnd(first.start, first.edge.fromLength);
            node.edgeFirst = static_cast<uint32_t>(built.edges.size());
        }
        for (; at < staged.size() && staged[at].anchor == anchor; ++at) {
            const StagedEdge& s = staged[at];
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
