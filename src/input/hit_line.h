// Parsing of one hits-file line and the regions a hit covers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "graph/graph.h"
#include "input/hit_staging.h"
#include "input/hits_reader.h"
#include "io/stream_numbers.h"

namespace trelvik {

// Eleven values separated by white space. A value that cannot be read (no
// number, a 16-bit value out of range, the end of the line) and every value
// after it stay zero; text after the eleventh value is ignored.
inline void parseHitLine(std::string_view line, Hit& hit) {
    hit = Hit{};
    const char* p = line.data();
    const char* end = p + line.size();
    // Short-circuit: a failed read leaves its target and all later ones at zero.
    (void)(readStreamInteger(p, end, hit.speciesNo1) && readStreamInteger(p, end, hit.toplevelNo1) &&
           readStreamInteger(p, end, hit.position1) && readStreamInteger(p, end, hit.length1) &&
           readStreamInteger(p, end, hit.speciesNo2) && readStreamInteger(p, end, hit.toplevelNo2) &&
           readStreamInteger(p, end, hit.position2) && readStreamInteger(p, end, hit.length2) &&
           readStreamInteger(p, end, hit.hitStrand) && readStreamInteger(p, end, hit.unused) &&
           readStreamFloat(p, end, hit.ratio));
}

// Both regions of a hit on the forward strand of their toplevels, 0-based and
// inclusive, with their anchors (anchor2 negated for a reverse-strand side 2
// when strands are distinct).
struct HitRegions {
    int32_t start1 = 0;
    int32_t end1 = 0;
    int32_t anchor1 = 0;
    int32_t start2 = 0;
    int32_t end2 = 0;
    int32_t anchor2 = 0;
};

// A reverse-strand side 2 is turned to 2L - p + 2 on a toplevel of L
// letters; past 2^31 - 1 that position would wrap.
inline bool reversePositionFits(const Hit& hit, int32_t toplevel2Length) {
    return hit.hitStrand >= 0 || 2 * int64_t{toplevel2Length} - hit.position2 + 2 <= INT32_MAX;
}

// Signed 32-bit arithmetic with truncating division; intermediate sums are
// taken in 64 bits so that absurd positions wrap instead of overflowing.
inline HitRegions hitRegions(const Hit& hit, int32_t toplevel2Length, bool distinct) {
    HitRegions r;
    int32_t p2 = hit.position2;
    bool reverse = hit.hitStrand < 0;
    if (reverse) p2 = static_cast<int32_t>(2 * int64_t{toplevel2Length} - p2 + 2);
    r.start1 = static_cast<int32_t>((int64_t{hit.position1} - hit.length1 - 1) / 2);
    r.end1 = regionEnd(r.start1, hit.length1);
    r.anchor1 = static_cast<int32_t>((int64_t{r.start1} + r.end1) / 2);
    r.start2 = static_cast<int32_t>((int64_t{p2} - hit.length2 - 1) / 2);
    r.end2 = regionEnd(r.start2, hit.length2);
    r.anchor2 = static_cast<int32_t>((int64_t{r.start2} + r.end2) / 2);
    if (distinct && reverse) r.anchor2 = -r.anchor2;
    return r;
}

// Where a region starts from its node's anchor. Every reader takes the
// start back as |anchor| + offset, so side 1 counts from |anchor1| too: a
// hit given before its toplevel's start (position1 of -1) has a negative
// anchor1, and start1 - anchor1 would put the region elsewhere.
inline int64_t regionOffset(int32_t start, int32_t anchor) { return int64_t{start} - std::abs(int64_t{anchor}); }

// Within its toplevel a region lies at most 16383 letters from its centre;
// before the toplevel's start its offset from |anchor| grows twice as fast,
// and past 16 bits it would wrap.
inline bool regionOffsetsFit(const HitRegions& r) {
    return regionOffset(r.start1, r.anchor1) >= INT16_MIN && regionOffset(r.start2, r.anchor2) >= INT16_MIN;
}

// The edges of a hit as seen from each side: side 1 points at side 2, and
// side 2 at side 1. Offsets fit 16 bits (regionOffsetsFit).
inline Edge sideOneEdge(const Hit& hit, const HitRegions& r, int32_t sp2, int32_t tl2) {
    return Edge{sp2,
                tl2,
                r.anchor2,
                hit.length1,
                static_cast<int16_t>(regionOffset(r.start1, r.anchor1)),
                hit.length2,
                static_cast<int16_t>(regionOffset(r.start2, r.anchor2))};
}

inline Edge sideTwoEdge(const Hit& hit, const HitRegions& r, int32_t sp1, int32_t tl1) {
    return Edge{sp1,
                tl1,
                r.anchor1,
                hit.length2,
                static_cast<int16_t>(regionOffset(r.start2, r.anchor2)),
                hit.length1,
                static_cast<int16_t>(regionOffset(r.start1, r.anchor1))};
}

}  // namespace trelvik
