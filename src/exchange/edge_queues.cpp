#include "exchange/edge_queues.h"

#include "settings/run_context.h"

namespace trelvik {

bool sameStrand(int32_t a, int32_t b) { return (a < 0 && b < 0) || (a > 0 && b > 0); }

std::vector<OwnedToplevel> ownedToplevels() {
    std::vector<OwnedToplevel> owned;
    for (size_t s = 0; s < context.speciesTable.size(); ++s)
        for (size_t t = 0; t < context.speciesTable[s].toplevels.size(); ++t) {
            Toplevel& toplevel = context.speciesTable[s].toplevels[t];
            if (toplevel.owner == context.processRank)
                owned.push_back({&toplevel, static_cast<int32_t>(s), static_cast<int32_t>(t)});
        }
    return owned;
}

EdgeQueues::EdgeQueues(int32_t processCount) : queues(static_cast<size_t>(processCount < 1 ? 1 : processCount)) {}

std::vector<QueuedEdge>& EdgeQueues::ownQueue() {
    size_t rank = context.processRank < 0 ? 0 : static_cast<size_t>(context.processRank);
    if (rank >= queues.size()) queues.resize(rank + 1);
    return queues[rank];
}

}  // namespace trelvik
