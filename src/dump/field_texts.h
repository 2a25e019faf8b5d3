// Ready-made text of the small numbers that fill most of an edge line: the
// target's species and toplevel, the two lengths and the edge's position.
// Copying a few bytes from a table costs less than making the digits.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "io/decimal_text.h"
#include "graph/graph.h"

namespace trelvik {

// Tab-led decimal text of the numbers of a range, each entry Width bytes: the
// text, then its length in the last byte.
template <size_t Width>
class TabbedNumbers {
public:
    TabbedNumbers(int64_t first, size_t count) : first_(first), texts_(count * Width) {
        for (size_t i = 0; i < count; ++i) {
            char* entry = texts_.data() + i * Width;
            char text[kDecimalRoom + 1];
            text[0] = '\t';
            const auto length = static_cast<size_t>(putDecimal(text + 1, first + static_cast<int64_t>(i)) - text);
            std::memcpy(entry, text, length);
            entry[Width - 1] = static_cast<char>(length);
        }
    }

    // Writes a tab and `value`; may write up to Width (or kDecimalRoom + 1) bytes.
    char* put(char* at, int64_t value) const {
        const auto index = static_cast<uint64_t>(value - first_);
        if (index < texts_.size() / Width) {
            const char* entry = texts_.data() + index * Width;
            std::memcpy(at, entry, Width);
            return at + static_cast<unsigned char>(entry[Width - 1]);
        }
        *at = '\t';
        return putDecimal(at + 1, value);
    }

private:
    int64_t first_;
    std::vector<char> texts_;
};

// The text "\t" species "\t" toplevel for every toplevel of the run.
class TargetTexts {
public:
    explicit TargetTexts(const std::vector<Species>& table) {
        for (size_t s = 0; s < table.size(); ++s) {
            speciesFirst_.push_back(texts_.size() / kWidth);
            for (size_t t = 0; t < table[s].toplevels.size(); ++t) {
                char text[2 * (kDecimalRoom + 1)];
                char* end = text;
                *end++ = '\t';
                end = putDecimal(end, static_cast<int64_t>(s));
                *end++ = '\t';
                end = putDecimal(end, static_cast<int64_t>(t));
                char entry[kWidth] = {};
                const auto length = static_cast<size_t>(end - text);
                // Too long for an entry (never in practice): written in full.
                if (length < kWidth) std::memcpy(entry, text, length);
                entry[kWidth - 1] = static_cast<char>(length < kWidth ? length : 0);
                texts_.insert(texts_.end(), entry, entry + kWidth);
            }
        }
        speciesFirst_.push_back(texts_.size() / kWidth);
    }

    // Writes the target's species and toplevel fields; may write up to
    // 2 * (kDecimalRoom + 1) bytes.
    char* put(char* at, int32_t species, int32_t toplevel) const {
        if (species >= 0 && static_cast<size_t>(species) + 1 < speciesFirst_.size() && toplevel >= 0) {
            const size_t index = speciesFirst_[static_cast<size_t>(species)] + static_cast<size_t>(toplevel);
            if (index < speciesFirst_[static_cast<size_t>(species) + 1]) {
                const char* entry = texts_.data() + index * kWidth;
                const auto length = static_cast<unsigned char>(entry[kWidth - 1]);
                if (length != 0) {
                    std::memcpy(at, entry, kWidth);
                    return at + length;
                }
            }
        }
        *at++ = '\t';
        at = putDecimal(at, species);
        *at++ = '\t';
        return putDecimal(at, toplevel);
    }

private:
    static constexpr size_t kWidth = 16;
    std::vector<char> texts_;
    std::vector<size_t> speciesFirst_;  // in entries, one past the last species too
};

}  // namespace trelvik
