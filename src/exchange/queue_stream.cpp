#include "exchange/queue_stream.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iostream>
#include <utility>

namespace trelvik {

QueueStream::QueueStream(const ProcessGroup& group, int32_t portionSetting, const std::vector<size_t>& records,
                         Deliver deliver)
    : rank_(static_cast<size_t>(group.rank)), deliver_(std::move(deliver)) {
    const auto processCount = static_cast<size_t>(group.count);
    // A portion below 1 could carry nothing; the same value is in force on
    // every process, so all of them use 1 alike.
    const int64_t portion = std::max<int64_t>(portionSetting, 1);
    maxInts_ = portion * kRecordInts;
    // A message's integer count must fit an int.
    const auto perMessage = static_cast<size_t>(std::min<int64_t>(portion, INT_MAX / kRecordInts));
    // Up to 16 portions in flight per destination, within about 8 MiB.
    const size_t slots = std::clamp<size_t>((size_t{8} << 20) / (perMessage * kRecordInts * sizeof(int32_t)), 1, 16);
    destinations_.resize(processCount);
    for (size_t p = 0; p < processCount; ++p) {
        if (p == rank_) continue;
        const size_t wanted = p < records.size() ? records[p] : 0;
        // Fewer records than a portion need no larger buffers; should more
        // come than announced, they go in more portions of that size.
        Destination& to = destinations_[p];
        to.limit = std::min(std::max<size_t>(wanted, 1), perMessage);
        to.slots.resize(slots);
        for (Slot& slot : to.slots) slot.buffer.resize(to.limit * kRecordInts);
    }
    received_.resize(kRecordInts);
    unfinishedSenders_ = processCount - 1;
}

QueueStream::~QueueStream() {
    // After a failure the group is ended, not waited for.
    if (failed_) return;
    for (Destination& destination : destinations_)
        for (Slot& slot : destination.slots)
            if (slot.ticket >= 0) comm::sendWait(slot.ticket);
}

bool QueueStream::sendCurrent(size_t destination) {
    Destination& to = destinations_[destination];
    Slot& slot = to.slots[to.current];
    slot.ticket = comm::sendStart(slot.buffer.data(), static_cast<int>(to.filled * kRecordInts),
                                  static_cast<int>(destination), kQueueTag);
    to.filled = 0;
    if (!serve()) return false;
    // The next buffer whose send has completed.
    for (;;) {
        for (size_t k = 1; k <= to.slots.size(); ++k) {
            const size_t at = (to.current + k) % to.slots.size();
            Slot& next = to.slots[at];
            if (next.ticket >= 0 && !comm::sendDone(next.ticket)) continue;
            next.ticket = -1;
            to.current = at;
            return true;
        }
        if (!serve()) return false;
    }
}

bool QueueStream::serve() {
    int source = 0;
    int count = 0;
    while (unfinishedSenders_ > 0 && comm::probe(kQueueTag, source, count)) {
        if (count < 0 || count % kRecordInts != 0 || count > maxInts_) {
            std::cout << "Invalid queue of " << count << " elements received\n";
            std::cout.flush();
            // The other processes wait for this one, which ends the group.
            failed_ = true;
            return false;
        }
        if (received_.size() < static_cast<size_t>(count)) received_.resize(static_cast<size_t>(count));
        comm::receive(received_.data(), count, source, kQueueTag);
        deliver_(std::span<const int32_t>(received_.data(), static_cast<size_t>(count)));
        if (count == 0) --unfinishedSenders_;
    }
    return true;
}

bool QueueStream::finish() {
    for (size_t p = 0; p < destinations_.size(); ++p) {
        if (p == rank_) continue;
        if (destinations_[p].filled > 0 && !sendCurrent(p)) return false;
        // The empty message goes from a free buffer like any portion.
        if (!sendCurrent(p)) return false;
    }
    // The last portions of slower processes are waited for without
    // polling on and on.
    while (unfinishedSenders_ > 0) {
        if (!serve()) return false;
        int source = 0;
        int count = 0;
        if (unfinishedSenders_ > 0) comm::waitProbe(kQueueTag, source, count);
    }
    return true;
}

RoomFiller::RoomFiller(QueueRecords& own, std::vector<size_t>& ownEnds, const std::vector<size_t>& room,
                       const Graph& graph)
    : own_(own), ownEnds_(ownEnds), next_(room), buckets_(graph.species) {}

void RoomFiller::operator()(std::span<const int32_t> portion) {
    // The records land all over the queue: every place is found first, so
    // that each can be fetched a few records before it is written.
    const size_t records = portion.size() / kRecordInts;
    places_.resize(records);
    for (size_t i = 0; i < records; ++i) {
        const int32_t* words = portion.data() + i * kRecordInts;
        const size_t b = buckets_.of(words[0], words[1]);
        places_[i] = b < buckets_.count() && next_[b] < ownEnds_[b] ? next_[b]++ : SIZE_MAX;
    }
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < records; ++i) {
        if (i + kAhead < records && places_[i + kAhead] != SIZE_MAX)
            __builtin_prefetch(own_.data() + places_[i + kAhead], 1);
        const QueuedEdge record = unpackRecord(portion.data() + i * kRecordInts);
        if (places_[i] != SIZE_MAX)
            own_[places_[i]] = record;
        else
            misfits_.push_back(record);
    }
}

void RoomFiller::settle() {
    const size_t count = buckets_.count();
    bool exact = misfits_.empty();
    for (size_t b = 0; exact && b < count; ++b) exact = next_[b] == ownEnds_[b];
    if (exact) return;
    size_t write = 0;
    for (size_t b = 0; b < count; ++b) {
        const size_t first = b == 0 ? 0 : ownEnds_[b - 1];
        for (size_t i = first; i < next_[b]; ++i) own_[write++] = own_[i];
    }
    own_.resize(write);
    own_.insert(own_.end(), misfits_.begin(), misfits_.end());
    ownEnds_.clear();
}

}  // namespace trelvik
