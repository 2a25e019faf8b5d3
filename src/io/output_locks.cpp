#include "io/output_locks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace trelvik {

std::string outputsLockOf(const std::string& folder) {
    return folder + (folder.ends_with('/') ? "" : "/") + kOutputsLockName;
}

namespace {

// FNV-1a: the same byte for a name in every build, on every machine.
off_t byteOf(const std::string& name) {
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return static_cast<off_t>(hash & ((uint64_t{1} << 62) - 1));
}

std::string folderOf(const std::string& canonical) {
    const size_t slash = canonical.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return canonical.substr(0, slash);
}

bool isFolderHere(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool hasLockFile(const std::string& folder) {
    struct stat info {};
    return ::lstat(outputsLockOf(folder).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string parentOf(const std::string& folder) {
    if (folder == "/") return {};
    return folderOf(folder);
}

}  // namespace

void OutputLocks::choose(std::vector<Wanted> wanted) {
    release();
    wanted_ = std::move(wanted);
    bytes_.clear();
    // The folders whose lock files hold each output's byte: every folder
    // above the output (its own included) that has a lock file, or when none
    // has, the deepest that exists (the run makes the output's own folder
    // only later). Lock files are never removed, so a run that comes later
    // meets every lock file an earlier one took, and no new lock file is
    // made once a folder above has one.
    for (const Wanted& output : wanted_) {
        const off_t at = byteOf(output.canonical);
        std::string deepest;
        bool found = false;
        for (std::string folder = folderOf(output.canonical); !folder.empty(); folder = parentOf(folder)) {
            if (!isFolderHere(folder)) continue;
            if (deepest.empty()) deepest = folder;
            if (!hasLockFile(folder)) continue;
            bytes_.push_back({outputsLockOf(folder), at, &output});
            found = true;
        }
        if (!found && !deepest.empty()) bytes_.push_back({outputsLockOf(deepest), at, &output});
    }
    std::sort(bytes_.begin(), bytes_.end());
}

OutputLocks::Outcome OutputLocks::take() {
    release();
    holder_ = 0;
    shown_.clear();
    lockFile_.clear();
    error_.clear();
    for (const Byte& byte : bytes_) {
        auto open = std::find_if(files_.begin(), files_.end(), [&](const Open& f) { return f.path == byte.lockFile; });
        if (open == files_.end()) {
            // One descriptor per lock file: closing another one of the same
            // file would drop every record lock this process holds on it.
            const int fd = ::open(byte.lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
            struct stat info {};
            const bool usable = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
            if (!usable) {
                const int cause = errno;
                if (fd >= 0) ::close(fd);
                if (byte.output->optional) continue;
                error_ = byte.lockFile + ": " + (fd >= 0 ? "not a regular file" : std::strerror(cause));
                release();
                return Outcome::failed;
            }
            files_.push_back({byte.lockFile, fd});
            open = files_.end() - 1;
        }
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = byte.at;
        lock.l_len = 1;
        if (::fcntl(open->fd, F_SETLK, &lock) == 0) continue;
        const int cause = errno;
        if (cause == EACCES || cause == EAGAIN) {
            struct flock other = lock;
            if (::fcntl(open->fd, F_GETLK, &other) == 0 && other.l_type != F_UNLCK) holder_ = other.l_pid;
            shown_ = byte.output->shown;
            lockFile_ = byte.lockFile;
            release();
            return Outcome::held;
        }
        error_ = byte.lockFile + ": " + std::strerror(cause);
        release();
        return Outcome::failed;
    }
    return Outcome::taken;
}

void OutputLocks::release() {
    for (const Open& file : files_) ::close(file.fd);
    files_.clear();
}

}  // namespace trelvik
