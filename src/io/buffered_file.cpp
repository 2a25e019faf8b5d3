/*
 * Collects output in memory and passes it to a file descriptor in large pieces. Both ways of
 * opening meet in openWith, which closes the previous file and resets the counters. Full buffers
 * and oversized writes then go through writeThrough, which sums, writes and counts the bytes and
 * starts writeBehind when enough have gathered. The first write failure sticks until the next
 * opening, and data after it is discarded.
 */
#include "io/buffered_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/partial_files.h"

namespace trelvik {

bool BufferedFile::open(const std::string& path) { return openWith(path, O_TRUNC); }

bool BufferedFile::create(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
        ::unlink(path.c_str());
    // O_EXCL makes the open fail if something has taken the name since the unlink.
    return openWith(path, O_EXCL | O_NOFOLLOW);
}

bool BufferedFile::openWith(const std::string& path, int flags) {
    close();
    error_ = false;
    cause_ = 0;
    used_ = 0;
    written_ = sent_ = dropped_ = 0;
    {
        const CreationGuard guard;
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
    }
    if (fd_ < 0) {
        cause_ = errno;
        return false;
    }
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    // A fresh sum for the new file, as the old one holds the previous file's bytes.
    if (sum_) sum_ = std::make_unique<Checksum>();
    return true;
}

void BufferedFile::sumUp() {
    if (!sum_) sum_ = std::make_unique<Checksum>();
}

std::string BufferedFile::failure() const { return std::strerror(cause_ != 0 ? cause_ : EIO); }

uint64_t BufferedFile::checksum() const { return sum_ ? sum_->value() : 0; }

void BufferedFile::writeThrough(const void* data, size_t size) {
    if (fd_ < 0 || error_) return;
    // Summed here, a megabyte at a time, while the bytes are still in cache.
    if (sum_) sum_->add(data, size);
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = ::write(fd_, at, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            error_ = true;
            // A write that returns 0 sets no errno, so EIO stands in.
            cause_ = done < 0 ? errno : EIO;
            return;
        }
        at += done;
        size -= static_cast<size_t>(done);
        written_ += static_cast<uint64_t>(done);
    }
    if (writeBehind_ != 0 && written_ - sent_ >= writeBehind_) writeBehind();
}

// Hints only: a file system that does not take them just keeps the pages.
// Pages still being written out stay cached; nothing here waits for a
// write-out to finish.
void BufferedFile::writeBehind() {
    ::sync_file_range(fd_, static_cast<off_t>(sent_), static_cast<off_t>(written_ - sent_), SYNC_FILE_RANGE_WRITE);
    // With steps of 8 MiB, the first call drops nothing; the second drops the first 8 MiB, whose
    // write-out the first call started.
    const uint64_t before = sent_;
    sent_ = written_;
    if (before > dropped_) {
        ::posix_fadvise(fd_, static_cast<off_t>(dropped_), static_cast<off_t>(before - dropped_), POSIX_FADV_DONTNEED);
        dropped_ = before;
    }
}

void BufferedFile::flush() {
    if (used_ > 0) writeThrough(buffer_.get(), used_);
    // Emptied even after a failure, since put() relies on free room after a flush.
    used_ = 0;
}

bool BufferedFile::close() {
    if (fd_ < 0) return !error_;
    flush();
    if (::close(fd_) != 0 && !error_) {
        error_ = true;
        cause_ = errno;
    }
    fd_ = -1;
    return !error_;
}

}  // namespace trelvik
