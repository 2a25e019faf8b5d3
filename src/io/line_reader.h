// Buffered line-by-line reading of text files, shared by every text reader.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "io/gzip_source.h"

namespace trelvik {

// The longest line the text formats allow (a 4096-character buffer with its
// terminator).
inline constexpr size_t kMaxLineLength = 4095;

// Reads a file (plain or gzip-compressed) through a large buffer and hands out one line at a time, the
// line end excluded. A last line without a line end is handed out like any
// other (see lastLineHadEnd). Lines of any length are returned whole; callers
// enforce kMaxLineLength themselves.
class LineReader {
public:
    LineReader() = default;
    ~LineReader() { close(); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    LineReader(LineReader&& other) noexcept { *this = std::move(other); }
    LineReader& operator=(LineReader&& other) noexcept;

    bool open(const std::string& path);
    bool isOpen() const { return source_.isOpen(); }
    void close();

    // Next line into `line` (valid until the next call). False at the end of
    // the file or after a read error.
    bool next(std::string_view& line);

    // True after a hard read error.
    bool failed() const { return error_; }
    // False when the line handed out last was the final one and had no line end.
    bool lastLineHadEnd() const { return lastHadEnd_; }
    // 1-based number of the line handed out last.
    long lineNumber() const { return lineNumber_; }
    // What the last read error was ("path: reason").
    const std::string& errorText() const { return source_.error(); }

private:
    bool fill();

    GzipSource source_;
    std::vector<char> buffer_;
    size_t start_ = 0;
    size_t filled_ = 0;
    bool eof_ = false;
    bool error_ = false;
    bool lastHadEnd_ = true;
    long lineNumber_ = 0;
};

}  // namespace trelvik
