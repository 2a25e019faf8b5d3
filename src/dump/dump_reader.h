// Line reading for the dump files, which the output phase reads three times
// over: one large buffer, lines handed out in place, edge lines skipped in
// bulk, and a tail of readable bytes after every line so field decoding may
// look a few bytes ahead.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "dump/dump_lines.h"

namespace trelvik {

class DumpReader {
public:
    DumpReader() = default;
    ~DumpReader() { close(); }
    DumpReader(const DumpReader&) = delete;
    DumpReader& operator=(const DumpReader&) = delete;
    DumpReader(DumpReader&& other) noexcept { *this = std::move(other); }
    DumpReader& operator=(DumpReader&& other) noexcept;

    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    void close();

    // The next line without its newline, valid until the next call, with at
    // least kParseLookAhead readable bytes after its end. end: nothing more to
    // read; bad: a read error, a line longer than kMaxLineLength, or a last
    // line without a newline.
    LineRead next(std::string_view& line) {
        if (filled_ - start_ <= kMaxLineLength) refill();
        const char* at = buffer_.get() + start_;
        const size_t available = filled_ - start_;
        const size_t window = available < kMaxLineLength + 1 ? available : kMaxLineLength + 1;
        const void* newline = window == 0 ? nullptr : std::memchr(at, '\n', window);
        if (newline == nullptr || error_) return available == 0 && !error_ ? LineRead::end : LineRead::bad;
        const auto length = static_cast<size_t>(static_cast<const char*>(newline) - at);
        line = std::string_view(at, length);
        start_ += length + 1;
        return LineRead::ok;
    }

    // Passes over up to `count` lines as next would read them; `skipped`
    // tells how many were complete. ok when all were, otherwise what next
    // said of the first one that was not.
    LineRead skip(int64_t count, int64_t& skipped);

private:
    void refill();

    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    size_t start_ = 0;
    size_t filled_ = 0;
    bool eof_ = false;
    bool error_ = false;
};

}  // namespace trelvik
