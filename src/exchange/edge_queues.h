#pragma once

#include <cstdint>
#include <vector>

#include "graph/graph.h"

namespace trelvik {

// An edge described from its target's side; field order is the wire order.
struct QueuedEdge {
    int32_t toSpecies = 0;
    int32_t toToplevel = 0;
    int32_t toAnchor = 0;
    int32_t fromSpecies = 0;
    int32_t fromToplevel = 0;
    int32_t fromAnchor = 0;
    int16_t toLength = 0;
    int16_t toOffset = 0;
    int16_t fromLength = 0;
    int16_t fromOffset = 0;
};

// Both values negative or both positive; 0 is on no strand.
bool sameStrand(int32_t a, int32_t b);

// Order of a node's edges after aggregation (ascending).
bool edgeOrder(const Edge& a, const Edge& b);

// Order of the own queue: true when a comes before b (descending records).
bool queuedEdgeOrder(const QueuedEdge& a, const QueuedEdge& b);

// One queue per process of records for the edges whose targets it owns.
class EdgeQueues {
public:
    explicit EdgeQueues(int32_t processCount);

    // Merges neighbouring nodes of the owned toplevels, sorts their edges and
    // queues one record per edge for the owner of its target.
    void queueOutbound();
    // Delivers every queue to its process; sorts the own queue.
    void exchange();
    // Points every owned edge at the merged node on its far side.
    void relinkInbound();

    std::vector<QueuedEdge>& ownQueue();

    std::vector<std::vector<QueuedEdge>> queues;
};

}  // namespace trelvik
