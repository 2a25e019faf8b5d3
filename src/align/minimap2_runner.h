// Starting minimap2 (or any program) without a shell and reading its output.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <vector>

namespace trelvik::align {

// The path of `program`: itself when it holds a '/', else the first
// executable file of that name in the folders of PATH; empty when none.
std::string findProgram(const std::string& program);

// Chaining narrower than the assembly presets': with their long chains and
// gaps a rearranged stretch of a few kilobases falls inside the gap of a
// longer chain and its hits vanish (block ends then met a third to a half
// of simulated breakpoints, against 0.95 to 1 with these); -p keeps a copy
// in the first species that a longer chain would make secondary. Options
// passed through come after them and win.
inline const std::vector<std::string> kChaining{"-r", "500,1k", "-g", "2k", "-p", "0.01"};

// minimap2's arguments for one pair: CIGAR on (-c), the preset, the
// chaining above, threads, the options passed through, then the target file
// and the query file.
std::vector<std::string> minimap2Arguments(const std::string& program, const std::string& preset, int threads,
                                           const std::vector<std::string>& passed, const std::string& target,
                                           const std::string& query);

// A child process whose standard output is a pipe to this process and whose
// standard error goes to a file.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (a path) with argv; false with `error` set.
    bool start(const std::vector<std::string>& argv, const std::string& stderrPath, std::string& error);
    // The read end of the child's standard output.
    int outputFd() const { return outputFd_; }
    // Closes the read end (the child gets SIGPIPE if it still writes).
    void closeOutput();
    // Waits for the child: true when it exited with status 0; otherwise
    // `problem` says how it ended.
    bool wait(std::string& problem);
    // Ends the child (SIGTERM) and waits for it.
    void terminate();
    // Sends SIGTERM to the child unless it has been waited for; safe from
    // another thread while wait() runs.
    void stop();

private:
    // Guards pid_ between the thread that waits and one that stops: the
    // child is reaped under it, so its pid is never reused while held.
    std::mutex mutex_;
    pid_t pid_ = -1;
    int outputFd_ = -1;
};

}  // namespace trelvik::align
