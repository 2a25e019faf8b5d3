#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/exit_codes.h"
#include "parallel/process_group.h"
#include "settings/settings.h"

namespace trelvik {

// Starts the process group (unless settings.mpi is off), or falls back to one
// process, and points the console streams into the log files the settings
// name. Never fails.
ProcessGroup startProcesses(int& argc, char**& argv, const Settings& settings);

// The two halves of startProcesses, for a run that must know it may write
// before it opens its logs.
ProcessGroup joinProcesses(int& argc, char**& argv, const Settings& settings);
void openLogs(const Settings& settings, const ProcessGroup& group);

// The open lock file of the run (-1: none), emptied of the holder's number
// at any end of the run, an interrupt included.
void setRunLockFile(int descriptor);

// Normal end: finalizes MPI, closes the logs, restores the console streams.
// Safe to call more than once.
void finishRun(ProcessGroup& group);

// Abnormal end of the whole group with `code`, for a failure of this process
// alone while the others wait for it; never returns.
[[noreturn]] void abortRun(ExitCode code, ProcessGroup& group);

// For a point every process of the group reaches: when this process or any
// other failed there, the run ends on every process with `code`, the failed
// ones printing their abnormal completion, all leaving the group together
// (two processes aborting at once can take the launcher down with them).
void endIfAnyFailed(bool failedHere, ExitCode code, ProcessGroup& group);

// Files this process is writing under temporary names, removed when the run
// fails or is interrupted; replaces the list given before.
void setTemporaryFiles(std::vector<std::string> paths);

// Between the two, SIGINT and SIGTERM wait: the outputs are taking their
// names. A signal that came meanwhile ends the run at endCommit.
void beginCommit();
void endCommit();

// The stage the run is in, named when it is interrupted.
void enterStage(std::string_view text);

// SIGINT and SIGTERM end the run with a message naming the stage, its
// temporary files removed, and the status of that signal.
void handleInterrupts();

// base + rank (left-padded with "0" to the digits processCount needs) + ext.
std::string splitLogName(const std::string& base, int32_t rank, int32_t processCount, const std::string& ext);

}  // namespace trelvik
