/*
 * Maps the group operations onto MPI calls over MPI_COMM_WORLD. The reductions, the broadcast, the
 * sums and the barrier are collective, so the processes of the group must all make them in the
 * same order. Sends run in the background and are known to callers by a ticket, an index into a
 * table of requests kept here; a ticket is free for reuse once its send is seen to complete.
 */
#include <mpi.h>

#include <vector>

#include "parallel/comm.h"

namespace trelvik::comm {

namespace {
std::vector<MPI_Request> requests;
// Tickets whose sends have completed. Reusing them keeps the table as small as the largest number
// of sends open at once.
std::vector<int> freeTickets;

template <typename T>
void reduceInPlace(T* values, int count, MPI_Datatype type, MPI_Op op) {
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    // MPI accepts MPI_IN_PLACE for this call only at the root; on other ranks the receive buffer
    // is ignored, hence the null.
    if (rank == 0) {
        MPI_Reduce(MPI_IN_PLACE, values, count, type, op, 0, MPI_COMM_WORLD);
    } else {
        MPI_Reduce(values, nullptr, count, type, op, 0, MPI_COMM_WORLD);
    }
}
}  // namespace

bool mpiBuild() { return true; }

bool start(int& argc, char**& argv, int32_t& processCount, int32_t& processRank) {
    if (MPI_Init(&argc, &argv) != MPI_SUCCESS) return false;
    int size = 1;
    int rank = 0;
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    processCount = size;
    processRank = rank;
    if (!initialized()) return false;
    // MPI can't be started again after this, so a single process goes on without it, with count 1
    // and rank 0 already set.
    if (size < 2) {
        MPI_Finalize();
        return false;
    }
    return true;
}

bool initialized() {
    int flag = 0;
    MPI_Initialized(&flag);
    if (!flag) return false;
    // MPI_Initialized stays true after MPI_Finalize, so both flags are needed to tell whether MPI
    // can be used now.
    int finalized = 0;
    MPI_Finalized(&finalized);
    return !finalized;
}

void finalize() { MPI_Finalize(); }
void abortGroup(int code) { MPI_Abort(MPI_COMM_WORLD, code); }
double wallTime() { return MPI_Wtime(); }
void barrier() { MPI_Barrier(MPI_COMM_WORLD); }

void reduceSum(int64_t* values, int count) {
    // MPI_LONG_LONG describes long long, so the two types must have the same size.
    static_assert(sizeof(long long) == sizeof(int64_t));
    reduceInPlace(values, count, MPI_LONG_LONG, MPI_SUM);
}
void reduceSum(int32_t* values, int count) { reduceInPlace(values, count, MPI_INT, MPI_SUM); }
void reduceMin(int32_t* values, int count) { reduceInPlace(values, count, MPI_INT, MPI_MIN); }
void reduceMax(int32_t* values, int count) { reduceInPlace(values, count, MPI_INT, MPI_MAX); }

void broadcast(int32_t* values, int count, int root) {
    MPI_Bcast(values, count, MPI_INT, root, MPI_COMM_WORLD);
}

void allSum(int64_t* values, int count) {
    MPI_Allreduce(MPI_IN_PLACE, values, count, MPI_LONG_LONG, MPI_SUM, MPI_COMM_WORLD);
}

int32_t agreeMax(int32_t value) {
    int32_t agreed = value;
    // Processes giving 0, 2 and 1 all get 2.
    MPI_Allreduce(&value, &agreed, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    return agreed;
}

SendTicket sendStart(const int32_t* values, int count, int destination, int tag) {
    int ticket;
    if (!freeTickets.empty()) {
        // With tickets 0, 1 and 2 handed out and 1 completed, the next send gets 1 again.
        ticket = freeTickets.back();
        freeTickets.pop_back();
    } else {
        ticket = static_cast<int>(requests.size());
        requests.push_back(MPI_REQUEST_NULL);
    }
    MPI_Isend(values, count, MPI_INT, destination, tag, MPI_COMM_WORLD, &requests[ticket]);
    return ticket;
}

bool sendDone(SendTicket ticket) {
    int flag = 0;
    MPI_Test(&requests[ticket], &flag, MPI_STATUS_IGNORE);
    // The ticket is spent once this returns true. Asking again would succeed on the null request
    // and free the ticket twice, so that two later sends would share it.
    if (flag) freeTickets.push_back(ticket);
    return flag != 0;
}

void sendWait(SendTicket ticket) {
    MPI_Wait(&requests[ticket], MPI_STATUS_IGNORE);
    freeTickets.push_back(ticket);
}

bool probe(int tag, int& source, int& count) {
    int flag = 0;
    MPI_Status status;
    // The message stays queued: the caller can size its buffer from count and then call receive
    // with this source and tag. Without a message, source and count keep their values.
    MPI_Iprobe(MPI_ANY_SOURCE, tag, MPI_COMM_WORLD, &flag, &status);
    if (!flag) return false;
    source = status.MPI_SOURCE;
    MPI_Get_elements(&status, MPI_INT, &count);
    return true;
}

void receive(int32_t* values, int count, int source, int tag) {
    // Blocks until the message is there; count must be at least its length.
    MPI_Recv(values, count, MPI_INT, source, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
}

}  // namespace trelvik::comm
