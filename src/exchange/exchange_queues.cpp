#include <algorithm>
#include <functional>
#include <span>

#include "parallel/ordered_tasks.h"
#include "exchange/edge_queues.h"
#include "exchange/near_toplevel_buckets.h"
#include "exchange/queue_stream.h"
#include "graph/radix_sort.h"
#include "parallel/comm.h"
#include "parallel/heap_tuning.h"

namespace trelvik {

namespace {

// Sends every queue to its process and receives the others' queues.
bool exchangeOverGroup(std::vector<QueueRecords>& queues, const QueueStream::Deliver& deliver,
                       const ProcessGroup& group, int32_t portion) {
    comm::barrier();
    const auto rank = static_cast<size_t>(group.rank);
    std::vector<size_t> sizes(queues.size());
    for (size_t i = 0; i < queues.size(); ++i) sizes[i] = queues[i].size();
    bool ok = true;
    {
        QueueStream stream(group, portion, sizes, deliver);
        for (size_t i = 0; i < queues.size() && ok; ++i) {
            if (i == rank) continue;
            QueueRecords& queue = queues[i];
            for (; !queue.empty() && ok; queue.pop_back()) ok = stream.put(i, queue.back());
        }
        ok = ok && stream.finish();
    }
    if (!ok) return false;
    for (size_t i = 0; i < queues.size(); ++i)
        if (i != rank) QueueRecords().swap(queues[i]);
    return true;
}

// Orders records of one near toplevel by descending near anchor, with
// working space for at most `most` records.
void sortByNearAnchor(QueuedEdge* first, QueuedEdge* last, QueueRecords& scratch, size_t most) {
    radixSortInPieces(first, last, scratch, most, [](const QueuedEdge& r) { return descendingAnchorKey(r.toAnchor); });
}

// Moves the records in place into their near-toplevel buckets; the ends of
// the buckets, or an empty list when a record's toplevel is unknown.
std::vector<size_t> distributeByNearToplevel(QueueRecords& own, const NearToplevelBuckets& buckets) {
    auto bucketOf = [&](const QueuedEdge& r) { return buckets.of(r.toSpecies, r.toToplevel); };
    std::vector<size_t> next(buckets.count() + 1, 0);
    for (const QueuedEdge& r : own) {
        const size_t b = bucketOf(r);
        if (b == buckets.count()) return {};
        ++next[b + 1];
    }
    for (size_t b = 0; b < buckets.count(); ++b) next[b + 1] += next[b];
    std::vector<size_t> end(next.begin() + 1, next.end());
    for (size_t b = 0; b < buckets.count(); ++b) {
        while (next[b] < end[b]) {
            const size_t home = bucketOf(own[next[b]]);
            if (home == b) {
                ++next[b];
            } else {
                std::swap(own[next[b]], own[next[home]++]);
            }
        }
    }
    return end;
}

// Sorts the own queue into queuedEdgeOrder. Records are grouped by their
// near toplevels (the first keys of the order), unless queueing left them so,
// then each toplevel's records are sorted: far fewer comparisons than one sort
// of the whole queue, and each sort works within the cache.
void sortOwnQueue(QueueRecords& own, std::vector<size_t> end, const Graph& graph, unsigned processThreads) {
    auto byOrder = [](const QueuedEdge& a, const QueuedEdge& b) { return queuedEdgeOrder(a, b); };
    const NearToplevelBuckets buckets(graph.species);
    if (end.size() != buckets.count() || end.empty() || end.back() != own.size())
        end = distributeByNearToplevel(own, buckets);
    if (end.empty()) {
        std::sort(own.begin(), own.end(), byOrder);
        return;
    }
    // Buckets are sorted independently, in a few runs of consecutive
    // buckets holding about equal numbers of records.
    auto firstOf = [&](size_t b) { return b == 0 ? size_t{0} : end[b - 1]; };
    const unsigned threads = taskThreads(buckets.count(), processThreads);
    const size_t parts = threads == 1 ? 1 : 4 * size_t{threads};
    const std::vector<size_t> bounds =
        splitByWeight(buckets.count(), parts, [&](size_t b) { return end[b] - firstOf(b); });
    // The threads' working space together stays within a few megabytes:
    // as large as the largest toplevel's records, every thread's raised the
    // run's peak by 40 MB at eight threads. A larger toplevel is first split
    // in place, which costs more than sorting it through the scratch.
    constexpr size_t kScratchBytes = size_t{8} << 20;
    const size_t most = std::max<size_t>(kScratchBytes / sizeof(QueuedEdge) / threads, 4096);
    runTasks(parts, threads, [&](size_t part) {
        size_t largest = 0;
        for (size_t b = bounds[part]; b < bounds[part + 1]; ++b) largest = std::max(largest, end[b] - firstOf(b));
        QueueRecords scratch(std::min(largest, most));
        for (size_t b = bounds[part]; b < bounds[part + 1]; ++b) {
            QueuedEdge* const first = own.data() + firstOf(b);
            QueuedEdge* const last = own.data() + end[b];
            sortByNearAnchor(first, last, scratch, most);
            // Records of one near anchor are few; the full order settles them.
            for (QueuedEdge* run = first; run != last;) {
                QueuedEdge* runEnd = run + 1;
                while (runEnd != last && runEnd->toAnchor == run->toAnchor) ++runEnd;
                if (runEnd - run > 1) std::sort(run, runEnd, byOrder);
                run = runEnd;
            }
        }
        releaseTail(scratch.data(), 0, scratch.capacity() * sizeof(QueuedEdge));
    });
}

}  // namespace

bool EdgeQueues::exchange(const Graph& graph, const Settings& settings, const ProcessGroup& group) {
    if (group.several() && queues.size() < static_cast<size_t>(group.count))
        queues.resize(static_cast<size_t>(group.count));
    QueueRecords& own = ownQueue();
    if (group.several() && !delivered) {
        const bool room = !ownBucketRoom.empty() && ownBucketRoom.size() == ownBucketEnds.size() &&
                          ownBucketEnds.back() == own.size();
        // Without room (a queue not laid out by queueing) the records are
        // appended and sorted the general way. Neither way passes any other
        // message, so processes may take different ways.
        bool delivered = false;
        if (room) {
            RoomFiller filler(own, ownBucketEnds, ownBucketRoom, graph);
            delivered = exchangeOverGroup(queues, std::ref(filler), group, settings.portion);
            filler.settle();
        } else {
            const auto append = [&](std::span<const int32_t> portion) {
                for (size_t k = 0; k < portion.size(); k += kRecordInts) own.push_back(unpackRecord(&portion[k]));
            };
            delivered = exchangeOverGroup(queues, append, group, settings.portion);
        }
        if (!room) ownBucketEnds.clear();
        ownBucketRoom.clear();
        if (!delivered) return false;
    }
    sortOwnQueue(own, std::move(ownBucketEnds), graph, group.threads);
    ownBucketEnds.clear();
    return true;
}

}  // namespace trelvik
