// Output file written through one large buffer, for the dump text and the
// binary graph outputs. Written pages leave the page cache a little behind
// the writing: a large output then cycles through a few megabytes of cache
// instead of taking fresh pages for every byte, which cost several times the
// copying itself on a machine that hands its free memory back.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "io/checksum.h"

namespace trelvik {

class BufferedFile {
public:
    // Every `writeBehind` bytes, the newest are sent to the disk and the
    // ones sent before them dropped from the cache; 0 leaves it all cached.
    explicit BufferedFile(size_t writeBehind = kWriteBehind) : writeBehind_(writeBehind) {}
    ~BufferedFile() { close(); }
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    // Creates or truncates `path` for binary writing; false when it cannot.
    bool open(const std::string& path);
    // Creates a new file at `path` for binary writing, never through a link:
    // a file or link standing there is removed first (nothing else is), and
    // the new one is made exclusively. For partial files, whose names any
    // user of the folder could have planted. False when it cannot.
    bool create(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    // Flushes and closes; false when any write or the close failed.
    bool close();
    // False once a write failed.
    bool good() const { return !error_; }
    // The system's reason for the first failure of the last open, create,
    // write or close ("No space left on device").
    std::string failure() const;
    // From the next open on, the bytes written are summed up as they go to
    // the file (see io/checksum.h): bytes() and checksum() then tell them.
    void sumUp();
    uint64_t bytes() const { return written_; }
    uint64_t checksum() const;

    void write(const void* data, size_t size) {
        if (size > kBufferSize - used_) {
            flush();
            if (size >= kBufferSize) {
                writeThrough(data, size);
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, data, size);
        used_ += size;
    }
    void put(std::string_view text) { write(text.data(), text.size()); }
    void put(char c) {
        if (used_ == kBufferSize) flush();
        buffer_[used_++] = c;
    }
    // Room for up to `size` bytes to be written in place, of which commit
    // keeps the given count; nullptr when `size` exceeds the buffer.
    char* reserve(size_t size) {
        if (size > kBufferSize - used_) {
            flush();
            if (size > kBufferSize) return nullptr;
        }
        return buffer_.get() + used_;
    }
    void commit(size_t size) { used_ += size; }
    // Plain decimal, "-" for negatives.
    void number(int64_t value) {
        if (kBufferSize - used_ < 24) flush();
        char* at = buffer_.get() + used_;
        used_ += static_cast<size_t>(std::to_chars(at, at + 24, value).ptr - at);
    }

    static constexpr size_t kBufferSize = size_t{1} << 20;
    static constexpr size_t kWriteBehind = size_t{8} << 20;

private:
    bool openWith(const std::string& path, int flags);
    void flush();
    void writeThrough(const void* data, size_t size);
    void writeBehind();

    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    bool error_ = false;
    int cause_ = 0;
    size_t writeBehind_;
    uint64_t written_ = 0;  // bytes handed to the file
    uint64_t sent_ = 0;     // bytes whose write-out has been started
    uint64_t dropped_ = 0;  // bytes advised out of the cache
    std::unique_ptr<Checksum> sum_;
};

}  // namespace trelvik
