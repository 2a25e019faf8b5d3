/*
 * Holds an exclusive flock through one open descriptor, fd_, which is -1 while no lock is held.
 * take() lets go of an earlier lock, opens and checks the file, locks it and only then writes the
 * process number, so a run that finds the file locked leaves the holder's number alone.
 */
#include "io/run_lock.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trelvik {

namespace {

// The number the holder wrote; 0 while it has written none.
int64_t readHolder(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    int64_t pid = 0;
    // Parsing stops at the line end, so "4711\n" gives 4711; an empty file leaves 0.
    if (got > 0) std::from_chars(text, text + got, pid);
    return pid;
}

}  // namespace

RunLock::Outcome RunLock::take(const std::string& path) {
    release();
    holder_ = 0;
    error_.clear();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error_ = std::strerror(errno);
        return Outcome::failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error_ = "not a regular file";
        return Outcome::failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept at once, since the calls that follow may change errno.
        const int cause = errno;
        if (cause == EWOULDBLOCK) holder_ = readHolder(fd);
        ::close(fd);
        if (cause == EWOULDBLOCK) return Outcome::held;
        error_ = std::strerror(cause);
        return Outcome::failed;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        error_ = std::strerror(errno);
        ::close(fd);
        return Outcome::failed;
    }
    fd_ = fd;
    return Outcome::taken;
}

void RunLock::release() {
    if (fd_ < 0) return;
    // Emptied while the lock is still held; once the descriptor is closed, another run may lock
    // the file and write its own number.
    [[maybe_unused]] const int emptied = ::ftruncate(fd_, 0);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace trelvik
