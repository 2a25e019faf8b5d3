#include "io/line_blocks.h"

#include <algorithm>
#include <cstring>

namespace trelvik {

bool LineBlocks::open(const std::string& path) {
    carry_.clear();
    eof_ = error_ = false;
    return source_.open(path);
}

bool LineBlocks::next(std::vector<char>& block, size_t size) {
    block.swap(carry_);
    carry_.clear();
    size = std::max<size_t>(size, 1);
    size_t scanned = 0;  // no line end before this, at or past `size`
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
        block.resize(had + kSourceReadSize);
        std::ptrdiff_t got = source_.read(block.data() + had, kSourceReadSize);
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

}  // namespace trelvik
