/*
 * Splits the bytes of a source into lines held in one growing buffer. The unread bytes run from
 * start_ up to filled_; next() looks for a line end among them and, when there is none, calls
 * fill(), which moves them to the front and appends what one read gives. A line is a view into
 * this buffer, so a later fill() can overwrite it.
 */
#include "io/line_reader.h"

#include <cstring>
#include <utility>

namespace trelvik {


LineReader& LineReader::operator=(LineReader&& other) noexcept {
    if (this != &other) {
        close();
        source_ = std::move(other.source_);
        buffer_ = std::move(other.buffer_);
        start_ = other.start_;
        filled_ = other.filled_;
        eof_ = other.eof_;
        error_ = other.error_;
        lastHadEnd_ = other.lastHadEnd_;
        lineNumber_ = other.lineNumber_;
    }
    return *this;
}

bool LineReader::open(const std::string& path) {
    close();
    start_ = filled_ = 0;
    eof_ = error_ = false;
    lastHadEnd_ = true;
    lineNumber_ = 0;
    if (!source_.open(path)) return false;
    if (buffer_.size() < kSourceReadSize) buffer_.resize(kSourceReadSize);
    return true;
}

void LineReader::close() {
    source_.close();
}

// Moves the unread rest to the front and reads more; false when nothing came.
bool LineReader::fill() {
    if (eof_ || !source_.isOpen()) return false;
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, filled_ - start_);
        filled_ -= start_;
        start_ = 0;
    }
    // Still full after the move, the buffer holds nothing but one unfinished line, so it has to
    // grow or there would be no room to read into.
    if (filled_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    std::ptrdiff_t got = source_.read(buffer_.data() + filled_, buffer_.size() - filled_);
    if (got > 0) filled_ += static_cast<size_t>(got);
    if (got <= 0) {
        if (got < 0) error_ = true;
        eof_ = true;
        return false;
    }
    return true;
}

bool LineReader::next(std::string_view& line) {
    if (!source_.isOpen() || error_) return false;
    size_t scanFrom = start_;
    for (;;) {
        const char* base = buffer_.data();
        const void* hit = std::memchr(base + scanFrom, '\n', filled_ - scanFrom);
        if (hit != nullptr) {
            size_t endPos = static_cast<size_t>(static_cast<const char*>(hit) - base);
            line = std::string_view(base + start_, endPos - start_);
            start_ = endPos + 1;
            lastHadEnd_ = true;
            ++lineNumber_;
            return true;
        }
        size_t scanned = filled_ - start_;
        if (!fill()) {
            // After an error the unfinished rest is withheld, as it may be cut short. At a clean
            // end it is the last line, unless nothing is left.
            if (error_ || start_ == filled_) return false;
            line = std::string_view(buffer_.data() + start_, filled_ - start_);
            start_ = filled_;
            lastHadEnd_ = false;
            ++lineNumber_;
            return true;
        }
        // fill() may have moved the rest, so the place is counted from start_: with start_ 100 and
        // filled_ 150, the search goes on at 50 after the move.
        scanFrom = start_ + scanned;
    }
}

}  // namespace trelvik
