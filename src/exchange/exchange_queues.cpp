#include <algorithm>
#include <climits>
#include <iostream>

#include "driver/lifecycle.h"
#include "exchange/edge_queues.h"
#include "exchange/queue_wire.h"
#include "parallel/comm.h"
#include "settings/run_context.h"

namespace trelvik {

namespace {

// Sends and receives every queue in portions; each destination gets its
// portions in order and then one empty message. Sends are started without
// waiting for the receiver, one buffer per destination, and a buffer is
// refilled only after its previous send completed, so two processes sending
// each other full portions never wait on each other while incoming portions
// keep being served.
void exchangeOverGroup(std::vector<std::vector<QueuedEdge>>& queues, std::vector<QueuedEdge>& own) {
    comm::barrier();

    const auto processCount = static_cast<size_t>(context.processCount);
    const auto rank = static_cast<size_t>(context.processRank);
    // A portion below 1 could carry nothing; the same value is in force on
    // every process, so all of them use 1 alike.
    const int64_t portion = std::max<int64_t>(context.portion, 1);
    const int64_t maxInts = portion * kRecordInts;
    // A message's integer count must fit an int.
    const size_t perMessage = static_cast<size_t>(std::min<int64_t>(portion, INT_MAX / kRecordInts));

    std::vector<std::vector<int32_t>> sendBuffers(processCount);
    std::vector<comm::SendTicket> tickets(processCount, -1);
    std::vector<char> pending(processCount, 1);
    pending[rank] = 0;
    for (size_t i = 0; i < processCount; ++i) {
        if (!pending[i]) continue;
        // Queues only shrink from here, so the buffer is never resized while in flight.
        size_t records = std::min(queues[i].size(), perMessage);
        sendBuffers[i].resize(std::max<size_t>(records, 1) * kRecordInts);
    }
    std::vector<int32_t> receiveBuffer(kRecordInts);

    size_t pendingDestinations = processCount - 1;
    size_t unfinishedSenders = processCount - 1;
    while (pendingDestinations + unfinishedSenders > 0) {
        for (size_t i = 0; i < processCount && pendingDestinations > 0; ++i) {
            if (!pending[i]) continue;
            if (tickets[i] >= 0) {
                if (!comm::sendDone(tickets[i])) continue;
                tickets[i] = -1;
            }
            std::vector<QueuedEdge>& queue = queues[i];
            const size_t n = std::min(queue.size(), perMessage);
            int32_t* out = sendBuffers[i].data();
            for (size_t k = 0; k < n; ++k) {
                packRecord(queue.back(), out + k * kRecordInts);
                queue.pop_back();
            }
            if (n == 0) {
                pending[i] = 0;
                --pendingDestinations;
            }
            tickets[i] = comm::sendStart(out, static_cast<int>(n * kRecordInts), static_cast<int>(i), kQueueTag);
        }

        int source = 0;
        int count = 0;
        while (unfinishedSenders > 0 && comm::probe(kQueueTag, source, count)) {
            if (count < 0 || count % kRecordInts != 0 || count > maxInts) {
                std::cout << "Invalid queue of " << count << " elements received\n";
                std::cout.flush();
                abortRun(10);
            }
            if (receiveBuffer.size() < static_cast<size_t>(count)) receiveBuffer.resize(static_cast<size_t>(count));
            comm::receive(receiveBuffer.data(), count, source, kQueueTag);
            for (int k = 0; k < count; k += kRecordInts) own.push_back(unpackRecord(receiveBuffer.data() + k));
            if (count == 0) --unfinishedSenders;
        }
    }
    // Every started send completes before its buffer goes.
    for (comm::SendTicket ticket : tickets)
        if (ticket >= 0) comm::sendWait(ticket);

    for (size_t i = 0; i < queues.size(); ++i)
        if (i != rank) std::vector<QueuedEdge>().swap(queues[i]);
}

}  // namespace

void EdgeQueues::exchange() {
    const bool group = context.mpiEnabled && comm::mpiBuild() && context.processCount > 1;
    if (group && queues.size() < static_cast<size_t>(context.processCount))
        queues.resize(static_cast<size_t>(context.processCount));
    std::vector<QueuedEdge>& own = ownQueue();
    if (group) exchangeOverGroup(queues, own);
    std::sort(own.begin(), own.end(), queuedEdgeOrder);
}

}  // namespace trelvik
