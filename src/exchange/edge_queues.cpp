#include "exchange/edge_queues.h"

#include "settings/run_context.h"

namespace trelvik {

bool sameStrand(int32_t a, int32_t b) { return (a < 0 && b < 0) || (a > 0 && b > 0); }

EdgeQueues::EdgeQueues(int32_t processCount) : queues(static_cast<size_t>(processCount < 1 ? 1 : processCount)) {}

std::vector<QueuedEdge>& EdgeQueues::ownQueue() {
    size_t rank = context.processRank < 0 ? 0 : static_cast<size_t>(context.processRank);
    if (rank >= queues.size()) queues.resize(rank + 1);
    return queues[rank];
}

}  // namespace trelvik
