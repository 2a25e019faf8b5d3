#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "driver/ordered_tasks.h"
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

// One pass over the toplevel: each surviving node absorbs its run of
// neighbours and gets its edges sorted, and the node and edge arrays are
// compacted in place (edges only ever move left, so the flat layout needs no
// second copy).
void mergeNeighbours(Toplevel& toplevel, int64_t common, bool distinct) {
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
        nodes[write++] = a;
    }
    nodes.resize(write);
    edges.resize(edgeEnd);
}

// Owned toplevels split into consecutive parts of about equal edge counts.
std::vector<std::vector<size_t>::const_iterator> splitByEdges(const std::vector<Toplevel*>& owned,
                                                               const std::vector<size_t>& order, size_t parts) {
    size_t total = 0;
    for (size_t i : order) total += owned[i]->nodes.edges.size();
    std::vector<std::vector<size_t>::const_iterator> bounds{order.begin()};
    size_t sum = 0;
    for (auto it = order.begin(); it != order.end(); ++it) {
        sum += owned[*it]->nodes.edges.size();
        if (bounds.size() < parts && sum * parts >= total * bounds.size()) bounds.push_back(it + 1);
    }
    while (bounds.size() <= parts) bounds.push_back(order.end());
    return bounds;
}

}  // namespace

// Merges the nodes of every owned toplevel, then queues one record per edge
// in walk order (species, toplevel, node, edge). Records for this process
// are placed straight into their near-toplevel buckets; when every record
// stays here, consecutive parts of the walk fill their own slots of each
// bucket side by side, in the same layout a single walk would give.
void EdgeQueues::queueOutbound() {
    const int32_t rank = context.processRank;
    const bool tracing = !context.debugProbes.empty();

    std::vector<Toplevel*> owned;
    std::vector<std::pair<int32_t, int32_t>> ids;
    for (size_t s = 0; s < context.speciesTable.size(); ++s)
        for (size_t t = 0; t < context.speciesTable[s].toplevels.size(); ++t) {
            Toplevel& toplevel = context.speciesTable[s].toplevels[t];
            if (toplevel.owner != rank || toplevel.nodes.empty()) continue;
            owned.push_back(&toplevel);
            ids.emplace_back(static_cast<int32_t>(s), static_cast<int32_t>(t));
        }
    // Largest toplevels first, so that no thread is left with a big one at the end.
    std::vector<size_t> bySize(owned.size());
    for (size_t i = 0; i < bySize.size(); ++i) bySize[i] = i;
    std::stable_sort(bySize.begin(), bySize.end(), [&](size_t a, size_t b) {
        return owned[a]->nodes.edges.size() > owned[b]->nodes.edges.size();
    });
    const int64_t common = context.common;
    const bool distinct = context.distinct;
    runTasks(bySize.size(), taskThreads(bySize.size()),
             [&](size_t i) { mergeNeighbours(*owned[bySize[i]], common, distinct); });

    // Merging neither adds nor drops edges, so the queues can be sized up
    // front instead of growing (and copying) through the walk.
    std::vector<QueuedEdge>& own = ownQueue();
    const NearToplevelBuckets buckets(context.speciesTable);
    std::vector<size_t> walk(owned.size());
    for (size_t i = 0; i < walk.size(); ++i) walk[i] = i;
    std::vector<size_t> counts(queues.size(), 0);
    bool unknownBucket = false;
    for (size_t i : walk)
        for (const Edge& edge : owned[i]->nodes.edges) {
            std::vector<QueuedEdge>& queue = queueFor(*this, edge);
            ++counts[static_cast<size_t>(&queue - queues.data())];
            if (&queue == &own && buckets.of(edge.toSpecies, edge.toToplevel) == buckets.count()) unknownBucket = true;
        }
    // A record of a toplevel the run does not have goes the general way.
    const bool bucketed = own.empty() && buckets.count() > 0 && !unknownBucket;
    const size_t ownIndex = static_cast<size_t>(&own - queues.data());
    const bool allOwn = counts[ownIndex] == std::accumulate(counts.begin(), counts.end(), size_t{0});
    const size_t parts = bucketed && allOwn && !tracing ? taskThreads(owned.size()) : 1;
    for (size_t i = 0; i < queues.size(); ++i)
        if (!bucketed || i != ownIndex) queues[i].reserve(queues[i].size() + counts[i]);

    // Each part's first slot in each bucket: buckets in order, parts in walk
    // order within a bucket.
    const auto bounds = splitByEdges(owned, walk, parts);
    std::vector<std::vector<size_t>> next(parts);
    ownBucketEnds.clear();
    if (bucketed) {
        runTasks(parts, static_cast<unsigned>(parts), [&](size_t part) {
            next[part].assign(buckets.count(), 0);
            for (auto it = bounds[part]; it != bounds[part + 1]; ++it)
                for (const Edge& edge : owned[*it]->nodes.edges)
                    if (&queueFor(*this, edge) == &own) ++next[part][buckets.of(edge.toSpecies, edge.toToplevel)];
        });
        size_t at = 0;
        ownBucketEnds.resize(buckets.count());
        for (size_t b = 0; b < buckets.count(); ++b) {
            for (size_t part = 0; part < parts; ++part) at += std::exchange(next[part][b], at);
            ownBucketEnds[b] = at;
        }
        own.resize(at);
    }

    runTasks(parts, static_cast<unsigned>(parts), [&](size_t part) {
        std::vector<size_t>* slots = bucketed ? &next[part] : nullptr;
        for (auto it = bounds[part]; it != bounds[part + 1]; ++it) {
            const Toplevel& toplevel = *owned[*it];
            const auto [speciesIndex, toplevelIndex] = ids[*it];
            for (const Node& a : toplevel.nodes.nodes)
                for (const Edge& edge : toplevel.nodes.edgesOf(a)) {
                    const QueuedEdge record{edge.toSpecies,  edge.toToplevel, edge.toAnchor,  speciesIndex,
                                            toplevelIndex,   a.anchor,        edge.toLength,  edge.toOffset,
                                            edge.fromLength, edge.fromOffset};
                    std::vector<QueuedEdge>& queue = queueFor(*this, edge);
                    if (slots != nullptr && &queue == &own)
                        own[(*slots)[buckets.of(edge.toSpecies, edge.toToplevel)]++] = record;
                    else
                        queue.push_back(record);
                    if (tracing && probeMatches(speciesIndex, toplevelIndex, a.anchor, edge.toSpecies,
                                                edge.toToplevel, edge.toAnchor))
                        writeTraceLine("out_", speciesIndex, toplevelIndex, a.anchor, edge);
                }
        }
    });
}

}  // namespace trelvik
