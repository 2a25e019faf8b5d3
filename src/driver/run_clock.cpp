/*
 * Gives the run's time in seconds from one of two clocks; context.startTime must come from the
 * same one, or minutesAt() subtracts unrelated origins.
 */
#include "driver/run_clock.h"

#include <chrono>

#include "parallel/comm.h"
#include "settings/run_context.h"

namespace trelvik {

namespace {
const auto processStart = std::chrono::steady_clock::now();
}

double runClock() {
    if (context.mpiEnabled) return comm::wallTime();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart);
    return static_cast<double>(elapsed.count()) / 1000.0;
}

// 119 seconds after the start give 1.
int64_t minutesAt(double now) { return static_cast<int64_t>((now - context.startTime) / 60.0); }

}  // namespace trelvik
