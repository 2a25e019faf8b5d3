#pragma once

#include <cstdint>
#include <string>

#include "driver/exit_codes.h"
#include "parallel/process_group.h"
#include "settings/settings.h"

namespace trelvik {

// Starts the process group (unless settings.mpi is off), or falls back to one
// process, and points the console streams into the log files the settings
// name. Never fails.
ProcessGroup startProcesses(int& argc, char**& argv, const Settings& settings);

// Normal end: finalizes MPI, closes the logs, restores the console streams.
// Safe to call more than once.
void finishRun(ProcessGroup& group);

// Abnormal end of the whole group with `code`; never returns.
[[noreturn]] void abortRun(ExitCode code, ProcessGroup& group);

// base + rank (left-padded with "0" to the digits processCount needs) + ext.
std::string splitLogName(const std::string& base, int32_t rank, int32_t processCount, const std::string& ext);

}  // namespace trelvik
