// Runs the programs beside trelvik-compare, without a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace trelvik::compare {

// The folder of the running program (from /proc/self/exe), where the other
// programs are installed beside it; empty when it cannot be told.
std::string ownFolder();

// The cores this process may run on (its affinity, which taskset and batch
// systems set), at least 1.
unsigned usableCores();

// The most programs running at once.
inline constexpr size_t kMostRunning = 256;

// Starts argv (argv[0] a path) in `folder` (empty: this process's), with
// standard input from /dev/null and standard output and error appended to
// the open file `logFd`. False with `error` set when it cannot start.
bool startProgram(const std::vector<std::string>& argv, const std::string& folder, int logFd, pid_t& pid,
                  std::string& error);

// Waits for one of the programs started to end: its process number, and its
// exit status (128 + the signal that ended it) in `status`.
pid_t waitProgram(int& status);

// From now on SIGINT and SIGTERM are passed on to the programs running and
// remembered; the signal received, or 0.
void forwardInterrupts();
int interruptSignal();

}  // namespace trelvik::compare
