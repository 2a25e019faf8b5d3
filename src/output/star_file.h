#pragma once

#include <cstdint>

#include "output/target_index.h"

namespace trelvik {

// Writes the star file of species s from the dump: the number of edges
// written, or -1 after a message. `targets` indexes the nodes of every
// species as rebuilt; the star files of one run can share it.
int64_t writeStarFile(int32_t species, const TargetIndex& targets);
int64_t writeStarFile(int32_t species);

}  // namespace trelvik
