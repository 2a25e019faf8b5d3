#include "driver/output_taking.h"

#include <cstdint>
#include <iostream>
#include <string>

#include "driver/exit_codes.h"
#include "driver/lifecycle.h"
#include "dump/dump_files.h"
#include "io/output_commit.h"
#include "io/parent_directory.h"

namespace trelvik {

namespace {

// The lock of a run's outputs: beside the dump, or beside the HCE counts
// of a run that writes no dump; none for a run that writes neither.
std::string runLockPath(const Settings& settings) {
    if (!settings.dump.empty()) return DumpFiles{settings.dump}.lock();
    if (!settings.hcecount.empty()) return settings.hcecount + ".lock";
    return {};
}

// A run killed among the renames of its commit left their journal: its
// outputs are named now, before anything reads or writes them. False after
// a message when they cannot be.
bool finishCommitLeftHalfDone(const Settings& settings) {
    if (settings.dump.empty()) return true;
    const std::string journal = DumpFiles{settings.dump}.commitJournal();
    size_t named = 0;
    std::string error;
    switch (finishEarlierCommit(journal, named, error)) {
    case EarlierCommit::none:
        return true;
    case EarlierCommit::finished:
        // A journal whose files had all taken their names needs no word.
        if (named == 0) return true;
        std::cout << "Finished the commit of an earlier run, stopped among its renames: " << named
                  << " files took their names (" << journal << ")\n";
        return true;
    case EarlierCommit::failed:
        break;
    }
    std::cout << "Cannot finish the commit of an earlier run, stopped among its renames: " << error << '\n';
    return false;
}

void reportHeld(int64_t holder, const std::string& lock, const std::string& output) {
    std::cout << "Outputs in use by another run: ";
    if (holder > 0)
        std::cout << "process " << holder;
    else
        std::cout << "a process";
    std::cout << " holds the lock " << lock;
    if (!output.empty()) std::cout << " of " << output;
    std::cout << "; this run wrote nothing.\n";
}

}  // namespace

void checkPlan(const Settings& settings, const std::vector<PlannedOutput>& plan, ProcessGroup& group) {
    std::string refusal;
    if (group.root()) refusal = checkOutputPlan(plan, settings);
    if (!refusal.empty()) std::cout << refusal << std::endl;
    endIfAnyFailed(!refusal.empty(), ExitCode::configuration, group);
}

void takeOutputs(const Settings& settings, const std::vector<PlannedOutput>& plan, ProcessGroup& group,
                 RunLock& lock, OutputLocks& outputLocks) {
    const std::string path = runLockPath(settings);
    bool refused = false;
    if (group.root()) {
        std::vector<OutputLocks::Wanted> wanted;
        for (const PlannedOutput& output : plan) {
            if (!lockedOutput(output)) continue;
            wanted.push_back({canonicalOutputName(output.path), output.path, output.kind == OutputKind::log});
        }
        outputLocks.choose(std::move(wanted));
    }
    if (group.root() && !path.empty()) {
        ensureParentDirectory(path);
        switch (lock.take(path)) {
        case RunLock::Outcome::taken:
            setRunLockFile(lock.descriptor());
            break;
        case RunLock::Outcome::held:
            reportHeld(lock.holder(), path, {});
            refused = true;
            break;
        case RunLock::Outcome::failed:
            std::cout << "Cannot lock the outputs with " << path << ": " << lock.error() << '\n';
            refused = true;
            break;
        }
    }
    if (group.root() && !refused) {
        switch (outputLocks.take()) {
        case OutputLocks::Outcome::taken:
            refused = !finishCommitLeftHalfDone(settings);
            break;
        case OutputLocks::Outcome::held:
            reportHeld(outputLocks.holder(), outputLocks.lockFile(), outputLocks.shown());
            refused = true;
            break;
        case OutputLocks::Outcome::failed:
            std::cout << "Cannot lock the outputs with " << outputLocks.error() << '\n';
            refused = true;
            break;
        }
    }
    endIfAnyFailed(refused, ExitCode::outputsLocked, group);
}

}  // namespace trelvik
