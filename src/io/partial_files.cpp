#include "io/partial_files.h"

#include <filesystem>
#include <system_error>

namespace trelvik {

bool takeFinalName(const std::string& path) {
    std::error_code error;
    std::filesystem::rename(partialName(path), path, error);
    return !error;
}

bool isFolder(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

}  // namespace trelvik
