// Before a run writes anything: its plan of outputs checked, and the locks
// of the outputs taken, for the whole group.
#pragma once

#include <vector>

#include "driver/output_plan.h"
#include "io/output_locks.h"
#include "io/run_lock.h"
#include "parallel/process_group.h"
#include "settings/settings.h"

namespace trelvik {

// Process 0 checks the plan of the outputs for the group; a run refused here
// has written nothing, not even its log. Ends the run when refused.
void checkPlan(const Settings& settings, const std::vector<PlannedOutput>& plan, ProcessGroup& group);

// The lock beside the dump, then the lock of every output file, each
// without waiting, then the commit an earlier run left half done. Process 0
// takes them for the group; every process ends when it cannot.
void takeOutputs(const Settings& settings, const std::vector<PlannedOutput>& plan, ProcessGroup& group,
                 RunLock& lock, OutputLocks& outputLocks);

}  // namespace trelvik
