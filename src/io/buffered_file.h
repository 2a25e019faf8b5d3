// Output file written through one large buffer, for the dump text and the
// binary graph outputs.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace trelvik {

class BufferedFile {
public:
    BufferedFile() = default;
    ~BufferedFile() { close(); }
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    // Creates or truncates `path` for binary writing; false when it cannot.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    // Flushes and closes; false when any write or the close failed.
    bool close();
    // False once a write failed.
    bool good() const { return !error_; }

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

private:
    void flush();
    void writeThrough(const void* data, size_t size);

    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    bool error_ = false;
};

}  // namespace trelvik
