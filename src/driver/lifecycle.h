#pragma once

#include <cstdint>
#include <string>

namespace trelvik {

// Starts the process group, or falls back to one process, and points the
// console streams into the log files. Never fails.
bool startProcesses(int& argc, char**& argv);

// Normal end: finalizes MPI, closes the logs, restores the console streams.
// Safe to call more than once.
void finishRun();

// Abnormal end of the whole group with `code`; never returns.
[[noreturn]] void abortRun(uint32_t code);

// base + rank (left-padded with "0" to the digits processCount needs) + ext.
std::string splitLogName(const std::string& base, int32_t rank, int32_t processCount, const std::string& ext);

}  // namespace trelvik
