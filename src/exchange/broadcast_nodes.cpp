#include "exchange/broadcast_nodes.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "parallel/comm.h"

namespace trelvik {

namespace {

constexpr size_t kNodeInts = 5;
// The largest portion taken; the same cap applies on every process.
constexpr int64_t kMaxNodesPerBroadcast = 1 << 20;

bool failInsert(size_t species, size_t toplevel, int32_t anchor) {
    std::cout << "Cannot insert node: sp=" << species << " tl=" << toplevel << " @" << anchor << '\n';
    std::cout.flush();
    return false;
}

// Pieces of at most `perBuffer` nodes, each broadcast at its own size, so
// that a large portion costs nothing on toplevels with few nodes.
size_t pieceSize(size_t left, size_t perBuffer) { return std::min(left, perBuffer); }

// The owner tells the node count first, then sends its nodes in key order.
bool sendNodes(Toplevel& toplevel, size_t s, size_t t, int32_t& counter, std::vector<int32_t>& buffer,
               size_t perBuffer) {
    const int root = toplevel.owner;
    const std::vector<Node>& nodes = toplevel.nodes.nodes;
    size_t filled = 0;
    size_t left = nodes.size();
    for (const Node& node : nodes) {
        // Receivers insert by key; an anchor of 0 stands for no node.
        if (node.key == 0) return failInsert(s, t, node.key);
    }
    for (Node& node : toplevel.nodes.nodes) {
        int32_t* record = buffer.data() + filled * kNodeInts;
        record[0] = node.key;
        record[1] = node.left;
        record[2] = node.right;
        record[3] = node.begin;
        record[4] = node.end;
        node.anchor = counter++;
        if (++filled == pieceSize(left, perBuffer)) {
            comm::broadcast(buffer.data(), static_cast<int>(filled * kNodeInts), root);
            left -= filled;
            filled = 0;
        }
    }
    return true;
}

bool receiveNodes(Toplevel& toplevel, size_t s, size_t t, int32_t& counter, std::vector<int32_t>& buffer,
                  size_t perBuffer, size_t count) {
    size_t left = count;
    while (left > 0) {
        const size_t piece = pieceSize(left, perBuffer);
        comm::broadcast(buffer.data(), static_cast<int>(piece * kNodeInts), toplevel.owner);
        for (size_t read = 0; read < piece; ++read) {
            const int32_t* record = buffer.data() + read * kNodeInts;
            Node node;
            node.anchor = counter++;
            node.left = record[1];
            node.right = record[2];
            node.begin = record[3];
            node.end = record[4];
            node.edgeCount = 0;
            // Keys arrive ascending, so on a toplevel this process does not own
            // the insertion appends.
            if (!toplevel.nodes.insert(record[0], node)) return failInsert(s, t, record[0]);
            ++toplevel.nodeCount;
        }
        left -= piece;
    }
    return true;
}

}  // namespace

bool broadcastNodes(Graph& graph, const ProcessGroup& processes, int32_t portion, int64_t maxSpeciesNodes) {
    const bool group = processes.several();
    const int32_t rank = processes.rank;
    // A portion below 1 could carry nothing; every process uses 1 alike.
    const auto perBuffer = static_cast<size_t>(std::clamp<int64_t>(portion, 1, kMaxNodesPerBroadcast));
    std::vector<int32_t> buffer;
    if (group) comm::barrier();

    for (size_t s = 0; s < graph.species.size(); ++s) {
        Species& species = graph.species[s];
        int32_t counter = 0;
        for (size_t t = 0; t < species.toplevels.size(); ++t) {
            Toplevel& toplevel = species.toplevels[t];
            toplevel.firstNode = counter;
            const bool owner = toplevel.owner == rank;
            // Every process learns the count before any node, so all of them
            // size their buffers alike and stop at the same limit.
            int32_t count[2] = {0, 0};
            const size_t held = toplevel.nodes.nodes.size();
            if (owner) {
                count[0] = static_cast<int32_t>(std::min<size_t>(held, INT32_MAX));
                count[1] = held > INT32_MAX ? 1 : 0;
            }
            if (group) comm::broadcast(count, 2, toplevel.owner);
            if (count[1] != 0 || counter + int64_t{count[0]} > maxSpeciesNodes) {
                std::cout << "Species " << species.organismId << " has more than " << maxSpeciesNodes
                          << " nodes (a star file holds at most that many)\n";
                std::cout.flush();
                return false;
            }
            if (group && count[0] > 0) buffer.resize(pieceSize(static_cast<size_t>(count[0]), perBuffer) * kNodeInts);
            if (owner) {
                if (group) {
                    if (!sendNodes(toplevel, s, t, counter, buffer, perBuffer)) return false;
                } else {
                    for (Node& node : toplevel.nodes.nodes) node.anchor = counter++;
                }
            } else if (group) {
                if (!receiveNodes(toplevel, s, t, counter, buffer, perBuffer, static_cast<size_t>(count[0]))) return false;
            }
        }
    }
    return true;
}

}  // namespace trelvik
