// The serial build: no MPI. Start-up always falls back to one process, so
// none of the group operations below is reached; they are harmless no-ops.
#include "parallel/comm.h"

namespace trelvik::comm {

bool mpiBuild() { return false; }
bool start(int&, char**&, int32_t& processCount, int32_t& processRank) {
    processCount = 1;
    processRank = 0;
    return false;
}
bool initialized() { return false; }
void finalize() {}
void abortGroup(int) {}
double wallTime() { return 0.0; }
void barrier() {}
void reduceSum(int64_t*, int) {}
void reduceSum(int32_t*, int) {}
void reduceMin(int32_t*, int) {}
void reduceMax(int32_t*, int) {}
void broadcast(int32_t*, int, int) {}
void allGather(const int32_t*, int, int32_t*, const int*, const int*) {}
void allSum(int64_t*, int) {}
int32_t agreeMax(int32_t value) { return value; }
void agreeMax(int32_t*, int) {}
SendTicket sendStart(const int32_t*, int, int, int) { return 0; }
bool sendDone(SendTicket) { return true; }
void sendWait(SendTicket) {}
bool probe(int, int&, int&) { return false; }
void waitProbe(int, int&, int&) {}
void receive(int32_t*, int, int, int) {}

}  // namespace trelvik::comm
