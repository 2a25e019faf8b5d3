#include "dump/dump_reader.h"

#include <cstring>
#include <utility>

namespace trelvik {

namespace {
constexpr size_t kBufferSize = size_t{1} << 20;
}

DumpReader& DumpReader::operator=(DumpReader&& other) noexcept {
    if (this != &other) {
        close();
        file_ = std::exchange(other.file_, nullptr);
        buffer_ = std::move(other.buffer_);
        start_ = std::exchange(other.start_, 0);
        filled_ = std::exchange(other.filled_, 0);
        eof_ = other.eof_;
        error_ = other.error_;
    }
    return *this;
}

bool DumpReader::open(const std::string& path) {
    close();
    start_ = filled_ = 0;
    eof_ = error_ = false;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return false;
    // Zeroed once, so the look-ahead past the data never meets unset bytes.
    if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize + kParseLookAhead);
    return true;
}

void DumpReader::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

// Keeps at least one line of the longest allowed length in the buffer, so
// next finds any valid line whole.
void DumpReader::refill() {
    if (eof_ || error_ || file_ == nullptr) return;
    if (start_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + start_, filled_ - start_);
        filled_ -= start_;
        start_ = 0;
    }
    while (filled_ <= kMaxLineLength) {
        const size_t got = std::fread(buffer_.get() + filled_, 1, kBufferSize - filled_, file_);
        filled_ += got;
        if (got == 0) {
            if (std::ferror(file_)) error_ = true;
            eof_ = true;
            return;
        }
    }
}

LineRead DumpReader::skip(int64_t count, int64_t& skipped) {
    skipped = 0;
    while (skipped < count) {
        if (filled_ - start_ <= kMaxLineLength) refill();
        if (error_) return LineRead::bad;
        // Every line up to the last newline of the buffer is whole; only the
        // distance between newlines needs checking.
        const char* at = buffer_.get() + start_;
        const char* const end = buffer_.get() + filled_;
        const char* lineStart = at;
        while (skipped < count) {
            const size_t rest = static_cast<size_t>(end - lineStart);
            const size_t window = rest < kMaxLineLength + 1 ? rest : kMaxLineLength + 1;
            const void* newline = window == 0 ? nullptr : std::memchr(lineStart, '\n', window);
            if (newline == nullptr) break;
            lineStart = static_cast<const char*>(newline) + 1;
            ++skipped;
            // Near the end of the buffer a line might be cut; refill first.
            if (static_cast<size_t>(end - lineStart) <= kMaxLineLength && !eof_) break;
        }
        start_ = static_cast<size_t>(lineStart - buffer_.get());
        if (skipped < count && (filled_ - start_ > kMaxLineLength || eof_)) {
            std::string_view line;
            return next(line);  // not ok: says why
        }
    }
    return LineRead::ok;
}

}  // namespace trelvik
