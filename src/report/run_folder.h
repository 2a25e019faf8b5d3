// The files beside the report, each with a line on what reads it, linked
// from the page by paths relative to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trelvik::report {

struct FolderFile {
    std::string path;  // relative to the report's folder, '/'-separated
    int64_t bytes = 0;
    std::string readBy;
    bool folder = false;  // a folder whose files beyond kListedPerFolder are not listed one by one
    int64_t more = 0;     // files left out of the list in that folder
};

// Files listed per folder; the rest of a larger folder is counted.
inline constexpr size_t kListedPerFolder = 60;
// Folders below the report's looked into, and entries visited at most.
inline constexpr int kDeepest = 3;
inline constexpr size_t kMostVisited = 100000;

// The files under `folder` (the report itself left out) and `extra` files
// of the run that lie elsewhere, sorted by path.
std::vector<FolderFile> folderFiles(const std::string& folder, const std::string& report,
                                    const std::vector<std::string>& extra);

// One line on what reads a file of this name.
std::string readBy(const std::string& path);

}  // namespace trelvik::report
