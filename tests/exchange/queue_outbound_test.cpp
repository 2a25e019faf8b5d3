/*
 * Runs the outbound stage on hand-placed nodes and checks what it does to the graph and what it
 * queues. The stage walks the toplevels this process owns, merges runs of neighbouring nodes in
 * place, and puts a record of each edge into the queue of the process that owns the edge's target.
 * Records are made from the merged nodes, so they carry the surviving key and the adjusted offset.
 * The tests therefore add nodes in key order, set owners, settings and any trace beforehand, and
 * read the map and the queues afterwards.
 */
#include <algorithm>

#include "exchange/edge_queues.h"
#include "exchange_fixture.h"

namespace trelvik {
namespace {

using exchange_test::ExchangeTest;

// An edge to toplevel 1 of species `toSpecies`.
Edge edgeTo(int32_t toAnchor, int16_t fromOffset = 0, int32_t toSpecies = 0) {
    // The target is toplevel 1 and both lengths are 50 whatever the node's region, so a test that
    // uses this needs a species with at least two toplevels.
    return Edge{.toSpecies = toSpecies, .toToplevel = 1, .toAnchor = toAnchor,
                .fromLength = 50, .fromOffset = fromOffset, .toLength = 50, .toOffset = 0};
}

// Two nodes merge when the end of their shared range minus its beginning reaches 31: 110..141 does
// and 110..140 does not. With distinct strands their keys must not have opposite signs, and a
// moved edge's offset must still fit 16 bits. The pair that fails on its offset shares
// 33617..33666, a difference of 49, so the overlap is not what keeps it apart.
TEST_F(ExchangeTest, MergesNeighboursSharingCommonLetters) {
    struct Case {
        int32_t aKey, aBegin, aEnd, bKey, bBegin, bEnd;
        bool distinct, merged;
    } cases[] = {
        {100, 100, 141, 120, 110, 150, true, true},   // 31 = common - 1
        {100, 100, 140, 120, 110, 150, true, false},  // 30
        {-7, 0, 100, 9, 0, 100, true, false},         // strands never meet
        {-7, 0, 100, 0, 0, 100, true, true},          // 0 is on no strand
        {0, 0, 100, 9, 0, 100, true, true},
        {-7, 0, 100, 9, 0, 100, false, true},
        // Long reverse-strand regions: B's edges would start 49,033 letters
        // before A's anchor, past a 16-bit offset; 17,000 letters fit.
        {-50000, 33617, 66383, -17316, 967, 33666, true, false},
        {-50000, 33617, 66383, -40000, 33000, 40100, true, true},
    };
    for (const Case& c : cases) {
        // Nodes of the previous case would otherwise stay in the graph and take part in this
        // merge.
        graph = Graph{};
        settings.distinct = c.distinct;
        addSpecies(2);
        addNode(0, 0, c.aKey, c.aBegin, c.aEnd, {edgeTo(1)});
        addNode(0, 0, c.bKey, c.bBegin, c.bEnd, {edgeTo(2)});
        EdgeQueues queues(1, group.rank);
        queueOutbound(queues);
        const Toplevel& top = toplevel(0, 0);
        SCOPED_TRACE(std::to_string(c.aKey) + " " + std::to_string(c.bKey));
        ASSERT_EQ(top.nodes.size(), c.merged ? 1u : 2u);
        EXPECT_EQ(top.nodeCount, c.merged ? 1 : 2);
        // The first node of a run gives the merged node its key.
        EXPECT_EQ(top.nodes.nodes[0].key, c.aKey);
        EXPECT_EQ(top.nodes.nodes[0].edgeCount, c.merged ? 2 : 1);
        // Merging moves edges but neither drops nor adds any, so two are queued and counted in
        // both outcomes.
        EXPECT_EQ(queues.ownQueue().size(), 2u);
        EXPECT_EQ(top.edgeCount, 2);
    }
}

// Node 170 would pass if it were compared with node 120 alone, and the four nodes would then chain
// into one although they share no common range of the needed size.
TEST_F(ExchangeTest, LaterNeighboursAreTestedAgainstTheShrunkenIntersection) {
    addSpecies(2);
    addNode(0, 0, 100, 100, 150, {edgeTo(1)});
    addNode(0, 0, 120, 110, 190, {edgeTo(2)});  // joins: 110..150
    addNode(0, 0, 170, 140, 200, {edgeTo(3)});  // overlaps 120 by 50, the run by 10
    addNode(0, 0, 180, 150, 200, {edgeTo(4)});  // joins 170
    EdgeQueues queues(1, group.rank);
    queueOutbound(queues);
    const NodeMap& map = toplevel(0, 0).nodes;
    ASSERT_EQ(map.size(), 2u);
    const Node& a = map.nodes[0];
    EXPECT_EQ(a.key, 100);
    // The union widens to 100..190 while the intersection narrows to 110..150; the next candidate
    // is measured against the latter.
    EXPECT_EQ(a.left, 100);
    EXPECT_EQ(a.right, 190);
    EXPECT_EQ(a.begin, 110);
    EXPECT_EQ(a.end, 150);
    // The node that failed to join starts a run of its own, and its intersection with 180 is
    // 150..200.
    EXPECT_EQ(map.nodes[1].key, 170);
    EXPECT_EQ(map.nodes[1].begin, 150);
    EXPECT_EQ(toplevel(0, 0).nodeCount, 2);
}

// An offset counts from the node's anchor without its sign, so it must change when the edge moves
// to another node. 130 - 20 = 110 becomes 100 + 10, and on the reverse strand 180 - 15 = 165
// becomes 200 - 35.
TEST_F(ExchangeTest, MovedEdgesKeepTheirFromStart) {
    struct Case {
        int32_t aKey, bKey;
        int16_t before, after;
    } cases[] = {{100, 130, -20, 10}, {-200, -180, -15, -35}};
    for (const Case& c : cases) {
        graph = Graph{};
        addSpecies(2);
        // The wide, equal regions make sure that the two nodes merge.
        addNode(0, 0, c.aKey, 0, 1000, {edgeTo(5, 0)});
        addNode(0, 0, c.bKey, 0, 1000, {edgeTo(9, c.before)});
        EdgeQueues queues(1, group.rank);
        queueOutbound(queues);
        auto edges = edgesOf(0, 0, c.aKey);
        ASSERT_EQ(edges.size(), 2u);
        // Target anchor 9 sorts after 5, which puts the moved edge second in the node and in the
        // queue.
        EXPECT_EQ(edges[1].toAnchor, 9);
        EXPECT_EQ(edges[1].fromOffset, c.after);
        const QueuedEdge& record = queues.ownQueue()[1];
        EXPECT_EQ(record.fromAnchor, c.aKey);
        EXPECT_EQ(record.fromOffset, c.after);
    }
}

// Nodes 100 and 110 merge between two that stay apart: node 50 shares just 0..10 with them and
// node 5000 nothing. The edges of 110 move by 10, so offsets -4 and 1 become 6 and 11.
TEST_F(ExchangeTest, MergedNodeHoldsTheSortedRunAndQueuesPerOwner) {
    group.count = 2;
    addSpecies(2);
    addSpecies(2, 1);  // its toplevels owned by process 1
    addNode(0, 0, 50, 0, 10, {edgeTo(7, -3)});
    addNode(0, 0, 100, 0, 1000,
            {edgeTo(300, 0, 1), edgeTo(200, 0, 0),
             Edge{.toSpecies = 1, .toToplevel = 0, .toAnchor = 900, .fromLength = 9, .toLength = 8}});
    addNode(0, 0, 110, 0, 1000, {edgeTo(200, -4, 0), edgeTo(250, 1, 1)});
    addNode(0, 0, 5000, 4990, 5010, {edgeTo(1), edgeTo(2)});
    EdgeQueues queues(2, group.rank);
    queueOutbound(queues);

    const Toplevel& top = toplevel(0, 0);
    ASSERT_EQ(top.nodes.size(), 3u);
    EXPECT_EQ(top.nodeCount, 3);
    EXPECT_EQ(top.edgeCount, 8);
    const Node& merged = top.nodes.nodes[1];
    EXPECT_EQ(merged.edgeCount, 5);
    auto edges = edgesOf(0, 0, 100);
    ASSERT_EQ(edges.size(), 5u);
    EXPECT_TRUE(std::is_sorted(edges.begin(), edges.end(), edgeOrder));
    int32_t anchors[5], offsets[5];
    for (int i = 0; i < 5; ++i) anchors[i] = edges[i].toAnchor, offsets[i] = edges[i].fromOffset;
    // Species and toplevel rank before the anchor, so 900 on toplevel 0 precedes 250 and 300 on
    // toplevel 1. The two edges to 200 tie up to the near offset, where 0 precedes 6.
    EXPECT_EQ(std::vector<int32_t>(anchors, anchors + 5), (std::vector<int32_t>{200, 200, 900, 250, 300}));
    EXPECT_EQ(std::vector<int32_t>(offsets, offsets + 5), (std::vector<int32_t>{0, 6, 0, 11, 0}));
    // The node after the run still owns exactly its own edges.
    auto last = edgesOf(0, 0, 5000);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].toAnchor, 1);
    EXPECT_EQ(last[1].toAnchor, 2);
    // The edge array holds 1 + 5 + 2 edges, so the merge leaves no gaps or leftovers behind.
    EXPECT_EQ(top.nodes.edges.size(), 8u);

