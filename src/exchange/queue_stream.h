#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "exchange/edge_queues.h"
#include "exchange/near_toplevel_buckets.h"
#include "exchange/queue_wire.h"
#include "parallel/comm.h"
#include "parallel/process_group.h"

namespace trelvik {

// Sends queue records to the other processes of a group in portions as they
// are put, and hands on the records the others send. Each destination gets
// its portions in order and then one empty message. A few buffers per
// destination are in flight at once and one is refilled only after its send
// completed; arrived portions are served each time a portion goes out, so two
// processes sending each other full portions never wait on each other.
class QueueStream {
public:
    // Takes one arrived portion: whole records in their wire form.
    using Deliver = std::function<void(std::span<const int32_t>)>;

    // records[p]: how many records will go to process p, to size the buffers.
    QueueStream(const ProcessGroup& group, int32_t portionSetting, const std::vector<size_t>& records,
                Deliver deliver);
    QueueStream(const QueueStream&) = delete;
    QueueStream& operator=(const QueueStream&) = delete;
    // Every started send completes before its buffer goes, unless an
    // arrival failed and the group is about to end.
    ~QueueStream();

    // False once an arrived message of invalid size was reported; the
    // caller then ends the group.
    bool put(size_t destination, const QueuedEdge& record) {
        Destination& to = destinations_[destination];
        packRecord(record, to.slots[to.current].buffer.data() + to.filled * kRecordInts);
        return ++to.filled < to.limit || sendCurrent(destination);
    }
    // Sends what is left and the empty messages, then serves arrivals until
    // every other process has sent its empty message.
    bool finish();

private:
    struct Slot {
        std::vector<int32_t> buffer;
        comm::SendTicket ticket = -1;
    };
    struct Destination {
        std::vector<Slot> slots;
        size_t current = 0;
        size_t filled = 0;
        size_t limit = 1;  // records per portion
    };
    bool sendCurrent(size_t destination);
    bool serve();

    size_t rank_;
    int64_t maxInts_ = 0;
    std::vector<Destination> destinations_;
    std::vector<int32_t> received_;
    size_t unfinishedSenders_ = 0;
    bool failed_ = false;
    Deliver deliver_;
};

// Puts arrived records into the room queueing left after each bucket's own
// records in the own queue. Should they not fill the room exactly, settle()
// closes the records up and drops the bucket layout (`ownEnds` emptied).
class RoomFiller {
public:
    RoomFiller(QueueRecords& own, std::vector<size_t>& ownEnds, const std::vector<size_t>& room,
               const Graph& graph);
    void operator()(std::span<const int32_t> portion);
    void settle();

private:
    QueueRecords& own_;
    std::vector<size_t>& ownEnds_;
    std::vector<size_t> next_;
    std::vector<size_t> places_;  // of the portion's records; SIZE_MAX for a misfit
    QueueRecords misfits_;
    const NearToplevelBuckets buckets_;
};

}  // namespace trelvik
