#include "dump/dump_reader.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trelvik {

namespace {

// Room after the data for the parsers' look-ahead and for a block that
// reaches past the data.
constexpr size_t kTail = kParseLookAhead > 64 ? kParseLookAhead : 64;

// Bit i set when byte i of the 64 bytes at `at` is a newline.
uint64_t newlineBits(const char* at) {
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n');
    uint64_t bits = 0;
    for (unsigned part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
        bits |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)))} << (16 * part);
    }
    return bits;
#else
    uint64_t bits = 0;
    for (unsigned i = 0; i < 64; ++i) bits |= uint64_t{at[i] == '\n'} << i;
    return bits;
#endif
}

// Set bits of a word, without relying on a population count instruction.
int bitCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

}  // namespace

DumpReader& DumpReader::operator=(DumpReader&& other) noexcept {
    if (this != &other) {
        close();
        bufferSize_ = other.bufferSize_;
        path_ = std::move(other.path_);
        line_ = std::exchange(other.line_, 0);
        file_ = std::exchange(other.file_, nullptr);
        buffer_ = std::move(other.buffer_);
        start_ = std::exchange(other.start_, 0);
        scanned_ = std::exchange(other.scanned_, 0);
        filled_ = std::exchange(other.filled_, 0);
        newlines_ = std::exchange(other.newlines_, 0);
        eof_ = other.eof_;
        error_ = other.error_;
    }
    return *this;
}

bool DumpReader::open(const std::string& path) {
    close();
    start_ = scanned_ = filled_ = 0;
    newlines_ = 0;
    eof_ = error_ = false;
    path_ = path;
    line_ = 0;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return false;
    // Zeroed once, so nothing read past the data is ever unset.
    if (!buffer_) buffer_ = std::make_unique<char[]>(bufferSize_ + kTail);
    return true;
}

void DumpReader::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

bool DumpReader::scanBlock() {
    if (scanned_ >= filled_) {
        // Everything read has been scanned: keep the unfinished line, read on.
        if (eof_ || error_ || file_ == nullptr) return false;
        std::memmove(buffer_.get(), buffer_.get() + start_, filled_ - start_);
        filled_ -= start_;
        scanned_ = filled_;
        start_ = 0;
        const size_t got = std::fread(buffer_.get() + filled_, 1, bufferSize_ - filled_, file_);
        if (got == 0) {
            if (std::ferror(file_)) error_ = true;
            eof_ = true;
            return false;
        }
        filled_ += got;
    }
    uint64_t bits = newlineBits(buffer_.get() + scanned_);
    const size_t left = filled_ - scanned_;
    if (left < kBlock) bits &= (uint64_t{1} << left) - 1;
    newlines_ = bits;
    scanned_ += kBlock;
    return true;
}

LineRead DumpReader::atEnd() const {
    if (error_) return LineRead::bad;
    return start_ == filled_ ? LineRead::end : LineRead::bad;
}

LineRead DumpReader::skip(int64_t count, int64_t& skipped) {
    skipped = 0;
    while (skipped < count) {
        if (newlines_ == 0) {
            if (lineTooLong()) return LineRead::bad;
            if (!scanBlock()) return atEnd();
            continue;
        }
        const size_t blockStart = scanned_ - kBlock;
        const size_t first = blockStart + static_cast<size_t>(std::countr_zero(newlines_));
        if (first - start_ > kMaxLineLength) return LineRead::bad;
        // Lines after the first one of a block are shorter than the block.
        const int inBlock = bitCount(newlines_);
        if (inBlock <= count - skipped) {
            skipped += inBlock;
            line_ += inBlock;
            start_ = blockStart + static_cast<size_t>(63 - std::countl_zero(newlines_)) + 1;
            newlines_ = 0;
        } else {
            newlines_ &= newlines_ - 1;
            start_ = first + 1;
            ++skipped;
            ++line_;
        }
    }
    return LineRead::ok;
}

}  // namespace trelvik
