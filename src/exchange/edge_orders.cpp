#include <tuple>

#include "exchange/edge_queues.h"

namespace trelvik {

// toProcess follows from the target toplevel, so it takes no part.
bool edgeOrder(const Edge& a, const Edge& b) {
    return std::tie(a.toSpecies, a.toToplevel, a.toAnchor, a.toOffset, a.toLength, a.fromOffset, a.fromLength) <
           std::tie(b.toSpecies, b.toToplevel, b.toAnchor, b.toOffset, b.toLength, b.fromOffset, b.fromLength);
}

// Descending, so the smallest record ends up last where the relink looks first.
bool queuedEdgeOrder(const QueuedEdge& a, const QueuedEdge& b) {
    return std::tie(b.toSpecies, b.toToplevel, b.toAnchor, b.toOffset, b.toLength, b.fromSpecies, b.fromToplevel,
                    b.fromAnchor, b.fromOffset, b.fromLength) <
           std::tie(a.toSpecies, a.toToplevel, a.toAnchor, a.toOffset, a.toLength, a.fromSpecies, a.fromToplevel,
                    a.fromAnchor, a.fromOffset, a.fromLength);
}

}  // namespace trelvik
