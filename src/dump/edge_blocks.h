// Loading the edge lines of dump node blocks into the rebuilt nodes' edge
// stores: the star files and trelvik-view read a species' edges this one way.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "dump/dump_files.h"
#include "dump/node_blocks.h"
#include "graph/edge_order.h"
#include "graph/graph.h"

namespace trelvik {

// Reads one toplevel block's node and edge lines into the toplevel's edge
// store (node ranges laid out in key order, each sorted into the output edge
// order). Every node line must describe the rebuilt node at its place.
// `hooks` is told of each node: bool more() (false refuses a further node),
// void done(const Node&).
template <typename Hooks>
class EdgeBlockLoader {
public:
    static constexpr bool kReadsEdges = true;

    explicit EdgeBlockLoader(Hooks& hooks) : hooks_(hooks) {}

    bool load(DumpReader& in, const NodeBlockPlace& at, Toplevel& toplevel) {
        // Room for the edges the rebuilt nodes announce, which the rebuild
        // found in the dump; a hint only, bounded against damaged counts.
        constexpr int64_t kMostReserved = int64_t{1} << 22;
        toplevel_ = &toplevel;
        at_ = at;
        NodeMap& map = toplevel.nodes;
        map.edges.clear();
        int64_t announced = 0;
        for (const Node& node : map.nodes) announced += std::max(node.edgeCount, 0);
        map.edges.reserve(static_cast<size_t>(std::min<int64_t>(announced, kMostReserved)));
        filled_ = 0;
        const bool ok = walkNodeBlock(in, at, toplevel, static_cast<int32_t>(map.nodes.size()),
                                      NodeBlockWording::star, *this);
        // Nodes not reached keep empty ranges at the end of the store.
        for (size_t q = filled_; q < map.nodes.size(); ++q) {
            map.nodes[q].edgeFirst = static_cast<uint32_t>(map.edges.size());
            map.nodes[q].edgeSize = 0;
        }
        return ok;
    }

    const Node* expected(int32_t c) const { return &toplevel_->nodes.nodes[static_cast<size_t>(c)]; }
    bool accept(const NodeLine& line, int32_t c) {
        Node& node = toplevel_->nodes.nodes[static_cast<size_t>(c)];
        if (node.anchor != int64_t{toplevel_->firstNode} + c || !nodeLineMatches(line, at_, node) || !hooks_.more())
            return false;
        node.edgeFirst = static_cast<uint32_t>(toplevel_->nodes.edges.size());
        node.edgeSize = 0;
        ++filled_;
        return true;
    }
    bool edge(std::string_view line, int32_t c, int32_t j) {
        Node& node = toplevel_->nodes.nodes[static_cast<size_t>(c)];
        Edge edge;
        int32_t position = 0;
        if (!parseEdgeLine(line, node.key, edge, position) || position != j + 1) return false;
        toplevel_->nodes.edges.push_back(edge);
        ++node.edgeSize;
        return true;
    }
    void nodeDone(int32_t c) {
        Node& node = toplevel_->nodes.nodes[static_cast<size_t>(c)];
        sortEdges(toplevel_->nodes.edgesOf(node));
        hooks_.done(node);
    }

private:
    Hooks& hooks_;
    Toplevel* toplevel_ = nullptr;
    NodeBlockPlace at_;
    size_t filled_ = 0;
};

// The edges of every toplevel of `species` (index s), rebuilt from the same
// dump of `sectionCount` sections, into their toplevels' edge stores. False
// after a message.
bool loadSpeciesEdges(Species& species, int32_t s, const DumpFiles& dump, int32_t sectionCount);

}  // namespace trelvik
