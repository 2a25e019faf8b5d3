// One run at a time on a set of outputs: an exclusive flock(2) on a lock
// file, which the kernel releases whenever the process ends, however it
// ends, so no lock outlives a crash. The holder's process number stands in
// the file while it runs, for the message of a run that finds it locked.
#pragma once

#include <cstdint>
#include <string>

namespace trelvik {

class RunLock {
public:
    enum class Outcome { taken, held, failed };

    RunLock() = default;
    ~RunLock() { release(); }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock of `path` without waiting, creating the file (never
    // through a link). held: another process has it, its number in holder()
    // (0 when it has not written it yet); failed: the file cannot be used,
    // the reason in error().
    Outcome take(const std::string& path);
    int64_t holder() const { return holder_; }
    const std::string& error() const { return error_; }
    // The open lock file, -1 when none: emptying it is all a signal handler
    // may do (the lock itself goes with the process).
    int descriptor() const { return fd_; }
    // Empties the file and lets the lock go.
    void release();

private:
    int fd_ = -1;
    int64_t holder_ = 0;
    std::string error_;
};

}  // namespace trelvik
