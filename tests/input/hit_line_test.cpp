/*
 * Checks the path from one line of hit text to graph edges: parseHitLine fills a Hit, hitRegions
 * turns it into a start, end and anchor on each side, and sideOneEdge and sideTwoEdge store those
 * regions as anchors plus offsets. The first two steps are compared with tables of worked results.
 * The edge step is checked by relations that must hold for any hit, mainly that a start can be
 * rebuilt from its edge. The tests share no state, only the two helpers that build and compare
 * hits.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "input/hit_line.h"

namespace trelvik {
namespace {

// Ratios are compared exactly, which works because the tables use values that a float holds
// without rounding, such as 1.5 and 0.25.
auto fields(const Hit& h) {
    return std::make_tuple(h.speciesNo1, h.toplevelNo1, h.position1, h.length1, h.speciesNo2, h.toplevelNo2,
                           h.position2, h.length2, h.hitStrand, h.unused, h.ratio);
}

// The arguments follow the column order of a hit line, so a table row can be read off its text.
// Hit is filled by position, so swapping two members of the same type would still compile but
// shift the expected values.
Hit makeHit(int32_t s1, int32_t t1, int32_t p1, int16_t l1, int32_t s2, int32_t t2, int32_t p2, int16_t l2,
            int16_t strand, int32_t unused, float ratio) {
    return Hit{s1, t1, p1, l1, s2, t2, p2, l2, strand, unused, ratio};
}

// Values before the unreadable one stay and the rest become zero. A number with letters attached
// still counts: 100x gives length 100, and the x then stops the next value. Text after the
// eleventh value is ignored.
TEST(HitLine, ParsesElevenValuesAndZeroesFromTheFirstUnreadableOne) {
    struct Case {
        const char* line;
        Hit hit;
    };
    const Case cases[] = {
        {"1 2 221 100 3 4 301 100 -1 7 1.5", makeHit(1, 2, 221, 100, 3, 4, 301, 100, -1, 7, 1.5f)},
        {"1\t2  221 100 3 4 301 100 -1 7 1.5 trailing 99\r", makeHit(1, 2, 221, 100, 3, 4, 301, 100, -1, 7, 1.5f)},
        {"+1 2 -5 -32768 3 4 301 32767 0 -7 2.5e-1", makeHit(1, 2, -5, -32768, 3, 4, 301, 32767, 0, -7, 0.25f)},
        // a 16-bit value out of range
        {"1 2 221 100 3 4 301 40000 -1 7 1.5", makeHit(1, 2, 221, 100, 3, 4, 301, 0, 0, 0, 0)},
        {"1 2 221 -32769 3 4 301 100 -1 7 1.5", makeHit(1, 2, 221, 0, 0, 0, 0, 0, 0, 0, 0)},
        // a 32-bit value out of range
        {"1 2 2147483648 100 3 4 301 100 -1 7 1.5", makeHit(1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
        // no number
        {"1 2 x 100 3 4 301 100 -1 7 1.5", makeHit(1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"1 2 221 100x 3 4 301 100 -1 7 1.5", makeHit(1, 2, 221, 100, 0, 0, 0, 0, 0, 0, 0)},
        {"1 2 221 100 3 4 301 100 -1 7 .", makeHit(1, 2, 221, 100, 3, 4, 301, 100, -1, 7, 0)},
        // the end of the line
        {"1 2 221 100 3 4 301 100 -1 7", makeHit(1, 2, 221, 100, 3, 4, 301, 100, -1, 7, 0)},
        {"1 2 221", makeHit(1, 2, 221, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"", Hit{}},
        {"# comment 1 2 3", Hit{}},
    };
    for (const Case& c : cases) {
        Hit hit = makeHit(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);  // leftovers must not survive
        parseHitLine(c.line, hit);
        EXPECT_EQ(fields(hit), fields(c.hit)) << c.line;
    }
}

// Rounding shows in the last row: the region -5 to 4 has its middle at -1 / 2, which must give
// anchor 0, where rounding down would give -1.
TEST(HitLine, RegionsAreForwardStrandAndTruncateTowardZero) {
    struct Case {
        const char* what;
        Hit hit;
        int32_t toplevel2Length;
        // Changes only the sign of a reverse-strand anchor, -849 against 849; start and end stay
        // the same.
        bool distinct;
        HitRegions regions;
    };
    // In the worked example side 1 starts at 221/2 - 100/2 = 60, ends at 60 + 99 = 159 and has its
    // anchor at (60 + 159)/2 = 109. Side 2 covers 100 to 199 and is mirrored on a length of 1000:
    // 999 - 199 = 800 and 999 - 100 = 899.
    const Case cases[] = {
        {"worked example, distinct", makeHit(1, 1, 221, 100, 2, 1, 301, 100, -1, 0, 1), 1000, true,
         {60, 159, 109, 800, 899, -849}},
        {"worked example, strands not distinct", makeHit(1, 1, 221, 100, 2, 1, 301, 100, -1, 0, 1), 1000, false,
         {60, 159, 109, 800, 899, 849}},
        {"forward side 2", makeHit(1, 1, 221, 100, 2, 1, 301, 100, 0, 0, 1), 1000, true,
         {60, 159, 109, 100, 199, 149}},
        {"whole toplevel on the reverse strand", makeHit(1, 1, 221, 100, 2, 1, 1001, 1000, -1, 0, 1), 1000, true,
         {60, 159, 109, 0, 999, -499}},
        {"division truncates toward zero", makeHit(1, 1, 0, 10, 2, 1, 1, 10, 0, 0, 1), 1000, true,
         {-5, 4, 0, -5, 4, 0}},
    };
    for (const Case& c : cases) {
        HitRegions r = hitRegions(c.hit, c.toplevel2Length, c.distinct);
        EXPECT_EQ(std::tie(r.start1, r.end1, r.anchor1, r.start2, r.end2, r.anchor2),
                  std::tie(c.regions.start1, c.regions.end1, c.regions.anchor1, c.regions.start2, c.regions.end2,
                           c.regions.anchor2))
            << c.what;
    }
}

// Readers take a region's start back as |anchor| + offset, on both sides
// and on both strands, also before the toplevel's start (negative anchors).
TEST(HitLine, OffsetsCountFromTheAnchorsMagnitude) {
    for (const Hit& hit : {makeHit(1, 1, 221, 100, 2, 1, 301, 100, -1, 0, 1), makeHit(1, 1, -1, 100, 2, 1, 301, 100, 1, 0, 1),
                           makeHit(1, 1, 221, 100, 2, 1, 2801, 100, -1, 0, 1)}) {
        for (bool distinct : {true, false}) {
            const HitRegions r = hitRegions(hit, 1000, distinct);
            // Edge offsets are 16 bits wide, so the equations below hold only for regions that
            // pass this check.
            ASSERT_TRUE(regionOffsetsFit(r));
            // Each edge sees its own side as from and the other as to, so the two edges carry the
            // same pair of offsets crossed over.
            const Edge one = sideOneEdge(hit, r, 1, 0);
            const Edge two = sideTwoEdge(hit, r, 0, 0);
            SCOPED_TRACE(::testing::Message() << hit.position1 << " " << hit.position2 << " " << distinct);
            EXPECT_EQ(std::abs(r.anchor1) + one.fromOffset, r.start1);
            EXPECT_EQ(std::abs(r.anchor2) + one.toOffset, r.start2);
            EXPECT_EQ(std::abs(r.anchor2) + two.fromOffset, r.start2);
            EXPECT_EQ(std::abs(r.anchor1) + two.toOffset, r.start1);
        }
    }
    // 16,400 letters before the start the offset would pass 16 bits.
    EXPECT_FALSE(regionOffsetsFit(hitRegions(makeHit(1, 1, -32739, 60, 2, 1, 301, 100, 1, 0, 1), 1000, true)));
}

// Mirroring side 2 here leads to a start of 3221209087, beyond the 32-bit range. No region value
// is pinned; the edges must only name the anchor that hitRegions gave for the opposite side.
TEST(HitLine, AbsurdPositionsDoNotOverflow) {
    Hit hit = makeHit(1, 1, 2147483647, -32768, 2, 1, -2147483647 - 1, 32767, -1, 0, 1);
    HitRegions r = hitRegions(hit, 2147483647, true);
    Edge one = sideOneEdge(hit, r, 1, 0);
    Edge two = sideTwoEdge(hit, r, 0, 0);
    EXPECT_EQ(one.toAnchor, r.anchor2);
    EXPECT_EQ(two.toAnchor, r.anchor1);
}

}  // namespace
}  // namespace trelvik
