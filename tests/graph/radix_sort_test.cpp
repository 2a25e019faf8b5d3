#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "graph/radix_sort.h"

namespace trelvik {
namespace {

struct Keyed {
    int32_t anchor;
    uint32_t order;  // input position, to see that ties keep it
};

// Key ranges that take one, two and three digit passes and every width in
// between, few keys (ties everywhere), both ends of the int range, sizes on
// both sides of the small-input path: both key directions give what a plain
// stable sort gives; sorted in pieces, the same keys.
TEST(RadixSortByKey, GivesTheStableSortsOrder) {
    struct Case {
        int64_t low;
        int64_t high;
        size_t n;
    };
    const Case cases[] = {
        {5, 5, 500},
        {-1, 1, 300},
        {0, 63, 63},
        {-1000, 1000, 64},
        {-40000, 40000, 11000},
        {1, 1 << 11, 2000},
        {0, (1 << 11) + 1, 2000},
        {-(1 << 21), 1 << 21, 5000},
        {0, 1 << 22, 5000},
        {-100000000, 100000000, 20000},
        {INT32_MIN, INT32_MAX, 20000},
        {INT32_MIN, INT32_MIN + 3, 700},
        {INT32_MAX - 3, INT32_MAX, 700},
    };
    std::mt19937_64 random(7);
    std::vector<Keyed> scratch;
    for (const Case& c : cases) {
        std::uniform_int_distribution<int64_t> pick(c.low, c.high);
        std::vector<Keyed> records(c.n);
        for (uint32_t i = 0; i < c.n; ++i) records[i] = {static_cast<int32_t>(pick(random)), i};
        if (c.n > 1) {  // the range's ends are in every sort
            records[0].anchor = static_cast<int32_t>(c.low);
            records[c.n - 1].anchor = static_cast<int32_t>(c.high);
        }
        for (const bool ascending : {true, false}) {
            auto key = [ascending](const Keyed& r) {
                return ascending ? ascendingAnchorKey(r.anchor) : descendingAnchorKey(r.anchor);
            };
            std::vector<Keyed> expected = records;
            std::stable_sort(expected.begin(), expected.end(),
                             [&](const Keyed& a, const Keyed& b) { return key(a) < key(b); });
            std::vector<Keyed> sorted = records;
            radixSortByKey(sorted.data(), sorted.data() + sorted.size(), scratch, key);
            bool same = true;
            for (size_t i = 0; i < c.n; ++i)
                same = same && sorted[i].anchor == expected[i].anchor && sorted[i].order == expected[i].order;
            EXPECT_TRUE(same) << "range " << c.low << ".." << c.high << ", " << c.n
                              << (ascending ? " ascending" : " descending");

            // In pieces, with room for 100 records: the same keys in the
            // same order, every record once, ties in any order.
            std::vector<Keyed> pieces = records;
            std::vector<Keyed> small;
            radixSortInPieces(pieces.data(), pieces.data() + pieces.size(), small, 100, key);
            bool keys = small.size() <= 100;
            for (size_t i = 0; i < c.n; ++i) keys = keys && pieces[i].anchor == expected[i].anchor;
            std::sort(pieces.begin(), pieces.end(), [](const Keyed& a, const Keyed& b) { return a.order < b.order; });
            for (size_t i = 0; i < c.n; ++i) keys = keys && pieces[i].order == i && pieces[i].anchor == records[i].anchor;
            EXPECT_TRUE(keys) << "in pieces: range " << c.low << ".." << c.high << ", " << c.n
                              << (ascending ? " ascending" : " descending");
        }
    }
}

}  // namespace
}  // namespace trelvik
