#include <algorithm>
#include <cstdlib>

#include "exchange/debug_trace.h"
#include "exchange/edge_queues.h"
#include "exchange/near_toplevel_buckets.h"
#include "settings/run_context.h"

namespace trelvik {

namespace {

int64_t magnitude(int32_t value) { return std::llabs(static_cast<int64_t>(value)); }

// The queue of the process owning the edge's target. toProcess is that owner
// by construction; should it be out of range, the target toplevel's owner
// decides, and failing that the record stays here, where the far side's
// relink reports the missing reciprocal edge.
std::vector<QueuedEdge>& queueFor(EdgeQueues& queues, const Edge& edge) {
    auto valid = [&](int64_t rank) { return rank >= 0 && static_cast<size_t>(rank) < queues.queues.size(); };
    if (valid(edge.toProcess)) return queues.queues[static_cast<size_t>(edge.toProcess)];
    const auto& table = context.speciesTable;
    if (edge.toSpecies >= 0 && static_cast<size_t>(edge.toSpecies) < table.size()) {
        const auto& toplevels = table[static_cast<size_t>(edge.toSpecies)].toplevels;
        if (edge.toToplevel >= 0 && static_cast<size_t>(edge.toToplevel) < toplevels.size()) {
            int32_t owner = toplevels[static_cast<size_t>(edge.toToplevel)].owner;
            if (valid(owner)) return queues.queues[static_cast<size_t>(owner)];
        }
    }
    return queues.ownQueue();
}

}  // namespace

// One pass over the toplevel: each surviving node absorbs its run of
// neighbours, and the node and edge arrays are compacted in place (edges only
// ever move left, so the flat layout needs no second copy).
void EdgeQueues::queueOutbound() {
    const int32_t rank = context.processRank;
    const int64_t common = context.common;
    const bool distinct = context.distinct;
    const bool tracing = !context.debugProbes.empty();

    // Merging neither adds nor drops edges, so the queues can be sized
    // up front instead of growing (and copying) through the walk. The own
    // queue is also laid out by near toplevel, which spares the exchange
    // stage moving every record once more to sort it.
    std::vector<QueuedEdge>& own = ownQueue();
    const NearToplevelBuckets buckets(context.speciesTable);
    std::vector<size_t> bucketNext(buckets.count() + 1, 0);
    // A record of a toplevel the run does not have goes the general way.
    bool bucketed = own.empty() && buckets.count() > 0;
    std::vector<size_t> counts(queues.size(), 0);
    auto count = [&](const Edge& edge) {
        std::vector<QueuedEdge>& queue = queueFor(*this, edge);
        ++counts[static_cast<size_t>(&queue - queues.data())];
        if (&queue != &own) return;
        const size_t bucket = buckets.of(edge.toSpecies, edge.toToplevel);
        if (bucket < buckets.count())
            ++bucketNext[bucket + 1];
        else
            bucketed = false;
    };
    for (const Species& species : context.speciesTable)
        for (const Toplevel& toplevel : species.toplevels) {
            if (toplevel.owner != rank) continue;
            for (const Node& node : toplevel.nodes.nodes)
                for (const Edge& edge : toplevel.nodes.edgesOf(node)) count(edge);
        }
    for (size_t i = 0; i < queues.size(); ++i)
        if (!bucketed || &queues[i] != &own) queues[i].reserve(queues[i].size() + counts[i]);
    ownBucketEnds.clear();
    if (bucketed) {
        for (size_t b = 0; b < buckets.count(); ++b) bucketNext[b + 1] += bucketNext[b];
        own.resize(bucketNext[buckets.count()]);
        ownBucketEnds.assign(bucketNext.begin() + 1, bucketNext.end());
    }

    for (size_t s = 0; s < context.speciesTable.size(); ++s) {
        Species& species = context.speciesTable[s];
        for (size_t t = 0; t < species.toplevels.size(); ++t) {
            Toplevel& toplevel = species.toplevels[t];
            if (toplevel.owner != rank || toplevel.nodes.empty()) continue;
            const auto speciesIndex = static_cast<int32_t>(s);
            const auto toplevelIndex = static_cast<int32_t>(t);
            std::vector<Node>& nodes = toplevel.nodes.nodes;
            std::vector<Edge>& edges = toplevel.nodes.edges;

            size_t read = 0;
            size_t write = 0;
            size_t edgeEnd = 0;
            while (read < nodes.size()) {
                Node a = nodes[read++];
                const size_t first = edgeEnd;
                if (a.edgeFirst != first)
                    std::copy(edges.begin() + a.edgeFirst, edges.begin() + a.edgeFirst + a.edgeSize,
                              edges.begin() + static_cast<std::ptrdiff_t>(first));
                edgeEnd = first + a.edgeSize;

                while (read < nodes.size()) {
                    const Node& b = nodes[read];
                    if (distinct && a.anchor < 0 && b.anchor > 0) break;
                    // Tested against A's shrunken intersection, not the last node merged.
                    const int32_t end = std::min(a.end, b.end);
                    const int32_t begin = std::max(a.begin, b.begin);
                    if (static_cast<int64_t>(end) - begin < common - 1) break;
                    a.left = std::min(a.left, b.left);
                    a.right = std::max(a.right, b.right);
                    a.begin = begin;
                    a.end = end;
                    a.edgeCount += b.edgeCount;
                    // The moved edge's from-side start stays the same letter.
                    const int64_t shift = magnitude(b.anchor) - magnitude(a.anchor);
                    for (size_t i = b.edgeFirst; i < static_cast<size_t>(b.edgeFirst) + b.edgeSize; ++i) {
                        Edge moved = edges[i];
                        moved.fromOffset = static_cast<int16_t>(moved.fromOffset + shift);
                        edges[edgeEnd++] = moved;
                    }
                    --toplevel.nodeCount;
                    ++read;
                }

                a.edgeFirst = static_cast<uint32_t>(first);
                a.edgeSize = static_cast<uint32_t>(edgeEnd - first);
                auto range = edges.begin() + static_cast<std::ptrdiff_t>(first);
                std::sort(range, range + a.edgeSize, [](const Edge& x, const Edge& y) { return edgeOrder(x, y); });

                for (const Edge& edge : toplevel.nodes.edgesOf(a)) {
                    const QueuedEdge record{edge.toSpecies,   edge.toToplevel, edge.toAnchor,   speciesIndex,
                                            toplevelIndex,    a.anchor,        edge.toLength,   edge.toOffset,
                                            edge.fromLength,  edge.fromOffset};
                    std::vector<QueuedEdge>& queue = queueFor(*this, edge);
                    if (bucketed && &queue == &own)
                        own[bucketNext[buckets.of(edge.toSpecies, edge.toToplevel)]++] = record;
                    else
                        queue.push_back(record);
                    if (tracing && probeMatches(speciesIndex, toplevelIndex, a.anchor, edge.toSpecies,
                                                edge.toToplevel, edge.toAnchor))
                        writeTraceLine("out_", speciesIndex, toplevelIndex, a.anchor, edge);
                }
                nodes[write++] = a;
            }
            nodes.resize(write);
            edges.resize(edgeEnd);
        }
    }
}

}  // namespace trelvik
