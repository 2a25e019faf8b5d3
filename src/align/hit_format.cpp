/*
 * Converts alignment blocks into hit records, writes records as text lines and counts the
 * identical bases of a block. Letters are compared through a table of base codes, chosen so that a
 * complement is a subtraction.
 */
#include "align/hit_format.h"

#include <array>
#include <cstdio>

namespace trelvik::align {

namespace {

// Base codes: A 0, C 1, G 2, T 3, anything else 4.
constexpr std::array<uint8_t, 256> makeCodes() {
    std::array<uint8_t, 256> codes{};
    for (auto& c : codes) c = 4;
    codes['A'] = codes['a'] = 0;
    codes['C'] = codes['c'] = 1;
    codes['G'] = codes['g'] = 2;
    codes['T'] = codes['t'] = codes['U'] = codes['u'] = 3;
    return codes;
}
constexpr std::array<uint8_t, 256> kCodes = makeCodes();

}  // namespace

// Score and ratio stay 0 here; the caller sets them before formatting.
HitRecord hitFromBlock(const AlignedBlock& block, int32_t targetSpecies, int32_t targetToplevel,
                       int32_t querySpecies, int32_t queryToplevel, bool reverse) {
    HitRecord hit;
    hit.species1 = targetSpecies;
    hit.toplevel1 = targetToplevel;
    // A start of 9 and a length of 10 cover letters 10 to 19, and 2 * 9 + 10 + 1 = 29 = 10 + 19.
    hit.position1 = positionSum(block.targetStart, block.targetLength);
    hit.length1 = static_cast<int32_t>(block.targetLength);
    hit.species2 = querySpecies;
    hit.toplevel2 = queryToplevel;
    hit.position2 = positionSum(block.queryStart, block.queryLength);
    hit.length2 = static_cast<int32_t>(block.queryLength);
    hit.strand = reverse ? -1 : 1;
    return hit;
}

std::string formatHitLine(const HitRecord& hit) {
    // The ten integers and the tabs take at most 147 characters, which leaves 108 for the ratio.
    char text[256];
    int n = std::snprintf(text, sizeof text, "%d\t%d\t%lld\t%d\t%d\t%d\t%lld\t%d\t%d\t%lld\t%.3f", hit.species1,
                          hit.toplevel1, static_cast<long long>(hit.position1), hit.length1, hit.species2,
                          hit.toplevel2, static_cast<long long>(hit.position2), hit.length2, hit.strand,
                          static_cast<long long>(hit.score), hit.ratio);
    return std::string(text, static_cast<size_t>(n));
}

int64_t identicalLetters(const AlignedBlock& block, std::string_view target, std::string_view query, bool reverse) {
    int64_t same = 0;
    const int64_t queryLength = static_cast<int64_t>(query.size());
    // The segments must lie within both texts, since the indexes are not checked. Gaps between
    // segments are not visited.
    for (const Segment& s : block.segments) {
        for (int64_t k = 0; k < s.length; ++k) {
            uint8_t a = kCodes[static_cast<unsigned char>(target[s.targetStart + k])];
            uint8_t b;
            if (reverse) {
                // With a query of 100 letters, strand position 10 is forward index 89.
                b = kCodes[static_cast<unsigned char>(query[queryLength - 1 - (s.queryStart + k)])];
                if (b < 4) b = 3 - b;  // complement: A<->T, C<->G
            } else {
                b = kCodes[static_cast<unsigned char>(query[s.queryStart + k])];
            }
            // Without a < 4, two unknown letters would both have code 4 and count as identical.
            same += (a == b && a < 4) ? 1 : 0;
        }
    }
    return same;
}

}  // namespace trelvik::align
