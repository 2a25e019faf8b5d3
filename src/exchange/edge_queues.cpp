#include "exchange/edge_queues.h"
namespace trelvik {
bool sameStrand(int32_t a, int32_t b) { return (a < 0 && b < 0) || (a > 0 && b > 0); }
bool edgeOrder(const Edge&, const Edge&) { return false; }
bool queuedEdgeOrder(const QueuedEdge&, const QueuedEdge&) { return false; }
EdgeQueues::EdgeQueues(int32_t n) : queues(static_cast<size_t>(n)) {}
void EdgeQueues::queueOutbound() {}
void EdgeQueues::exchange() {}
void EdgeQueues::relinkInbound() {}
std::vector<QueuedEdge>& EdgeQueues::ownQueue() { return queues[0]; }
}
