#pragma once

#include <string>

namespace trelvik {

// Creates the missing directories above a file that is about to be written,
// so a first run into a new folder does not fail for want of it. Errors are
// left to the file's own creation, which reports them.
void ensureParentDirectory(const std::string& fileName);

}  // namespace trelvik
