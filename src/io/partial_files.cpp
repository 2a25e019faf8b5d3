/*
 * Renames partial files and keeps file creation from overlapping an interrupt, with a counter of
 * creations under way and a stop flag. A guard counts itself before it reads the flag, and
 * stopFileCreation() sets the flag before it reads the counter, so at least one of them sees the
 * other.
 */
#include "io/partial_files.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

namespace trelvik {

bool takeFinalName(const std::string& path) {
    std::error_code error;
    std::filesystem::rename(partialName(path), path, error);
    return !error;
}

namespace {

std::atomic<int> creating{0};
std::atomic<bool> creationStopped{false};
thread_local bool creatingHere = false;

double seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

CreationGuard::CreationGuard() {
    creating.fetch_add(1);
    if (creationStopped.load()) {
        // Taken back first, or the stopping thread would wait for a guard that never goes on.
        // pause() returns after a handled signal, hence the loop.
        creating.fetch_sub(1);
        for (;;) pause();
    }
    creatingHere = true;
}

CreationGuard::~CreationGuard() {
    creatingHere = false;
    creating.fetch_sub(1);
}

void stopFileCreation() {
    creationStopped.store(true);
    // A handler that interrupted a creation on its own thread waits for the others only.
    const int own = creatingHere ? 1 : 0;
    const double until = seconds() + 1.0;
    while (creating.load() > own && seconds() < until) sched_yield();
}

bool isFolder(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

}  // namespace trelvik
