#include "exchange/broadcast_nodes.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "driver/lifecycle.h"
#include "parallel/comm.h"
#include "settings/run_context.h"

namespace trelvik {

namespace {

constexpr size_t kNodeInts = 5;
// Every broadcast carries a whole buffer, so an oversized portion would only
// cost memory and traffic; the same cap applies on every process.
constexpr int64_t kMaxNodesPerBroadcast = 1 << 20;

[[noreturn]] void failInsert(size_t species, size_t toplevel, int32_t anchor) {
    std::cout << "Cannot insert node: sp=" << species << " tl=" << toplevel << " @" << anchor << '\n';
    std::cout.flush();
    abortRun(24);
}

// The owner sends its nodes in key order, `perBuffer` to a broadcast; a
// buffer that is not full ends with a 0 in the next record's first place.
void sendNodes(Toplevel& toplevel, size_t s, size_t t, int32_t& counter, std::vector<int32_t>& buffer,
               size_t perBuffer) {
    const int root = toplevel.owner;
    const int count = static_cast<int>(buffer.size());
    size_t filled = 0;
    for (Node& node : toplevel.nodes.nodes) {
        // An anchor of 0 would read as the end marker and put the receivers
        // out of step with this process.
        if (node.key == 0) failInsert(s, t, node.key);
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
}

void receiveNodes(Toplevel& toplevel, size_t s, size_t t, int32_t& counter, std::vector<int32_t>& buffer,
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
            if (!toplevel.nodes.insert(record[0], node)) failInsert(s, t, record[0]);
            ++toplevel.nodeCount;
            ++read;
        }
    } while (read == perBuffer);
}

}  // namespace

void broadcastNodes() {
    const bool group = context.mpiEnabled && comm::mpiBuild() && context.processCount > 1;
    const int32_t rank = context.processRank;
    // A portion below 1 could carry nothing; every process uses 1 alike.
    const auto perBuffer = static_cast<size_t>(std::clamp<int64_t>(context.portion, 1, kMaxNodesPerBroadcast));
    std::vector<int32_t> buffer;
    if (group) {
        buffer.assign(perBuffer * kNodeInts, 0);
        comm::barrier();
    }

    for (size_t s = 0; s < context.speciesTable.size(); ++s) {
        Species& species = context.speciesTable[s];
        int32_t counter = 0;
        for (size_t t = 0; t < species.toplevels.size(); ++t) {
            Toplevel& toplevel = species.toplevels[t];
            toplevel.firstNode = counter;
            if (toplevel.owner == rank) {
                if (group) {
                    sendNodes(toplevel, s, t, counter, buffer, perBuffer);
                } else {
                    for (Node& node : toplevel.nodes.nodes) node.anchor = counter++;
                }
            } else if (group) {
                receiveNodes(toplevel, s, t, counter, buffer, perBuffer);
            }
        }
    }
}

}  // namespace trelvik
