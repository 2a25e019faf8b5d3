// Text output shared by the commands that write lines and tables: a line
// buffer numbers are formatted into, strand marks, grouped numbers, aligned
// tables.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace trelvik::view {

// Output lines are gathered in a buffer and written in large pieces, or
// (without a stream) kept for the caller. Pieces go straight into the
// buffer, which grows by doubling.
class LineBuffer {
public:
    explicit LineBuffer(std::ostream& out) : out_(&out) {}
    LineBuffer() = default;
    ~LineBuffer() { flush(); }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    // Room for `bytes` more bytes.
    LineBuffer& room(size_t bytes) {
        if (buffer_.size() - used_ < bytes) buffer_.resize(std::max(2 * buffer_.size(), used_ + bytes + kFlushAt));
        return *this;
    }
    LineBuffer& text(std::string_view value) {
        room(value.size() + 1);
        std::memcpy(buffer_.data() + used_, value.data(), value.size());
        used_ += value.size();
        return *this;
    }
    LineBuffer& number(int64_t value) {
        room(kNumberBytes);
        char* at = buffer_.data() + used_;
        used_ += static_cast<size_t>(std::to_chars(at, at + kNumberBytes, value).ptr - at);
        return *this;
    }
    LineBuffer& tab() {
        room(1);
        buffer_[used_++] = '\t';
        return *this;
    }
    void endLine() {
        room(1);
        buffer_[used_++] = '\n';
        if (out_ != nullptr && used_ >= kFlushAt) flush();
    }
    void flush() {
        if (out_ == nullptr) return;
        out_->write(buffer_.data(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }
    // The lines gathered without a stream; swapping a string in and out
    // keeps its memory for the next use.
    void swapKept(std::string& other) {
        buffer_.resize(used_);
        buffer_.swap(other);
        used_ = 0;
        buffer_.resize(buffer_.capacity());
    }

    static constexpr size_t kNumberBytes = 24;

private:
    static constexpr size_t kFlushAt = size_t{1} << 16;
    std::ostream* out_ = nullptr;
    std::string buffer_;
    size_t used_ = 0;
};

// "+", "-", or "." for no known strand.
inline const char* strandMark(int strand) {
    return strand < 0 ? "-" : strand > 0 ? "+" : ".";
}

// Thousands separated by commas.
std::string groupedNumber(int64_t value);

// A table printed with its columns aligned, each line indented by two
// blanks: the first `leftColumns` to the left, the others (numbers) to the
// right.
void printTable(const std::vector<std::vector<std::string>>& rows, size_t leftColumns, std::ostream& out);

}  // namespace trelvik::view
