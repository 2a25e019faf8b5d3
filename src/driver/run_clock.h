#pragma once

#include <cstdint>

namespace trelvik {

// The run's clock in seconds: MPI_Wtime while MPI is in use, otherwise the
// elapsed time at millisecond resolution.
double runClock();

// Whole minutes (truncated) between context.startTime and `now`.
int64_t minutesAt(double now);

// Whole minutes since the start of the run, from a fresh reading.
inline int64_t runMinutes() { return minutesAt(runClock()); }

}  // namespace trelvik
