#include "io/parent_directory.h"

#include <filesystem>
#include <system_error>

namespace trelvik {

void ensureParentDirectory(const std::string& fileName) {
    std::filesystem::path parent = std::filesystem::path(fileName).parent_path();
    if (parent.empty()) return;
    std::error_code error;
    if (std::filesystem::exists(parent, error)) return;
    // Several processes may race here; whoever loses finds it made.
    std::filesystem::create_directories(parent, error);
}

}  // namespace trelvik
