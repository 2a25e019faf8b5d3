#include "exchange/gather_star_edges.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "parallel/comm.h"

namespace trelvik {

namespace {

constexpr int kCountsTag = 7401;
constexpr int kEdgesTag = 7402;
constexpr size_t kEdgeInts = sizeof(Edge) / sizeof(int32_t);
static_assert(sizeof(Edge) % sizeof(int32_t) == 0 && alignof(Edge) == alignof(int32_t) &&
              std::is_trivially_copyable_v<Edge>);

void sendToplevel(const NodeMap& map, int writer, size_t perMessage, std::vector<int32_t>& counts,
                  std::vector<Edge>& edges) {
    counts.clear();
    edges.clear();
    for (const Node& node : map.nodes) {
        auto own = map.edgesOf(node);
        counts.push_back(static_cast<int32_t>(own.size()));
        edges.insert(edges.end(), own.begin(), own.end());
    }
    comm::sendWait(comm::sendStart(counts.data(), static_cast<int>(counts.size()), writer, kCountsTag));
    for (size_t first = 0; first < edges.size(); first += perMessage) {
        const size_t piece = std::min(perMessage, edges.size() - first);
        comm::sendWait(comm::sendStart(reinterpret_cast<const int32_t*>(edges.data() + first),
                                       static_cast<int>(piece * kEdgeInts), writer, kEdgesTag));
    }
}

void receiveToplevel(NodeMap& map, int owner, size_t perMessage, std::vector<int32_t>& counts) {
    counts.resize(map.nodes.size());
    comm::receive(counts.data(), static_cast<int>(counts.size()), owner, kCountsTag);
    size_t total = 0;
    for (size_t q = 0; q < map.nodes.size(); ++q) {
        Node& node = map.nodes[q];
        node.edgeCount = counts[q];
        node.edgeFirst = static_cast<uint32_t>(total);
        node.edgeSize = static_cast<uint32_t>(counts[q]);
        total += static_cast<size_t>(counts[q]);
    }
    map.edges.resize(total);
    for (size_t first = 0; first < total; first += perMessage) {
        const size_t piece = std::min(perMessage, total - first);
        comm::receive(reinterpret_cast<int32_t*>(map.edges.data() + first), static_cast<int>(piece * kEdgeInts), owner,
                      kEdgesTag);
    }
}

}  // namespace

// Every process walks the toplevels in the same order and blocks only on the
// toplevel at hand, whose sender and receiver both reach it: no deadlock.
void gatherStarEdges(Graph& graph, const ProcessGroup& group, size_t edgesPerMessage) {
    // Pieces stay well inside an int count of ints.
    const size_t perMessage = std::clamp<size_t>(edgesPerMessage, 1, size_t{1} << 24);
    std::vector<int32_t> counts;
    std::vector<Edge> edges;
    for (size_t s = 0; s < graph.species.size(); ++s) {
        const int writer = static_cast<int>(s % static_cast<size_t>(group.count));
        for (Toplevel& toplevel : graph.species[s].toplevels) {
            NodeMap& map = toplevel.nodes;
            if (toplevel.owner == writer || map.nodes.empty()) continue;
            if (toplevel.owner == group.rank) {
                sendToplevel(map, writer, perMessage, counts, edges);
                map.edges = {};
                for (Node& node : map.nodes) node.edgeFirst = node.edgeSize = 0;
            } else if (writer == group.rank) {
                receiveToplevel(map, toplevel.owner, perMessage, counts);
            }
        }
    }
}

}  // namespace trelvik
