// Runs the programs beside trelvik-compare, without a shell.
#pragma once

#include <string>
#include <vector>

namespace trelvik::compare {

// The folder of the running program (from /proc/self/exe), where the other
// programs are installed beside it; empty when it cannot be told.
std::string ownFolder();

struct ProgramEnd {
    bool started = false;
    std::string error;  // why it did not start
    int status = 0;     // exit status, or 128 + the signal that ended it
};

// Runs argv (argv[0] a path) in `folder` (empty: this process's), with
// standard input from /dev/null and standard output and error appended to
// the open file `logFd`; waits for its end.
ProgramEnd runProgram(const std::vector<std::string>& argv, const std::string& folder, int logFd);

// From now on SIGINT and SIGTERM are passed on to the running program and
// remembered; the signal received, or 0.
void forwardInterrupts();
int interruptSignal();

}  // namespace trelvik::compare
