// Outputs are written under a partial name and take their final name only
// once complete, so a failed or interrupted run never leaves a part of a file
// under the name of a complete one.
#pragma once

#include <string>
#include <vector>

namespace trelvik {

inline std::string partialName(const std::string& path) { return path + ".partial"; }

inline std::vector<std::string> partialNames(const std::vector<std::string>& paths) {
    std::vector<std::string> partial;
    partial.reserve(paths.size());
    for (const std::string& path : paths) partial.push_back(partialName(path));
    return partial;
}

// Gives the partial file of `path` its final name; false when it cannot.
bool takeFinalName(const std::string& path);

// A folder stands under `path`, so no file can take that name.
bool isFolder(const std::string& path);

// Files are created inside a CreationGuard, so that an interrupt removing the
// partial files cannot overlap a creation on another thread: a file created
// just after the removal would outlive the run. Once creation has stopped, a
// guard never lets its thread go on (the run is being taken down).
class CreationGuard {
public:
    CreationGuard();
    ~CreationGuard();
    CreationGuard(const CreationGuard&) = delete;
    CreationGuard& operator=(const CreationGuard&) = delete;
};

// For a signal handler (async-signal-safe): no file is created from now on,
// and the call returns once no other thread is creating one, or after a
// second should one hang.
void stopFileCreation();

}  // namespace trelvik
