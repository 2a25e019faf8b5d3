// One lock for every output: two runs that would write any one file are
// never both let in, whatever else they write. Lock files named
// ".outputs.lock", in the folders above the outputs, give each output's name
// a byte of its own (at a hash of the name) under a POSIX record lock, so
// that runs writing other files of the same folder go side by side. The locks are taken without
// waiting, in a fixed order, and the kernel drops them when the process
// ends, however it ends. Taking them makes no folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trelvik {

inline constexpr const char* kOutputsLockName = ".outputs.lock";

// The lock file of a folder (an absolute path without a trailing "/").
std::string outputsLockOf(const std::string& folder);

class OutputLocks {
public:
    struct Wanted {
        std::string canonical;  // absolute, as canonicalOutputName gives it
        std::string shown;      // as the configuration names it
        // A log: when its folder cannot hold a lock file, the log cannot be
        // opened either and its lines stay on the console.
        bool optional = false;
    };
    enum class Outcome { taken, held, failed };

    OutputLocks() = default;
    ~OutputLocks() { release(); }
    OutputLocks(const OutputLocks&) = delete;
    OutputLocks& operator=(const OutputLocks&) = delete;

    // Chooses the lock files for `wanted` as the folders stand now: before
    // the run makes any of them.
    void choose(std::vector<Wanted> wanted);
    // Takes the locks chosen; on held or failed, none stays taken. held:
    // holder() has the process number of the run holding output shown(),
    // whose lock file is lockFile(); failed: error() says why.
    Outcome take();
    int64_t holder() const { return holder_; }
    const std::string& shown() const { return shown_; }
    const std::string& lockFile() const { return lockFile_; }
    const std::string& error() const { return error_; }
    void release();

private:
    struct Open {
        std::string path;
        int fd = -1;
    };
    struct Byte {
        std::string lockFile;
        long long at;
        const Wanted* output;
        bool operator<(const Byte& other) const {
            return lockFile != other.lockFile ? lockFile < other.lockFile : at < other.at;
        }
    };
    std::vector<Wanted> wanted_;
    std::vector<Byte> bytes_;
    std::vector<Open> files_;
    int64_t holder_ = 0;
    std::string shown_;
    std::string lockFile_;
    std::string error_;
};

}  // namespace trelvik
