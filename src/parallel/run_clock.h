#pragma once

#include <cstdint>

namespace trelvik {

// The run's clock in seconds: MPI_Wtime while an MPI group runs, otherwise
// the time since the process started, at millisecond resolution.
class RunClock {
public:
    explicit RunClock(bool mpi) : mpi_(mpi), start_(now()) {}

    double now() const;
    double start() const { return start_; }
    // Whole minutes (truncated) between the start and `reading`.
    int64_t minutesAt(double reading) const { return static_cast<int64_t>((reading - start_) / 60.0); }
    // Whole minutes since the start, from a fresh reading.
    int64_t minutes() const { return minutesAt(now()); }

private:
    bool mpi_;
    double start_;
};

}  // namespace trelvik
