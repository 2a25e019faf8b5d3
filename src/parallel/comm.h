// The one layer that talks to MPI. trelvik-mpi links comm_mpi.cpp, trelvik
// links comm_serial.cpp; stage code calls these functions only while a group
// of several processes runs (ProcessGroup), so it reads the same in both
// builds.
#pragma once

#include <cstdint>

namespace trelvik::comm {

// True in the MPI build.
bool mpiBuild();

// MPI_Init and the group's size and rank. Returns false when MPI cannot be
// used (never in the serial build); a group of one is finalized at once and
// also reported as false.
bool start(int& argc, char**& argv, int32_t& processCount, int32_t& processRank);

bool initialized();
void finalize();
// Ends every process of the group with `code`.
void abortGroup(int code);
double wallTime();
void barrier();

// Reductions onto rank 0, in place: rank 0's values become the result,
// the others keep theirs.
void reduceSum(int64_t* values, int count);
void reduceSum(int32_t* values, int count);
void reduceMin(int32_t* values, int count);
void reduceMax(int32_t* values, int count);

void broadcast(int32_t* values, int count, int root);

// Every process's `count` values, one part after another, on every process:
// process p's part lies at displacements[p] and holds counts[p] values.
void allGather(const int32_t* values, int count, int32_t* all, const int* counts, const int* displacements);

// Sums over all processes, in place, on every process.
void allSum(int64_t* values, int count);

// The largest of the values the processes give, on every process.
int32_t agreeMax(int32_t value);
// The same for several values at once, in place, each its own largest.
void agreeMax(int32_t* values, int count);

// Point-to-point traffic of the queue exchange (MPI_INT, MPI_COMM_WORLD).
// A send is started without waiting for the receiver; its buffer must stay
// untouched until sendDone reports true or sendWait returns.
using SendTicket = int;
SendTicket sendStart(const int32_t* values, int count, int destination, int tag);
bool sendDone(SendTicket ticket);
void sendWait(SendTicket ticket);
// Non-blocking probe for a message of `tag` from any source.
bool probe(int tag, int& source, int& count);
// Waits for a message of `tag` from any source.
void waitProbe(int tag, int& source, int& count);
void receive(int32_t* values, int count, int source, int tag);

}  // namespace trelvik::comm
