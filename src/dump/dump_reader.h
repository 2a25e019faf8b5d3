// Line reading for the dump files, which the output phase reads three times
// over: one large buffer, lines handed out in place, and newlines found a
// cache line at a time, so that most lines cost a few instructions and a run
// of lines (the edge lines of a node that a reader passes over) is skipped
// by counting.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "dump/dump_lines.h"

namespace trelvik {

// Where a dump reader found what it refused: the file and its 1-based line.
struct DumpPlace {
    std::string path;
    int64_t line = 0;
};

// When set, the dump readers record here where they failed, for callers that
// name the file and line in their own words (trelvik-view).
inline thread_local DumpPlace* dumpFailurePlace = nullptr;

class DumpReader {
public:
    // The buffer holds bufferSize bytes of the file at a time; at least
    // kMinBufferSize, so that a line of the longest length fits in it.
    static constexpr size_t kMinBufferSize = kMaxLineLength + 65;
#ifdef TRELVIK_SMALL_BUFFERS
    // Fuzzing: the smallest buffer, so that lines cross its end often.
    static constexpr size_t kDefaultBufferSize = kMinBufferSize;
#else
    static constexpr size_t kDefaultBufferSize = size_t{1} << 20;
#endif
    explicit DumpReader(size_t bufferSize = kDefaultBufferSize)
        : bufferSize_(bufferSize < kMinBufferSize ? kMinBufferSize : bufferSize) {}
    ~DumpReader() { close(); }
    DumpReader(const DumpReader&) = delete;
    DumpReader& operator=(const DumpReader&) = delete;
    DumpReader(DumpReader&& other) noexcept { *this = std::move(other); }
    DumpReader& operator=(DumpReader&& other) noexcept;

    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    void close();

    // The next line without its newline, valid until the next call, with
    // kParseLookAhead readable bytes from its start. end: nothing more to
    // read; bad: a read error, a line longer than kMaxLineLength, or a last
    // line without a newline.
    LineRead next(std::string_view& line) {
        while (newlines_ == 0) {
            if (lineTooLong()) return LineRead::bad;
            if (!scanBlock()) return atEnd();
        }
        const size_t newline = scanned_ - kBlock + static_cast<size_t>(std::countr_zero(newlines_));
        newlines_ &= newlines_ - 1;
        const size_t length = newline - start_;
        if (length > kMaxLineLength) return LineRead::bad;
        line = std::string_view(buffer_.get() + start_, length);
        start_ = newline + 1;
        ++line_;
        return LineRead::ok;
    }

    // Records the place of a failure in dumpFailurePlace, when one is set:
    // the line last read (`lastLine`) or the one that could not be read.
    void noteFailure(bool lastLine) const {
        if (dumpFailurePlace != nullptr) *dumpFailurePlace = {path_, lastLine ? line_ : line_ + 1};
    }
    // The same for a failure of the file as a whole.
    void noteFileFailure() const {
        if (dumpFailurePlace != nullptr) *dumpFailurePlace = {path_, 0};
    }

    // Passes over up to `count` lines as next would read them; `skipped`
    // tells how many were complete. ok when all were, otherwise what next
    // said of the first one that was not.
    LineRead skip(int64_t count, int64_t& skipped);

private:
    static constexpr size_t kBlock = 64;

    // Finds the newlines of the next block of the buffer, reading more of
    // the file first when the buffer is used up; false at the end of the file.
    bool scanBlock();
    LineRead atEnd() const;
    // True when the line begun at start_ already has more than
    // kMaxLineLength bytes without a newline.
    bool lineTooLong() const { return (scanned_ < filled_ ? scanned_ : filled_) - start_ > kMaxLineLength; }

    size_t bufferSize_;
    std::string path_;
    int64_t line_ = 0;  // lines handed out or skipped
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    size_t start_ = 0;     // start of the next line
    size_t scanned_ = 0;   // end of the block whose newlines are in newlines_
    size_t filled_ = 0;    // end of the data
    uint64_t newlines_ = 0;  // newlines of that block after start_, bit i for scanned_ - 64 + i
    bool eof_ = false;
    bool error_ = false;
};

}  // namespace trelvik
