/*
 * Estimates how repetitive a text is by counting the bits of a greedy left-to-right parse, without
 * building the compressed form. Earlier positions are chained by the hash of their first letters:
 * `head` holds the latest position for a hash and `previous` the one before it.
 */
#include "align/complexity.h"

#include <vector>

namespace trelvik::align {

namespace {
constexpr size_t kSeed = 12;  // letters hashed to find candidate repeats
constexpr unsigned kTableBits = 15;

uint32_t seedHash(const char* p) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < kSeed; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
    return h >> (32 - kTableBits);
}
}  // namespace

double complexityRatio(std::string_view s) {
    const size_t n = s.size();
    if (n == 0) return 0.0;
    std::vector<int32_t> head(size_t{1} << kTableBits, -1);
    std::vector<int32_t> previous(n, -1);
    size_t inserted = 0;  // positions below this are in the table
    auto insertUpTo = [&](size_t end) {
        for (; inserted < end && inserted + kSeed <= n; ++inserted) {
            uint32_t h = seedHash(s.data() + inserted);
            previous[inserted] = head[h];
            head[h] = static_cast<int32_t>(inserted);
        }
        if (inserted < end) inserted = end;
    };

    int64_t bits = 0;
    size_t i = 0;
    while (i < n) {
        size_t best = 0;
        if (i + kMinCopy <= n) {
            // Only positions before i are entered, or the text would match itself here.
            insertUpTo(i);
            int candidates = 0;
            for (int32_t j = head[seedHash(s.data() + i)]; j >= 0 && candidates < kMaxCandidates;
                 j = previous[j], ++candidates) {
                // Different seeds can share a hash, so the match is compared from its first
                // letter.
                size_t length = 0;
                while (i + length < n && s[j + length] == s[i + length]) ++length;
                if (length > best) {
                    best = length;
                    if (i + best == n) break;
                }
            }
        }
        if (best >= static_cast<size_t>(kMinCopy)) {
            bits += kCopyBits;
            i += best;
        } else {
            bits += kLiteralBits;
            ++i;
        }
    }
    // For 1000 equal letters: one literal and one copy of 999, 34 bits, so 2000 / 34 = 58.8.
    return static_cast<double>(kLiteralBits * static_cast<int64_t>(n)) / static_cast<double>(bits);
}

}  // namespace trelvik::align
