// Independent per-organism tasks (dump files, rebuilds, star files) run side
// by side on the machine's cores, while everything they print and everything
// decided from their results comes out in organism order, as if they had run
// one after another.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace trelvik {

// Threads for `tasks` such tasks out of the `threads` a process may use.
inline unsigned taskThreads(size_t tasks, unsigned threads) {
    if (tasks < 2 || threads < 2) return 1;
    return tasks < threads ? static_cast<unsigned>(tasks) : threads;
}

// The cores this process may run on, as the scheduler reports them (at least 1).
unsigned availableCores();

// The threads a process may use: `wanted`, or for 0 the cores it may run on,
// and one when processes share the work (they already share the machines).
unsigned processThreads(bool several, unsigned wanted);

// Runs task(i) for i = 0 .. count - 1 on up to `threads` threads. For each i
// in order, on the calling thread: begin(i), then the report lines task i
// printed, then finish(i, ok) with what task i returned. Once a finish
// returns false no further task starts, every running one ends, and the
// call returns false. An exception from a task is rethrown in its place.
bool runOrderedTasks(size_t count, unsigned threads, const std::function<void(size_t)>& begin,
                     const std::function<bool(size_t)>& task, const std::function<bool(size_t, bool)>& finish);

// Runs task(i) for i = 0 .. count - 1 on up to `threads` threads, for work
// that decides nothing from its results; report lines still come out in
// index order.
void runTasks(size_t count, unsigned threads, const std::function<void(size_t)>& task);

// Items 0 .. count - 1 split into `parts` consecutive runs of about equal
// total weight: run k is [bounds[k], bounds[k + 1]), and some may be empty.
std::vector<size_t> splitByWeight(size_t count, size_t parts, const std::function<size_t(size_t)>& weight);

}  // namespace trelvik
