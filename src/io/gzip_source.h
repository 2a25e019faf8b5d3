// A byte source over a file that is either plain or gzip-compressed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace trelvik {

// How much the text readers ask a source for at a time.
#ifdef TRELVIK_SMALL_BUFFERS
// Fuzzing: lines cross buffer ends often, and no megabyte is paged in per input.
inline constexpr size_t kSourceReadSize = 64;
#else
inline constexpr size_t kSourceReadSize = size_t{1} << 20;
#endif

// Opens a file and hands out its bytes, decompressed when the file begins
// with the gzip magic bytes 1f 8b (the name plays no part). Plain files are
// read straight into the caller's buffer. Several gzip members one after the
// other (as `cat a.gz b.gz` makes) read as one stream. Damaged or truncated
// compressed data is reported as an error, never as an early end.
class GzipSource {
public:
    GzipSource();
    ~GzipSource();
    GzipSource(GzipSource&& other) noexcept;
    GzipSource& operator=(GzipSource&& other) noexcept;
    GzipSource(const GzipSource&) = delete;
    GzipSource& operator=(const GzipSource&) = delete;

    // False when the file cannot be opened (error() says why).
    bool open(const std::string& path);
    bool isOpen() const;
    void close();
    // True when the open file is gzip-compressed.
    bool compressed() const;

    // Up to `size` bytes into `buffer`: the count read (> 0), 0 at the end
    // of the data, -1 after an error (error() says why; later calls give -1).
    std::ptrdiff_t read(char* buffer, std::size_t size);
    // Passes over up to `size` bytes as read() would hand them out: the count
    // passed (less only at the end of the data), -1 after an error. A plain
    // regular file is not read for it.
    std::ptrdiff_t skip(std::size_t size);

    // The last error as "path: reason"; empty when none.
    const std::string& error() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string error_;
};

}  // namespace trelvik
