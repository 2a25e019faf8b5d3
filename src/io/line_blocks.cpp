#include "io/line_blocks.h"

#include <algorithm>
#include <cstring>

namespace trelvik {

bool LineBlocks::open(const std::string& path) {
    carry_.clear();
    eof_ = error_ = false;
    return source_.open(path);
}

namespace {
// Past a block's size, reads grow from this until a line end turns up: lines
// are short, and what lies beyond the cut belongs to the next block, which
// another process may pass over.
constexpr size_t kCutStep = size_t{4} << 10;
}  // namespace

bool LineBlocks::next(std::vector<char>& block, size_t size) {
    block.swap(carry_);
    carry_.clear();
    size = std::max<size_t>(size, 1);
    size_t scanned = 0;  // no line end before this, at or past `size`
    size_t step = kCutStep;
    for (;;) {
        if (block.size() > size) {
            size_t from = std::max(scanned, size);
            const void* found = std::memchr(block.data() + from, '\n', block.size() - from);
            if (found != nullptr) {
                size_t cut = static_cast<size_t>(static_cast<const char*>(found) - block.data()) + 1;
                carry_.assign(block.begin() + static_cast<std::ptrdiff_t>(cut), block.end());
                block.resize(cut);
                return true;
            }
            scanned = block.size();
        }
        if (eof_) return !block.empty();
        size_t had = block.size();
        size_t want = std::min(step, kSourceReadSize);
        if (had < size) {
            want = std::min(size - had, kSourceReadSize);
        } else {
            step = std::min(2 * step, kSourceReadSize);
        }
        block.resize(had + want);
        std::ptrdiff_t got = source_.read(block.data() + had, want);
        block.resize(had + static_cast<size_t>(std::max<std::ptrdiff_t>(got, 0)));
        if (got <= 0) {
            eof_ = true;
            if (got < 0) {
                error_ = true;
                // A partial last line before the error is not handed out.
                auto last = std::find(block.rbegin(), block.rend(), '\n');
                block.resize(static_cast<size_t>(block.rend() - last));
            }
        }
    }
}

bool LineBlocks::skip(size_t size) {
    size = std::max<size_t>(size, 1);
    // Keeps what follows the first line end at or past `from` in the carry.
    const auto cutAt = [&](size_t from) {
        const void* found = std::memchr(carry_.data() + from, '\n', carry_.size() - from);
        if (found == nullptr) return false;
        carry_.erase(carry_.begin(), carry_.begin() + (static_cast<const char*>(found) - carry_.data()) + 1);
        return true;
    };
    size_t passed = carry_.size();
    if (passed > size && cutAt(size)) return true;
    carry_.clear();
    if (passed < size && !eof_) {
        const std::ptrdiff_t got = source_.skip(size - passed);
        if (got < 0) {
            eof_ = error_ = true;
            return passed > 0;
        }
        passed += static_cast<size_t>(got);
        if (passed < size) eof_ = true;
    }
    // From here every byte lies at or past `size`: the first line end cuts.
    // Lines are short, so small reads find it without reading much of the
    // next block, which may be passed over too.
    size_t step = std::min(kCutStep, kSourceReadSize);
    while (!eof_) {
        carry_.resize(step);
        const std::ptrdiff_t got = source_.read(carry_.data(), carry_.size());
        step = std::min(2 * step, kSourceReadSize);
        if (got <= 0) {
            carry_.clear();
            eof_ = true;
            error_ = got < 0;
            break;
        }
        carry_.resize(static_cast<size_t>(got));
        passed += carry_.size();
        if (cutAt(0)) return true;
    }
    return passed > 0;
}

}  // namespace trelvik
