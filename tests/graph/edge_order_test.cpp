#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <tuple>
#include <vector>

#include "graph/edge_order.h"

namespace trelvik {
namespace {

// Node edge lists of every length up to past the counted sort's limit, with
// few distinct values so that ties on every key occur, in random order, in
// the order the queue exchange delivers (by target), and already sorted:
// sortEdges gives what a plain sort by the edge order gives, field by field.
TEST(SortEdges, GivesThePlainSortsOrder) {
    std::mt19937 random(4);
    auto pick = [&random](std::initializer_list<int32_t> values) {
        return *(values.begin() + random() % values.size());
    };
    for (int round = 0; round < 6000; ++round) {
        const size_t n = round % 90;
        std::vector<Edge> edges(n);
        for (Edge& e : edges) {
            e.toSpecies = pick({0, 1, 2, 70, -1});
            e.toToplevel = pick({0, 3, 5, 1 << 21});
            e.toAnchor = pick({0, 40, -40, 41, -41, 1000, INT32_MIN, INT32_MAX});
            e.fromLength = static_cast<int16_t>(pick({60, 61, 300, -5, 32767, -32768}));
            e.fromOffset = static_cast<int16_t>(pick({0, -1, 7}));
            e.toLength = static_cast<int16_t>(pick({50, 51}));
            e.toOffset = static_cast<int16_t>(pick({0, 1, -1, 32767, -32768}));
        }
        if (round % 3 == 1)
            std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
                return std::tie(a.toSpecies, a.toToplevel, a.toAnchor) < std::tie(b.toSpecies, b.toToplevel, b.toAnchor);
            });
        std::vector<Edge> expected = edges;
        std::sort(expected.begin(), expected.end(), edgeOrderLess);
        if (round % 3 == 2) edges = expected;
        sortEdges(edges);
        for (size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            const Edge& got = edges[i];
            const Edge& want = expected[i];
            ASSERT_EQ(std::tie(got.fromLength, got.toSpecies, got.toToplevel, got.toAnchor, got.toOffset, got.toLength,
                               got.fromOffset),
                      std::tie(want.fromLength, want.toSpecies, want.toToplevel, want.toAnchor, want.toOffset,
                               want.toLength, want.fromOffset));
        }
    }
}

}  // namespace
}  // namespace trelvik
