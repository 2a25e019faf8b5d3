#include "exchange/gather_star_edges.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <type_traits>
#include <vector>

#include "parallel/comm.h"
#include "parallel/heap_tuning.h"

namespace trelvik {

namespace {

constexpr int kCountsTag = 7401;
constexpr int kEdgesTag = 7402;
constexpr size_t kEdgeInts = sizeof(Edge) / sizeof(int32_t);
static_assert(sizeof(Edge) % sizeof(int32_t) == 0 && alignof(Edge) == alignof(int32_t) &&
              std::is_trivially_copyable_v<Edge>);

// What one toplevel sends: its nodes' edge counts and its edges, straight
// from its edge store when that holds them in node order, else a copy so.
struct Outgoing {
    NodeMap* map = nullptr;
    std::vector<int32_t> counts;
    std::vector<Edge> packed;
};

void sendToplevel(NodeMap& map, int writer, size_t perMessage, Outgoing& out,
                  std::vector<comm::SendTicket>& tickets) {
    out.map = &map;
    size_t total = 0;
    bool inOrder = true;
    for (const Node& node : map.nodes) {
        out.counts.push_back(static_cast<int32_t>(node.edgeSize));
        inOrder = inOrder && (node.edgeSize == 0 || node.edgeFirst == total);
        total += node.edgeSize;
    }
    inOrder = inOrder && total == map.edges.size();
    if (!inOrder) {
        out.packed.reserve(total);
        for (const Node& node : map.nodes) {
            auto own = map.edgesOf(node);
            out.packed.insert(out.packed.end(), own.begin(), own.end());
        }
    }
    const Edge* edges = inOrder ? map.edges.data() : out.packed.data();
    tickets.push_back(comm::sendStart(out.counts.data(), static_cast<int>(out.counts.size()), writer, kCountsTag));
    for (size_t first = 0; first < total; first += perMessage) {
        const size_t piece = std::min(perMessage, total - first);
        tickets.push_back(comm::sendStart(reinterpret_cast<const int32_t*>(edges + first),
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
    map.edges.reserve(total);
    populatePages(map.edges.data(), total * sizeof(Edge));
    map.edges.resize(total);
    for (size_t first = 0; first < total; first += perMessage) {
        const size_t piece = std::min(perMessage, total - first);
        comm::receive(reinterpret_cast<int32_t*>(map.edges.data() + first), static_cast<int>(piece * kEdgeInts), owner,
                      kEdgesTag);
    }
}

}  // namespace

// Every process starts the sends of all it holds for other writers before
// it receives, so no process waits on another's walk; the messages of one
// sender keep their order, and receivers take them in the same walk order.
// (Waiting toplevel by toplevel made every one a round trip between two
// processes: a second for 9 million edges.)
void gatherStarEdges(Graph& graph, const ProcessGroup& group, size_t edgesPerMessage) {
    // Pieces stay well inside an int count of ints.
    const size_t perMessage = std::clamp<size_t>(edgesPerMessage, 1, size_t{1} << 24);
    const auto writerOf = [&](size_t s) { return static_cast<int>(s % static_cast<size_t>(group.count)); };
    std::deque<Outgoing> outgoing;  // stays in place while its sends run
    std::vector<comm::SendTicket> tickets;
    for (size_t s = 0; s < graph.species.size(); ++s)
        for (Toplevel& toplevel : graph.species[s].toplevels)
            if (toplevel.owner == group.rank && toplevel.owner != writerOf(s) && !toplevel.nodes.nodes.empty())
                sendToplevel(toplevel.nodes, writerOf(s), perMessage, outgoing.emplace_back(), tickets);
    std::vector<int32_t> counts;
    for (size_t s = 0; s < graph.species.size(); ++s) {
        if (writerOf(s) != group.rank) continue;
        for (Toplevel& toplevel : graph.species[s].toplevels)
            if (toplevel.owner != group.rank && !toplevel.nodes.nodes.empty())
                receiveToplevel(toplevel.nodes, toplevel.owner, perMessage, counts);
    }
    for (comm::SendTicket ticket : tickets) comm::sendWait(ticket);
    for (Outgoing& out : outgoing) {
        out.map->edges = {};
        for (Node& node : out.map->nodes) node.edgeFirst = node.edgeSize = 0;
    }
}

}  // namespace trelvik