    // The target's owner picks the queue: five edges lead to species 0 on process 0, three to
    // species 1 on process 1.
    ASSERT_EQ(queues.queues[0].size(), 5u);
    ASSERT_EQ(queues.queues[1].size(), 3u);
    const QueuedEdge& far = queues.queues[1][0];
    EXPECT_EQ(far.toSpecies, 1);
    EXPECT_EQ(far.toToplevel, 0);
    EXPECT_EQ(far.toAnchor, 900);
    EXPECT_EQ(far.fromSpecies, 0);
    EXPECT_EQ(far.fromToplevel, 0);
    EXPECT_EQ(far.fromAnchor, 100);
    EXPECT_EQ(far.toLength, 8);
    EXPECT_EQ(far.fromLength, 9);
    EXPECT_EQ(queues.queues[1][1].toAnchor, 250);
    EXPECT_EQ(queues.queues[1][1].fromOffset, 11);
}

// Nodes without edges queue nothing, whether the walk is split or not.
TEST_F(ExchangeTest, NodesWithoutEdgesQueueNothing) {
    for (unsigned threads : {1u, 2u}) {
        graph = Graph{};
        useThreads(threads);
        addSpecies(2);
        addNode(0, 0, 100, 0, 10, {});
        addNode(0, 1, 200, 0, 10, {});
        EdgeQueues queues(1, group.rank);
        queueOutbound(queues);
        exchange(queues);
        relinkInbound(queues);
        EXPECT_TRUE(queues.ownQueue().empty());
        // A node with nothing to queue still stays in its toplevel.
        EXPECT_EQ(toplevel(0, 1).nodes.size(), 1u);
    }
}

