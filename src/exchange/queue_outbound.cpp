#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <optional>
#include <utility>

#include "parallel/heap_tuning.h"
#include "parallel/ordered_tasks.h"
#include "graph/debug_trace.h"
#include "exchange/edge_queues.h"
#include "exchange/near_toplevel_buckets.h"
#include "exchange/queue_stream.h"
#include "parallel/comm.h"

namespace trelvik {

namespace {

int64_t magnitude(int32_t value) { return std::llabs(static_cast<int64_t>(value)); }

// The queue of each bucket's toplevel: its owner's, or this process's own
// for a toplevel the run does not have (bucket count()), where the far
// side's relink reports the missing reciprocal edge. A flat table, since the
// toplevel records of a run with many toplevels are too large to stay in
// cache when every edge looks its owner up there.
std::vector<uint32_t> queueOfBuckets(const NearToplevelBuckets& buckets, const std::vector<Species>& table,
                                     size_t queueCount, size_t ownIndex) {
    std::vector<uint32_t> queueOf(buckets.count() + 1, static_cast<uint32_t>(ownIndex));
    for (size_t sp = 0; sp < table.size(); ++sp) {
        const auto& toplevels = table[sp].toplevels;
        for (size_t tl = 0; tl < toplevels.size(); ++tl) {
            const int32_t owner = toplevels[tl].owner;
            if (owner >= 0 && static_cast<size_t>(owner) < queueCount)
                queueOf[buckets.of(static_cast<int32_t>(sp), static_cast<int32_t>(tl))] = static_cast<uint32_t>(owner);
        }
    }
    return queueOf;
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
            // B's edges start from B.left to B.begin. Counted from A's anchor
            // they may pass 16 bits (long reverse-strand hits, whose runs go
            // towards lower letters), and a wrapped offset would move the
            // region; such a B starts a run of its own.
            if (int64_t{b.left} - magnitude(a.anchor) < INT16_MIN || int64_t{b.begin} - magnitude(a.anchor) > INT16_MAX)
                break;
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

}  // namespace

// Merges the nodes of every owned toplevel, then queues one record per edge
// in walk order (species, toplevel, node, edge). Records for this process
// are placed straight into their near-toplevel buckets; when every record
// stays here, consecutive parts of the walk fill their own slots of each
// bucket side by side, in the same layout a single walk would give.
bool EdgeQueues::queueOutbound(Graph& graph, const Settings& settings, const ProcessGroup& group, DebugTrace& trace) {
    const bool tracing = !trace.probes().empty();
    const std::vector<OwnedToplevel> owned = ownedToplevels(graph, rank);
    auto edgesOf = [&](size_t i) { return owned[i].toplevel->nodes.edges.size(); };

    // Largest toplevels first, so that no thread is left with a big one at the end.
    std::vector<size_t> bySize(owned.size());
    for (size_t i = 0; i < bySize.size(); ++i) bySize[i] = i;
    std::stable_sort(bySize.begin(), bySize.end(), [&](size_t a, size_t b) { return edgesOf(a) > edgesOf(b); });
    const int64_t common = settings.common;
    const bool distinct = settings.distinct;
    strandsDistinct = distinct;
    runTasks(bySize.size(), taskThreads(bySize.size(), group.threads),
             [&](size_t i) { mergeNeighbours(*owned[bySize[i]].toplevel, common, distinct); });
    // Merging leaves a small part of the nodes; the rest goes back before the
    // queues grow. Each thread copies the nodes its own thread built into
    // arrays of their size and gives the pages of the old ones back in one
    // call before freeing them, side by side: the hits reader built toplevel
    // i of the whole table on its thread i % threads, and task k of as many
    // tasks as threads runs on thread k (threads freeing each other's blocks
    // wait for the allocator's locks). Trimming the heap instead walked every
    // arena on one thread for 0.05-0.08 s while the others waited.
    std::vector<size_t> tableFirst(graph.species.size() + 1, 0);
    for (size_t s = 0; s < graph.species.size(); ++s)
        tableFirst[s + 1] = tableFirst[s] + graph.species[s].toplevels.size();
    const unsigned shrinkers = std::max(group.threads, 1u);
    runTasks(shrinkers, shrinkers, [&](size_t part) {
        std::vector<std::vector<Node>> spent;
        TailRelease pages;
        for (const OwnedToplevel& o : owned) {
            if ((tableFirst[static_cast<size_t>(o.species)] + static_cast<size_t>(o.index)) % shrinkers != part)
                continue;
            std::vector<Node>& nodes = o.toplevel->nodes.nodes;
            if (nodes.capacity() == nodes.size()) continue;
            std::vector<Node> exact(nodes.begin(), nodes.end());
            pages.add(nodes.data(), 0, nodes.capacity() * sizeof(Node));
            spent.push_back(std::exchange(nodes, std::move(exact)));
        }
        pages.release();
    });
    // The ends of the old arrays, next to what the reading freed, go back
    // as whole pages once all lie free; the counting below allocates next
    // to nothing, so it goes on meanwhile.
    Aside trimmed(releaseFreedHeap, group.threads > 1);

    // Merging neither adds nor drops edges, so the records are counted first:
    // per queue, to size the queues, and per near toplevel of this process's
    // own records, to give each part of the walk its slots in each bucket.
    QueueRecords& own = ownQueue();
    const size_t ownIndex = static_cast<size_t>(&own - queues.data());
    const NearToplevelBuckets buckets(graph.species);
    const std::vector<uint32_t> queueOf = queueOfBuckets(buckets, graph.species, queues.size(), ownIndex);
    // Trace lines come in walk order, so a traced run walks in one part.
    size_t parts = tracing ? 1 : taskThreads(owned.size(), group.threads);
    std::vector<size_t> bounds = splitByWeight(owned.size(), parts, edgesOf);
    struct Tally {
        std::vector<size_t> queues;
        std::vector<size_t> buckets;
        std::vector<int64_t> sent;  // records for other processes, per bucket; the last: unknown toplevels
        bool unknown = false;  // an own record of a toplevel the run does not have
    };
    const bool several = group.several();
    std::vector<Tally> tallies(parts);
    runTasks(parts, static_cast<unsigned>(parts), [&](size_t part) {
        Tally& tally = tallies[part];
        tally.queues.assign(queues.size(), 0);
        tally.buckets.assign(buckets.count(), 0);
        if (several) tally.sent.assign(buckets.count() + 1, 0);
        for (size_t i = bounds[part]; i < bounds[part + 1]; ++i)
            for (const Edge& edge : owned[i].toplevel->nodes.edges) {
                const size_t bucket = buckets.of(edge.toSpecies, edge.toToplevel);
                const uint32_t queue = queueOf[bucket];
                ++tally.queues[queue];
                if (queue != ownIndex) {
                    if (several) ++tally.sent[bucket];
                    continue;
                }
                if (bucket < buckets.count())
                    ++tally.buckets[bucket];
                else
                    tally.unknown = true;
            }
    });
    std::vector<size_t> counts(queues.size(), 0);
    bool unknown = false;
    for (const Tally& tally : tallies) {
        for (size_t q = 0; q < queues.size(); ++q) counts[q] += tally.queues[q];
        unknown = unknown || tally.unknown;
    }
    // A record of a toplevel the run does not have goes the general way.
    const bool bucketed = own.empty() && buckets.count() > 0 && !unknown;
    // Other queues are filled in walk order, so they need a single part.
    if (parts > 1 && !(bucketed && counts[ownIndex] == std::accumulate(counts.begin(), counts.end(), size_t{0}))) {
        for (size_t part = 1; part < parts; ++part)
            for (size_t b = 0; b < buckets.count(); ++b) tallies[0].buckets[b] += tallies[part].buckets[b];
        parts = 1;
        bounds = {0, owned.size()};
    }
    // In a group, every process learns how many records each of its buckets
    // will receive, and leaves that much room after its own records there,
    // so that the exchange puts each record straight into place.
    // With every own queue laid out, the records of the other processes go
    // to them as they are made instead of waiting in queues of their own;
    // all processes must agree, since they then exchange at another stage.
    std::vector<int64_t> incoming;
    bool streamed = false;
    if (several) {
        incoming.assign(buckets.count() + 2, 0);
        for (const Tally& tally : tallies)
            for (size_t b = 0; b <= buckets.count(); ++b) incoming[b] += tally.sent[b];
        incoming.back() = bucketed ? 0 : 1;
        comm::allSum(incoming.data(), static_cast<int>(incoming.size()));
        streamed = incoming.back() == 0;
        for (size_t sp = 0; sp < graph.species.size(); ++sp) {
            const auto& toplevels = graph.species[sp].toplevels;
            for (size_t tl = 0; tl < toplevels.size(); ++tl)
                if (toplevels[tl].owner != rank)
                    incoming[buckets.of(static_cast<int32_t>(sp), static_cast<int32_t>(tl))] = 0;
        }
    }

    trimmed.wait();
    for (size_t q = 0; q < queues.size(); ++q)
        if (!bucketed || (q != ownIndex && !streamed)) queues[q].reserve(queues[q].size() + counts[q]);

    // Each part's first slot in each bucket: buckets in order, parts in walk
    // order within a bucket, then the room for received records.
    ownBucketEnds.clear();
    ownBucketRoom.clear();
    if (bucketed) {
        size_t at = 0;
        ownBucketEnds.resize(buckets.count());
        if (several) ownBucketRoom.resize(buckets.count());
        for (size_t b = 0; b < buckets.count(); ++b) {
            for (size_t part = 0; part < parts; ++part) at += std::exchange(tallies[part].buckets[b], at);
            if (several) {
                ownBucketRoom[b] = at;
                at += static_cast<size_t>(incoming[b]);
            }
            ownBucketEnds[b] = at;
        }
        own.reserve(at);
        prefaultPages(own.data(), at * sizeof(QueuedEdge), group.threads);
        own.resize(at);
    }

    std::optional<RoomFiller> filler;
    std::optional<QueueStream> stream;
    if (streamed) {
        filler.emplace(own, ownBucketEnds, ownBucketRoom, graph);
        stream.emplace(group, settings.portion, counts, std::ref(*filler));
    }
    const auto fill = [&](size_t part) {
        std::vector<size_t>& slots = tallies[part].buckets;
        for (size_t i = bounds[part]; i < bounds[part + 1]; ++i) {
            const Toplevel& toplevel = *owned[i].toplevel;
            const int32_t speciesIndex = owned[i].species;
            const int32_t toplevelIndex = owned[i].index;
            for (const Node& a : toplevel.nodes.nodes)
                for (const Edge& edge : toplevel.nodes.edgesOf(a)) {
                    const QueuedEdge record{edge.toSpecies,  edge.toToplevel, edge.toAnchor,  speciesIndex,
                                            toplevelIndex,   a.anchor,        edge.toLength,  edge.toOffset,
                                            edge.fromLength, edge.fromOffset};
                    const size_t bucket = buckets.of(edge.toSpecies, edge.toToplevel);
                    const uint32_t queue = queueOf[bucket];
                    if (bucketed && queue == ownIndex)
                        own[slots[bucket]++] = record;
                    else if (streamed) {
                        if (!stream->put(queue, record)) return false;
                    } else
                        queues[queue].push_back(record);
                    if (tracing && trace.probeMatches(speciesIndex, toplevelIndex, a.anchor, edge.toSpecies,
                                                      edge.toToplevel, edge.toAnchor))
                        trace.writeEdgeLine("out_", speciesIndex, toplevelIndex, a.anchor, edge);
                }
        }
        return true;
    };
    // Messages are passed from this thread only: records for other
    // processes make a single part, and parts in threads send nothing.
    if (parts == 1) {
        if (!fill(0)) return false;
    } else {
        runTasks(parts, static_cast<unsigned>(parts), [&](size_t part) { fill(part); });
    }
    if (!streamed) return true;
    if (!stream->finish()) return false;
    filler->settle();
    ownBucketRoom.clear();
    delivered = true;
    return true;
}

}  // namespace trelvik
