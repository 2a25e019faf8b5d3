/*
 * Gives the run's seconds from the message-passing layer in an MPI group, otherwise from a
 * monotonic clock that system time changes cannot disturb.
 */
#include "parallel/run_clock.h"

#include <chrono>

#include "parallel/comm.h"

namespace trelvik {

namespace {
const auto processStart = std::chrono::steady_clock::now();
}

double RunClock::now() const {
    if (mpi_) return comm::wallTime();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart);
    return static_cast<double>(elapsed.count()) / 1000.0;
}

}  // namespace trelvik
