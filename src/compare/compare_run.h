// The path from genome files to every result in one folder, step by step.
#pragma once

#include "compare/compare_options.h"

namespace trelvik::compare {

// Runs every step that is missing or stale; the exit status (compare_options.h).
int runCompare(const CompareOptions& options);

}  // namespace trelvik::compare
