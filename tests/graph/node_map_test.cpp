/*
 * Exercises the graph's ordered node storage, the dealing of toplevels to owners and the two kinds
 * of numbering on small hand-made data. Nodes sit sorted by signed key while their edges share one
 * array, so an insert has to keep both orders in step. Lookups by number or key report absence
 * through -1 or a null pointer.
 */
#include <gtest/gtest.h>

#include "graph/graph.h"
#include "support/test_support.h"

namespace trelvik {
namespace {

TEST(NodeMap, OrdersNegativeAnchorsFirstAndReportsAbsence) {
    NodeMap map;
    EXPECT_TRUE(map.insert(120, Node{}));
    EXPECT_TRUE(map.insert(-120, Node{}));
    EXPECT_TRUE(map.insert(-300, Node{}));
    EXPECT_FALSE(map.insert(120, Node{}));
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map.nodes[0].key, -300);
    EXPECT_EQ(map.nodes[1].key, -120);
    EXPECT_EQ(map.nodes[2].key, 120);
    EXPECT_EQ(map.find(121), nullptr);
    ASSERT_NE(map.find(-120), nullptr);
    EXPECT_EQ(map.size(), 3u);
}

TEST(NodeMap, KeepsEdgeRangesInKeyOrderOnInsert) {
    NodeMap map;
    map.insert(10, Node{});
    testing::appendEdgeToLastNode(map, Edge{.toAnchor = 1});
    map.insert(30, Node{});
    testing::appendEdgeToLastNode(map, Edge{.toAnchor = 3});
    testing::appendEdgeToLastNode(map, Edge{.toAnchor = 4});
    // Key 10 holds edge 0 and key 30 holds edges 1 and 2, so the new node takes edgeFirst 1 with
    // size 0, and the range of key 30 stays where it was.
    map.insert(20, Node{});  // edge-less, in the middle
    Node* middle = map.find(20);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->edgeFirst, 1u);
    EXPECT_EQ(middle->edgeSize, 0u);
    const Node* last = map.find(30);
    ASSERT_EQ(map.edgesOf(*last).size(), 2u);
    EXPECT_EQ(map.edgesOf(*last)[0].toAnchor, 3);
    EXPECT_EQ(last->edgeFirst, 1u);
}

TEST(Ownership, CounterRunsOverAllSpecies) {
    OwnerCounter owners(3);
    Species a, b;
    auto numbered = [](int32_t number) {
        Toplevel t;
        t.number = number;
        return t;
    };
    // With three owners, the first species takes 0 and 1; the second carries on at 2 and wraps to
    // 0 and 1.
    for (int i = 1; i <= 2; ++i) addToplevel(a, numbered(i), owners);
    for (int i = 1; i <= 3; ++i) addToplevel(b, numbered(i), owners);
    EXPECT_EQ(a.toplevels[0].owner, 0);
    EXPECT_EQ(a.toplevels[1].owner, 1);
    EXPECT_EQ(b.toplevels[0].owner, 2);
    EXPECT_EQ(b.toplevels[1].owner, 0);
    EXPECT_EQ(b.toplevels[2].owner, 1);
    EXPECT_EQ(b.toplevelCount, 3);
    EXPECT_EQ(b.toplevelByNumber.lookup(3), 2);
    EXPECT_EQ(b.toplevelByNumber.lookup(0), -1);
    EXPECT_EQ(b.toplevelByNumber.lookup(4), -1);
}

TEST(Numbering, FirstNodeCountsEarlierToplevels) {
    Species s;
    s.toplevels.resize(3);
    for (int k : {5, 7, 9}) s.toplevels[0].nodes.insert(k, Node{});
    for (int k : {-2, 4}) s.toplevels[2].nodes.insert(k, Node{});
    // The empty middle toplevel adds nothing, so it and its successor both start at 3.
    numberSpeciesNodes(s);
    EXPECT_EQ(s.toplevels[0].firstNode, 0);
    EXPECT_EQ(s.toplevels[1].firstNode, 3);
    EXPECT_EQ(s.toplevels[2].firstNode, 3);
    EXPECT_EQ(s.toplevels[2].nodes.nodes[1].anchor, 4);
    EXPECT_EQ(s.toplevels[2].nodes.nodes[1].key, 4);
}

TEST(NumberIndex, SparseAndDenseNumbers) {
    NumberIndex index;
    EXPECT_TRUE(index.insert(1, 0));
    EXPECT_TRUE(index.insert(1000000000, 1));
    EXPECT_TRUE(index.insert(-5, 2));
    // A refused duplicate leaves the first value in place: 1000000000 still answers 1 below, not
    // 3.
    EXPECT_FALSE(index.insert(1, 3));
    EXPECT_FALSE(index.insert(1000000000, 3));
    EXPECT_EQ(index.lookup(1000000000), 1);
    EXPECT_EQ(index.lookup(-5), 2);
    EXPECT_EQ(index.lookup(2), -1);
}

}  // namespace
}  // namespace trelvik
