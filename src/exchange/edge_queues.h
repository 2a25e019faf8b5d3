#pragma once

#include <cstdint>
#include <vector>

#include "graph/debug_trace.h"
#include "graph/graph.h"
#include "parallel/heap_tuning.h"
#include "parallel/process_group.h"
#include "settings/settings.h"

namespace trelvik {

// An edge described from its target's side; field order is the wire order.
// No defaults: the queues are sized before their records are written, and
// should not be zeroed first.
struct QueuedEdge {
    int32_t toSpecies;
    int32_t toToplevel;
    int32_t toAnchor;
    int32_t fromSpecies;
    int32_t fromToplevel;
    int32_t fromAnchor;
    int16_t toLength;
    int16_t toOffset;
    int16_t fromLength;
    int16_t fromOffset;
};
using QueueRecords = std::vector<QueuedEdge, UninitializedAllocator<QueuedEdge>>;

namespace order_keys {
// Signed fields packed into unsigned words that compare in the same order,
// so that the sorts, which run over every edge, compare a few words per pair.
inline uint64_t pair32(int32_t high, int32_t low) {
    return (uint64_t{static_cast<uint32_t>(high) ^ 0x80000000u} << 32) | (static_cast<uint32_t>(low) ^ 0x80000000u);
}
inline uint32_t pair16(int16_t high, int16_t low) {
    return (uint32_t{static_cast<uint16_t>(high) ^ 0x8000u} << 16) | (static_cast<uint16_t>(low) ^ 0x8000u);
}
inline uint64_t anchorOffsetLength(int32_t anchor, int16_t offset, int16_t length) {
    return (uint64_t{static_cast<uint32_t>(anchor) ^ 0x80000000u} << 32) | pair16(offset, length);
}
}  // namespace order_keys

// Order of a node's edges after aggregation: ascending by toSpecies,
// toToplevel, toAnchor, toOffset, toLength, fromOffset, fromLength.
inline bool edgeOrder(const Edge& a, const Edge& b) {
    using namespace order_keys;
    const uint64_t a1 = pair32(a.toSpecies, a.toToplevel), b1 = pair32(b.toSpecies, b.toToplevel);
    if (a1 != b1) return a1 < b1;
    const uint64_t a2 = anchorOffsetLength(a.toAnchor, a.toOffset, a.toLength);
    const uint64_t b2 = anchorOffsetLength(b.toAnchor, b.toOffset, b.toLength);
    if (a2 != b2) return a2 < b2;
    return pair16(a.fromOffset, a.fromLength) < pair16(b.fromOffset, b.fromLength);
}

// Order of the own queue: true when a comes before b. Records compare on
// toSpecies, toToplevel, toAnchor, toOffset, toLength, fromSpecies,
// fromToplevel, fromAnchor, fromOffset, fromLength, the greater first, so
// the smallest record ends up last, where relinking looks first.
inline bool queuedEdgeOrder(const QueuedEdge& a, const QueuedEdge& b) {
    using namespace order_keys;
    const uint64_t a1 = pair32(a.toSpecies, a.toToplevel), b1 = pair32(b.toSpecies, b.toToplevel);
    if (a1 != b1) return a1 > b1;
    const uint64_t a2 = anchorOffsetLength(a.toAnchor, a.toOffset, a.toLength);
    const uint64_t b2 = anchorOffsetLength(b.toAnchor, b.toOffset, b.toLength);
    if (a2 != b2) return a2 > b2;
    const uint64_t a3 = pair32(a.fromSpecies, a.fromToplevel), b3 = pair32(b.fromSpecies, b.fromToplevel);
    if (a3 != b3) return a3 > b3;
    return anchorOffsetLength(a.fromAnchor, a.fromOffset, a.fromLength) >
           anchorOffsetLength(b.fromAnchor, b.fromOffset, b.fromLength);
}

// A toplevel this process owns, with its place in the species table.
struct OwnedToplevel {
    Toplevel* toplevel;
    int32_t species;
    int32_t index;
};

// The toplevels process `rank` owns in walk order: by species, then by toplevel.
std::vector<OwnedToplevel> ownedToplevels(Graph& graph, int32_t rank);

// One queue per process of records for the edges whose targets it owns.
class EdgeQueues {
public:
    // The queues of `processCount` processes, held by process `rank`.
    EdgeQueues(int32_t processCount, int32_t rank);

    // Merges neighbouring nodes of the owned toplevels (within
    // settings.common, by strand when settings.distinct), sorts their edges
    // and queues one record per edge for the owner of its target. In a group
    // whose own queue it lays out bucket by bucket, it sends the records of
    // the other processes as it makes them and receives theirs (`delivered`).
    // False after printing a message when a queue message of invalid size
    // arrives.
    bool queueOutbound(Graph& graph, const Settings& settings, const ProcessGroup& group, DebugTrace& trace);
    // Delivers every queue to its process in portions of settings.portion
    // records, unless queueing did; sorts the own queue. False after printing
    // a message when a queue message of invalid size arrives.
    bool exchange(const Graph& graph, const Settings& settings, const ProcessGroup& group);
    // Points every owned edge at the merged node on its far side. False after
    // printing a message when an edge has no record in the own queue.
    bool relinkInbound(Graph& graph, const ProcessGroup& group, DebugTrace& trace);

    QueueRecords& ownQueue();

    int32_t rank;
    std::vector<QueueRecords> queues;
    // Where each near-toplevel bucket of the own queue ends, when queueing
    // laid the own queue out bucket by bucket; empty otherwise.
    std::vector<size_t> ownBucketEnds;
    // In a group: where each bucket's room for received records begins (it
    // ends at the bucket's end); empty when no room was left.
    std::vector<size_t> ownBucketRoom;
    // The queues were exchanged while they were made.
    bool delivered = false;
    // settings.distinct, as queueing was given it.
    bool strandsDistinct = true;
};

}  // namespace trelvik
