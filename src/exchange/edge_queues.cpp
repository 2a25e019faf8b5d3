/*
 * Lists the toplevels a process owns and sets up its per-process record queues, of which there is
 * at least one.
 */
#include "exchange/edge_queues.h"

namespace trelvik {

std::vector<OwnedToplevel> ownedToplevels(Graph& graph, int32_t rank) {
    std::vector<OwnedToplevel> owned;
    for (size_t s = 0; s < graph.species.size(); ++s)
        for (size_t t = 0; t < graph.species[s].toplevels.size(); ++t) {
            Toplevel& toplevel = graph.species[s].toplevels[t];
            if (toplevel.owner == rank) owned.push_back({&toplevel, static_cast<int32_t>(s), static_cast<int32_t>(t)});
        }
    return owned;
}

EdgeQueues::EdgeQueues(int32_t processCount, int32_t rank)
    : rank(rank), queues(static_cast<size_t>(processCount < 1 ? 1 : processCount)) {}

QueueRecords& EdgeQueues::ownQueue() {
    size_t own = rank < 0 ? 0 : static_cast<size_t>(rank);
    // Growing may move every queue, so references taken earlier become invalid; rank 3 with one
    // queue grows to four.
    if (own >= queues.size()) queues.resize(own + 1);
    return queues[own];
}

}  // namespace trelvik
