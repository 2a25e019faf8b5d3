#include <mpi.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "parallel/comm.h"

namespace trelvik::comm {

namespace {
std::vector<MPI_Request> requests;
// Tickets whose sends have completed. Reusing them keeps the table as small as the largest number
// of sends open at once.
std::vector<int> freeTickets;

// Open MPI's blocking calls poll without pause until they complete, so a
// process waiting for a slower one burns a core: at 8 processes a third of
// the CPU of those that wait most. Waits poll without pause for a short
// while, which covers the group's usual small skews, then sleep between polls.
class Backoff {
public:
    void pause() {
        if (polls_ < kSpinPolls) {
            ++polls_;
            return;
        }
        if (polls_ == kSpinPolls) {
            spinStart_ = std::chrono::steady_clock::now();
            ++polls_;
            return;
        }
        if (std::chrono::steady_clock::now() - spinStart_ < kSpinTime) return;
        const timespec nap{0, kNapNanoseconds};
        ::nanosleep(&nap, nullptr);
    }

private:
    static constexpr int kSpinPolls = 64;
    static constexpr std::chrono::microseconds kSpinTime{200};
    // With the kernel's timer slack a nap lasts about 0.1 ms: the delay a
    // long wait may add, at a few microseconds of CPU per nap.
    static constexpr long kNapNanoseconds = 50'000;
    int polls_ = 0;
    std::chrono::steady_clock::time_point spinStart_;
};

void await(MPI_Request& request) {
    Backoff backoff;
    for (;;) {
        int flag = 0;
        MPI_Test(&request, &flag, MPI_STATUS_IGNORE);
        if (flag) return;
        backoff.pause();
    }
}

template <typename T>
void reduceInPlace(T* values, int count, MPI_Datatype type, MPI_Op op) {
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Request request;
    if (rank == 0) {
        MPI_Ireduce(MPI_IN_PLACE, values, count, type, op, 0, MPI_COMM_WORLD, &request);
    } else {
        MPI_Ireduce(values, nullptr, count, type, op, 0, MPI_COMM_WORLD, &request);
    }
    await(request);
}

// A group whose processes all run on this host needs no network. Left to
// itself Open MPI probes the network layers (UCX, libfabric) and every PCI
// device's configuration in each process as it starts: 0.3 s of wall and
// 0.2 s of CPU per process at 8 processes, two thirds of MPI_Init. The
// launcher's counts tell a one-host group; what the user set stays.
void preferLocalTransport() {
    const char* size = std::getenv("OMPI_COMM_WORLD_SIZE");
    const char* local = std::getenv("OMPI_COMM_WORLD_LOCAL_SIZE");
    if (size == nullptr || local == nullptr || std::string_view(size) != std::string_view(local)) return;
    ::setenv("OMPI_MCA_pml", "ob1", 0);
    ::setenv("HWLOC_COMPONENTS", "-linuxio,-pci", 0);
}
}  // namespace

bool mpiBuild() { return true; }

bool start(int& argc, char**& argv, int32_t& processCount, int32_t& processRank) {
    preferLocalTransport();
    if (MPI_Init(&argc, &argv) != MPI_SUCCESS) return false;
    int size = 1;
    int rank = 0;
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    processCount = size;
    processRank = rank;
    if (!initialized()) return false;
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

void finalize() {
    // Processes reach the end at different times, and MPI_Finalize waits
    // for the others without pause.
    barrier();
    MPI_Finalize();
}
void abortGroup(int code) { MPI_Abort(MPI_COMM_WORLD, code); }
double wallTime() { return MPI_Wtime(); }
void barrier() {
    MPI_Request request;
    MPI_Ibarrier(MPI_COMM_WORLD, &request);
    await(request);
}

void reduceSum(int64_t* values, int count) {
    // MPI_LONG_LONG describes long long, so the two types must have the same size.
    static_assert(sizeof(long long) == sizeof(int64_t));
    reduceInPlace(values, count, MPI_LONG_LONG, MPI_SUM);
}
void reduceSum(int32_t* values, int count) { reduceInPlace(values, count, MPI_INT, MPI_SUM); }
void reduceMin(int32_t* values, int count) { reduceInPlace(values, count, MPI_INT, MPI_MIN); }
void reduceMax(int32_t* values, int count) { reduceInPlace(values, count, MPI_INT, MPI_MAX); }

void broadcast(int32_t* values, int count, int root) {
    MPI_Request request;
    MPI_Ibcast(values, count, MPI_INT, root, MPI_COMM_WORLD, &request);
    await(request);
}

void allGather(const int32_t* values, int count, int32_t* all, const int* counts, const int* displacements) {
    MPI_Request request;
    MPI_Iallgatherv(values, count, MPI_INT, all, counts, displacements, MPI_INT, MPI_COMM_WORLD, &request);
    await(request);
}

void allSum(int64_t* values, int count) {
    MPI_Request request;
    MPI_Iallreduce(MPI_IN_PLACE, values, count, MPI_LONG_LONG, MPI_SUM, MPI_COMM_WORLD, &request);
    await(request);
}

int32_t agreeMax(int32_t value) {
    int32_t agreed = value;
    agreeMax(&agreed, 1);
    return agreed;
}

void agreeMax(int32_t* values, int count) {
    MPI_Request request;
    MPI_Iallreduce(MPI_IN_PLACE, values, count, MPI_INT, MPI_MAX, MPI_COMM_WORLD, &request);
    await(request);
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
    await(requests[ticket]);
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

void waitProbe(int tag, int& source, int& count) {
    Backoff backoff;
    while (!probe(tag, source, count)) backoff.pause();
}

void receive(int32_t* values, int count, int source, int tag) {
    MPI_Request request;
    MPI_Irecv(values, count, MPI_INT, source, tag, MPI_COMM_WORLD, &request);
    await(request);
}

}  // namespace trelvik::comm
