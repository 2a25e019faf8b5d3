#include <algorithm>
#include <climits>
#include <iostream>

#include "parallel/ordered_tasks.h"
#include "exchange/edge_queues.h"
#include "exchange/near_toplevel_buckets.h"
#include "exchange/queue_wire.h"
#include "graph/radix_sort.h"
#include "parallel/comm.h"

namespace trelvik {

namespace {

// Sends and receives every queue in portions; each destination gets its
// portions in order and then one empty message. Sends are started without
// waiting for the receiver, a few buffers per destination, and a buffer is
// refilled only after its previous send completed, so two processes sending
// each other full portions never wait on each other while incoming portions
// keep being served; with several portions in flight the copying of one
// overlaps the packing of the next.
template <typename Sink>
bool exchangeOverGroup(std::vector<std::vector<QueuedEdge>>& queues, Sink&& deliver, const ProcessGroup& group,
                       int32_t portionSetting) {
    comm::barrier();

    const auto processCount = static_cast<size_t>(group.count);
    const auto rank = static_cast<size_t>(group.rank);
    // A portion below 1 could carry nothing; the same value is in force on
    // every process, so all of them use 1 alike.
    const int64_t portion = std::max<int64_t>(portionSetting, 1);
    const int64_t maxInts = portion * kRecordInts;
    // A message's integer count must fit an int.
    const size_t perMessage = static_cast<size_t>(std::min<int64_t>(portion, INT_MAX / kRecordInts));
    // Up to 16 portions in flight per destination, within about 8 MiB.
    const size_t slots = std::clamp<size_t>((size_t{8} << 20) / (perMessage * kRecordInts * sizeof(int32_t)), 1, 16);

    struct Slot {
        std::vector<int32_t> buffer;
        comm::SendTicket ticket = -1;
    };
    std::vector<std::vector<Slot>> sendSlots(processCount);
    std::vector<char> pending(processCount, 1);
    pending[rank] = 0;
    for (size_t i = 0; i < processCount; ++i) {
        if (!pending[i]) continue;
        // Queues only shrink from here, so no buffer is resized while in flight.
        size_t records = std::min(queues[i].size(), perMessage);
        sendSlots[i].resize(slots);
        for (Slot& slot : sendSlots[i]) slot.buffer.resize(std::max<size_t>(records, 1) * kRecordInts);
    }
    std::vector<int32_t> receiveBuffer(kRecordInts);

    size_t pendingDestinations = processCount - 1;
    size_t unfinishedSenders = processCount - 1;
    while (pendingDestinations + unfinishedSenders > 0) {
        for (size_t i = 0; i < processCount && pendingDestinations > 0; ++i) {
            for (Slot& slot : sendSlots[i]) {
                if (!pending[i]) break;
                if (slot.ticket >= 0) {
                    if (!comm::sendDone(slot.ticket)) continue;
                    slot.ticket = -1;
                }
                std::vector<QueuedEdge>& queue = queues[i];
                const size_t n = std::min(queue.size(), perMessage);
                int32_t* out = slot.buffer.data();
                for (size_t k = 0; k < n; ++k) {
                    packRecord(queue.back(), out + k * kRecordInts);
                    queue.pop_back();
                }
                if (n == 0) {
                    pending[i] = 0;
                    --pendingDestinations;
                }
                slot.ticket = comm::sendStart(out, static_cast<int>(n * kRecordInts), static_cast<int>(i), kQueueTag);
            }
        }

        int source = 0;
        int count = 0;
        while (unfinishedSenders > 0 && comm::probe(kQueueTag, source, count)) {
            if (count < 0 || count % kRecordInts != 0 || count > maxInts) {
                std::cout << "Invalid queue of " << count << " elements received\n";
                std::cout.flush();
                // The other processes wait for this one, which ends the group.
                return false;
            }
            if (receiveBuffer.size() < static_cast<size_t>(count)) receiveBuffer.resize(static_cast<size_t>(count));
            comm::receive(receiveBuffer.data(), count, source, kQueueTag);
            for (int k = 0; k < count; k += kRecordInts) deliver(unpackRecord(receiveBuffer.data() + k));
            if (count == 0) --unfinishedSenders;
        }
    }
    // Every started send completes before its buffer goes.
    for (auto& destination : sendSlots)
        for (Slot& slot : destination)
            if (slot.ticket >= 0) comm::sendWait(slot.ticket);

    for (size_t i = 0; i < queues.size(); ++i)
        if (i != rank) std::vector<QueuedEdge>().swap(queues[i]);
    return true;
}

// Orders records of one near toplevel by descending near anchor.
void sortByNearAnchor(QueuedEdge* first, QueuedEdge* last, std::vector<QueuedEdge>& scratch) {
    radixSortByKey(first, last, scratch, [](const QueuedEdge& r) { return descendingAnchorKey(r.toAnchor); });
}

// Moves the records in place into their near-toplevel buckets; the ends of
// the buckets, or an empty list when a record's toplevel is unknown.
std::vector<size_t> distributeByNearToplevel(std::vector<QueuedEdge>& own, const NearToplevelBuckets& buckets) {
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

// Exchanges the queues into the room queueing left in each bucket of the own
// queue. Should the records not fill the room exactly, the records are
// closed up and the bucket layout dropped (`ownEnds` emptied).
bool exchangeIntoRoom(std::vector<std::vector<QueuedEdge>>& queues, std::vector<QueuedEdge>& own,
                      std::vector<size_t>& ownEnds, const std::vector<size_t>& room, const Graph& graph,
                      const ProcessGroup& group, int32_t portion) {
    const NearToplevelBuckets buckets(graph.species);
    const size_t count = buckets.count();
    std::vector<size_t> next = room;
    std::vector<QueuedEdge> misfits;
    const bool delivered = exchangeOverGroup(queues, [&](const QueuedEdge& r) {
        const size_t b = buckets.of(r.toSpecies, r.toToplevel);
        if (b < count && next[b] < ownEnds[b]) own[next[b]++] = r;
        else misfits.push_back(r);
    }, group, portion);
    bool exact = misfits.empty();
    for (size_t b = 0; exact && b < count; ++b) exact = next[b] == ownEnds[b];
    if (exact) return delivered;
    size_t write = 0;
    for (size_t b = 0; b < count; ++b) {
        const size_t first = b == 0 ? 0 : ownEnds[b - 1];
        for (size_t i = first; i < next[b]; ++i) own[write++] = own[i];
    }
    own.resize(write);
    own.insert(own.end(), misfits.begin(), misfits.end());
    ownEnds.clear();
    return delivered;
}

// Sorts the own queue into queuedEdgeOrder. Records are grouped by their
// near toplevels (the first keys of the order), unless queueing left them so,
// then each toplevel's records are sorted: far fewer comparisons than one sort
// of the whole queue, and each sort works within the cache.
void sortOwnQueue(std::vector<QueuedEdge>& own, std::vector<size_t> end, const Graph& graph, unsigned processThreads) {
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
    runTasks(parts, threads, [&](size_t part) {
        std::vector<QueuedEdge> scratch;
        for (size_t b = bounds[part]; b < bounds[part + 1]; ++b) {
            QueuedEdge* const first = own.data() + firstOf(b);
            QueuedEdge* const last = own.data() + end[b];
            sortByNearAnchor(first, last, scratch);
            // Records of one near anchor are few; the full order settles them.
            for (QueuedEdge* run = first; run != last;) {
                QueuedEdge* runEnd = run + 1;
                while (runEnd != last && runEnd->toAnchor == run->toAnchor) ++runEnd;
                if (runEnd - run > 1) std::sort(run, runEnd, byOrder);
                run = runEnd;
            }
        }
    });
}

}  // namespace

bool EdgeQueues::exchange(const Graph& graph, const Settings& settings, const ProcessGroup& group) {
    if (group.several() && queues.size() < static_cast<size_t>(group.count))
        queues.resize(static_cast<size_t>(group.count));
    std::vector<QueuedEdge>& own = ownQueue();
    if (group.several()) {
        const bool room = !ownBucketRoom.empty() && ownBucketRoom.size() == ownBucketEnds.size() &&
                          ownBucketEnds.back() == own.size();
        // Without room (a queue not laid out by queueing) the records are
        // appended and sorted the general way. Neither way passes any other
        // message, so processes may take different ways.
        const bool delivered =
            room ? exchangeIntoRoom(queues, own, ownBucketEnds, ownBucketRoom, graph, group, settings.portion)
                 : exchangeOverGroup(queues, [&](const QueuedEdge& r) { own.push_back(r); }, group, settings.portion);
        if (!room) ownBucketEnds.clear();
        ownBucketRoom.clear();
        if (!delivered) return false;
    }
    sortOwnQueue(own, std::move(ownBucketEnds), graph, group.threads);
    ownBucketEnds.clear();
    return true;
}

}  // namespace trelvik
