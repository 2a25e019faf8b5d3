#pragma once

#include <cstdint>

namespace trelvik {

// Writes the star file of species s from the dump: the number of edges
// written, or -1 after a message.
int64_t writeStarFile(int32_t species);

}  // namespace trelvik