// The two nodes overlap widely enough to merge, so finding both afterwards shows that the toplevel
// was not touched. addNode, unlike addSide, adds nodes whoever owns the toplevel.
TEST_F(ExchangeTest, SkipsToplevelsOwnedElsewhere) {
    group.rank = 1;
    group.count = 2;
    addSpecies(1, 0);
    addNode(0, 0, 100, 0, 1000, {edgeTo(1)});
    addNode(0, 0, 110, 0, 1000, {edgeTo(2)});
    EdgeQueues queues(2, group.rank);
    queueOutbound(queues);
    EXPECT_EQ(toplevel(0, 0).nodes.size(), 2u);
    EXPECT_TRUE(queues.queues[0].empty());
    EXPECT_TRUE(queues.queues[1].empty());
}

TEST_F(ExchangeTest, TracesEdgesNearProbesOnEitherSide) {
    // The repeated probe must not repeat a line.
    settings.debugProbes = {{500, 0, 0}, {-500, 0, 0}, {500, 0, 0}};
    addSpecies(2);
    // A probe reaches 31 letters to either side on its own strand: 469, 531 and -531 are traced,
    // while 468, 532 and -468 are one letter too far. The edge of node 1000 leads to the probe's
    // toplevel, but its anchor 7 is out of reach.
    for (int32_t key : {-531, -468, 468, 469, 531, 532, 1000}) {
        // Separate single-letter intersections: nothing merges.
        addNode(0, 0, key, key, key,
                {Edge{.toSpecies = 0, .toToplevel = key == 1000 ? 0 : 1, .toAnchor = 7,
                      .fromLength = 61, .fromOffset = static_cast<int16_t>(key == 469 ? 0 : -3), .toLength = 50,
                      .toOffset = -5}});
    }
    // A far side within reach of the probe, on the probe's toplevel only.
    addNode(0, 1, 2000, 2000, 2000,
            {Edge{.toSpecies = 0, .toToplevel = 0, .toAnchor = 520, .fromLength = 4, .toLength = 3},
             Edge{.toSpecies = 0, .toToplevel = 1, .toAnchor = 521, .fromLength = 4, .toLength = 3}});
    openTrace();
    EdgeQueues queues(1, group.rank);
    queueOutbound(queues);
    // After the tag come the near species, toplevel, key, offset and length, then the same five
    // for the target. Offsets carry a sign even at zero, as in +0. The last line is traced for its
    // target, 520, since key 2000 is far from the probes.
    std::vector<std::string> expected = {
        "out_0\t0\t0\t-531\t-3\t61\t0\t1\t7\t-5\t50",
        "out_0\t0\t0\t469\t+0\t61\t0\t1\t7\t-5\t50",
        "out_0\t0\t0\t531\t-3\t61\t0\t1\t7\t-5\t50",
        "out_0\t0\t1\t2000\t+0\t4\t0\t0\t520\t+0\t3",
    };
    EXPECT_EQ(traceLines(), expected);
}

}  // namespace
}  // namespace trelvik
