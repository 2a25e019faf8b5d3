#include "exchange/broadcast_nodes.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "parallel/comm.h"

namespace trelvik {

namespace {

constexpr size_t kNodeInts = 5;
// Every broadcast carries a whole buffer, so an oversized portion would only
// cost memory and traffic; the same cap applies on every process.
constexpr int64_t kMaxNodesPerBroadcast = 1 << 20;

bool failInsert(size_t species, size_t toplevel, int32_t anchor) {
    std::cout << "Cannot insert node: sp=" << species << " tl=" << toplevel << " @" << anchor << '\n';
    std::cout.flush();
    return false;
}

// The owner sends its nodes in key order, `perBuffer` to a broadcast; a
// buffer that is not full ends with a 0 in the next record's first place.
bool sendNodes(Toplevel& toplevel, size_t s, size_t t, int32_t& counter, std::vector<int32_t>& buffer,
               size_t perBuffer) {
    const int root = toplevel.owner;
    const int count = static_cast<int>(buffer.size());
    size_t filled = 0;
    for (Node& node : toplevel.nodes.nodes) {
        // An anchor of 0 would read as the end marker and put the receivers
        // out of step with this process.
        if (node.key == 0) return failInsert(s, t, node.key);
        int32_t* record = buffer.data() + filled * kNodeInts;
        record[0] = node.key;
        record[1] = node.left;
        record[2] = node.right;
        record[3] = node.begin;
        record[4] = node.end;
        node.anchor = counter++;
        if (++filled == perBuffer) {
            comm::broadcast(buffer.data(), count, root);
            filled = 0;
        }
    }
    buffer[filled * kNodeInts] = 0;
    comm::broadcast(buffer.data(), count, root);
    return true;
}

bool receiveNodes(Toplevel& toplevel, size_t s, size_t t, int32_t& counter, std::vector<int32_t>& buffer,
                  size_t perBuffer) {
    const int count = static_cast<int>(buffer.size());
    size_t read = 0;
    do {
        comm::broadcast(buffer.data(), count, toplevel.owner);
        read = 0;
        while (read < perBuffer && buffer[read * kNodeInts] != 0) {
            const int32_t* record = buffer.data() + read * kNodeInts;
            Node node;
            node.species = static_cast<int32_t>(s);
            node.toplevel = static_cast<int32_t>(t);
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
            ++read;
        }
    } while (read == perBuffer);
    return true;
}

}  // namespace

bool broadcastNodes(Graph& graph, const ProcessGroup& processes, int32_t portion) {
    const bool group = processes.several();
    const int32_t rank = processes.rank;
    // A portion below 1 could carry nothing; every process uses 1 alike.
    const auto perBuffer = static_cast<size_t>(std::clamp<int64_t>(portion, 1, kMaxNodesPerBroadcast));
    std::vector<int32_t> buffer;
    if (group) {
        buffer.assign(perBuffer * kNodeInts, 0);
        comm::barrier();
    }

    for (size_t s = 0; s < graph.species.size(); ++s) {
        Species& species = graph.species[s];
        int32_t counter = 0;
        for (size_t t = 0; t < species.toplevels.size(); ++t) {
            Toplevel& toplevel = species.toplevels[t];
            toplevel.firstNode = counter;
            if (toplevel.owner == rank) {
                if (group) {
                    if (!sendNodes(toplevel, s, t, counter, buffer, perBuffer)) return false;
                } else {
                    for (Node& node : toplevel.nodes.nodes) node.anchor = counter++;
                }
            } else if (group) {
                if (!receiveNodes(toplevel, s, t, counter, buffer, perBuffer)) return false;
            }
        }
    }
    return true;
}

}  // namespace trelvik
