#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_set>

#include "input/hit_staging.h"

namespace trelvik {
namespace {

// Insertions answer as a plain set does, through the turn into a bitmap and,
// when an anchor past the toplevel arrives, back: anchors dense and sparse
// over the length, both strands, the range's ends, a few outside it early
// or late, with and without room reserved ahead.
TEST(AnchorSet, AnswersLikeAPlainSet) {
    struct Case {
        int32_t length;  // negative: never told
        int32_t spread;  // anchors drawn from ±spread
        int inserts;
        int outsideAt;   // insert number of an anchor past the length; -1: none
        bool reserving;
    };
    const Case cases[] = {
        {-1, 5000, 4000, -1, false},   {1000, 1001, 5000, -1, false}, {1000, 1001, 5000, -1, true},
        {1000, 1001, 5000, 4000, false}, {1000, 1001, 5000, 3, true},  {0, 1, 50, 30, false},
        {100000, 100001, 3000, -1, true}, {60, 61, 2000, 1500, true}, {INT32_MAX, INT32_MAX, 3000, -1, true},
    };
    for (const Case& c : cases) {
        std::mt19937 random(static_cast<unsigned>(c.length) ^ static_cast<unsigned>(c.inserts));
        std::uniform_int_distribution<int32_t> pick(-c.spread, c.spread);
        AnchorSet set;
        if (c.length >= 0) set.setLength(c.length);
        std::unordered_set<int32_t> plain;
        bool same = true;
        for (int i = 0; i < c.inserts && same; ++i) {
            if (c.reserving && i % 500 == 0) set.reserve(plain.size() + 500);
            int64_t anchor = i == c.outsideAt ? int64_t{c.length} + 2 + i % 3 : pick(random);
            if (i == 0 && c.length >= 0) anchor = int64_t{c.length} + 1;  // the range's ends
            if (i == 1 && c.length >= 0) anchor = -(int64_t{c.length} + 1);
            if (anchor > INT32_MAX) anchor = INT32_MIN;  // past the end of the largest toplevel
            if (anchor == 0) continue;
            const auto value = static_cast<int32_t>(anchor);
            same = set.insert(value) == plain.insert(value).second && set.size() == plain.size();
        }
        EXPECT_TRUE(same) << "length " << c.length << ", outside at " << c.outsideAt;
    }
}

}  // namespace
}  // namespace trelvik
