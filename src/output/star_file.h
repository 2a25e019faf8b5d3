#pragma once

#include <cstdint>
#include <string>

#include "output/target_index.h"

namespace trelvik {

// The star file of species s: the configured template with the organism ID
// in place of its first "*" (before the template when it has none).
std::string starFilePath(int32_t species);

// Writes the star file of species s from the dump: the number of edges
// written, or -1 after a message. `targets` indexes the nodes of every
// species as rebuilt; the star files of one run can share it. The file goes
// to `writeTo` when given (messages still name the star file).
int64_t writeStarFile(int32_t species, const TargetIndex& targets, const std::string& writeTo = {});
int64_t writeStarFile(int32_t species);

}  // namespace trelvik
