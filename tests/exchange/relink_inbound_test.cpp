#include <regex>

#include <algorithm>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "exchange_fixture.h"
#include "stats/measure_graph.h"

namespace trelvik {
namespace {

using exchange_test::ExchangeTest;

// Two hits; the node at 130 is absorbed by the one at 100, so the edge that
// pointed at 130 must end up naming 100 with the same far start.
TEST_F(ExchangeTest, RelinksEdgesToTheMergedNode) {
    settings.debugProbes = {{160, 0, 0}};
    addSpecies(2);
    addHit(0, 0, 55, 145, 0, 1, 460, 540);   // anchors 100 and 500
    addHit(0, 0, 110, 150, 0, 1, 860, 940);  // anchors 130 and 900
    openTrace();
    EdgeQueues queues(1, group.rank);
    queueOutbound(queues);
    ASSERT_EQ(toplevel(0, 0).nodes.size(), 1u);
    exchange(queues);
    relinkInbound(queues);

    auto at900 = edgesOf(0, 1, 900);
    ASSERT_EQ(at900.size(), 1u);
    EXPECT_EQ(at900[0].toAnchor, 100);
    EXPECT_EQ(at900[0].toOffset, 10);
    auto at500 = edgesOf(0, 1, 500);
    ASSERT_EQ(at500.size(), 1u);
    EXPECT_EQ(at500[0].toAnchor, 100);
    EXPECT_EQ(at500[0].toOffset, -45);
    auto at100 = edgesOf(0, 0, 100);
    ASSERT_EQ(at100.size(), 2u);
    EXPECT_EQ(at100[0].toAnchor, 500);
    EXPECT_EQ(at100[1].toAnchor, 900);
    EXPECT_EQ(at100[1].toOffset, -40);
    EXPECT_EQ(at100[1].fromOffset, 10);
    for (const QueuedEdge& record : queues.ownQueue()) EXPECT_EQ(record.toSpecies, -1);

    // The near side of an inbound record is traced by the anchor the hit was
    // read with (130), not by the merged node's anchor (100).
    std::vector<std::string> expected = {
        "out_0\t0\t1\t900\t-40\t81\t0\t0\t130\t-20\t41",
        "in_0\t0\t0\t100\t+10\t41\t0\t1\t900\t-40\t81",
    };
    EXPECT_EQ(traceLines(), expected);
}

// Without distinct strands a node before its toplevel's start (anchor -10,
// letters -60 to 39) absorbs the next one (anchor 29, letters -20 to 79);
// the edge that pointed at 29 then names -10. Offsets count from |anchor|.
TEST_F(ExchangeTest, RelinksEdgesToANodeWhoseAnchorChangesSign) {
    settings.distinct = false;
    addSpecies(2);
    addSide(0, 0, -10, -60, 39, Edge{0, 1, 500, 100, -70, 81, -40});
    addSide(0, 1, 500, 460, 540, Edge{0, 0, -10, 81, -40, 100, -70});
    addSide(0, 0, 29, -20, 79, Edge{0, 1, 900, 100, -49, 81, -40});
    addSide(0, 1, 900, 860, 940, Edge{0, 0, 29, 81, -40, 100, -49});
    EdgeQueues queues(1, group.rank);
    queueOutbound(queues);
    ASSERT_EQ(toplevel(0, 0).nodes.size(), 1u);
    exchange(queues);
    ASSERT_TRUE(relinkInbound(queues));
    const auto at900 = edgesOf(0, 1, 900);
    ASSERT_EQ(at900.size(), 1u);
    EXPECT_EQ(at900[0].toAnchor, -10);
    EXPECT_EQ(at900[0].toOffset, -30);
}

QueuedEdge recordFrom(int32_t fromAnchor, int16_t fromOffset) {
    // Near side (0,0,100), lengths 10 near and 20 far.
    return QueuedEdge{0, 0, 100, 0, 1, fromAnchor, 10, -5, 20, fromOffset};
}

Edge edgeTo(int32_t toAnchor, int16_t toOffset) {
    return Edge{.toSpecies = 0, .toToplevel = 1, .toAnchor = toAnchor, .fromLength = 10,
                .fromOffset = -5, .toLength = 20, .toOffset = toOffset};
}

TEST_F(ExchangeTest, MissingReciprocalEdgeFailsTheRelinking) {
    struct Case {
        std::vector<Edge> edges;
        QueueRecords queue;  // already in descending order
        const char* message;
    } cases[] = {
        // The third edge's record starts one letter away; the second edge's
        // record is consumed but not at the end, so it is still counted.
        {{edgeTo(500, -40), edgeTo(600, -40), edgeTo(550, 2)},
         {recordFrom(600, -40), recordFrom(550, 3), recordFrom(500, -40)},
         "ERROR: Edge 3 \\(0 1 550 \\+2 20\\)->\\(0 0 100 -5 10\\) not found in queue \\[2\\]"},
        // Anchor 0 is on no strand and never pairs.
        {{edgeTo(0, 5)}, {recordFrom(0, 5)},
         "ERROR: Edge 1 \\(0 1 0 \\+5 20\\)->\\(0 0 100 -5 10\\) not found in queue \\[1\\]"},
        {{edgeTo(-7, 5)}, {recordFrom(7, -9)}, "ERROR: Edge 1 \\(0 1 -7 \\+5 20\\)"},
    };
    for (const Case& c : cases) {
        graph = Graph{};
        addSpecies(2);
        Toplevel& top = toplevel(0, 0);
        Node node;
        node.anchor = 100;
        top.nodes.insert(100, node);
        for (const Edge& e : c.edges) testing::appendEdgeToLastNode(top.nodes, e);
        EdgeQueues queues(1, group.rank);
        queues.ownQueue() = c.queue;
        testing::CoutCapture out;
        EXPECT_FALSE(relinkInbound(queues));
        EXPECT_TRUE(std::regex_search(out.text(), std::regex(c.message))) << out.text();
    }
}

TEST_F(ExchangeTest, EdgesStayWhenNothingIsInbound) {
    addSpecies(2);
    Toplevel& top = toplevel(0, 0);
    top.nodes.insert(100, Node{.anchor = 100});
    // The first edge uses the only record; the rest find an empty queue.
    for (const Edge& e : {edgeTo(500, -40), edgeTo(0, 1), edgeTo(9, 9)}) testing::appendEdgeToLastNode(top.nodes, e);
    EdgeQueues queues(1, group.rank);
    queues.ownQueue() = {recordFrom(490, -30)};
    relinkInbound(queues);
    EXPECT_TRUE(queues.ownQueue().empty());
    auto edges = edgesOf(0, 0, 100);
    EXPECT_EQ(edges[0].toAnchor, 490);
    EXPECT_EQ(edges[0].toOffset, -30);
    EXPECT_EQ(edges[1].toAnchor, 0);
    EXPECT_EQ(edges[2].toAnchor, 9);
    EXPECT_EQ(edges[2].toOffset, 9);
}

// The reference: every edge in walk order takes the first live matching record
// scanning from the back, after consumed records at the end are dropped.
void relinkByScan(QueueRecords& queue, std::vector<Edge>& edges) {
    auto matches = [](const Edge& e, const QueuedEdge& r) {
        return r.fromSpecies == e.toSpecies && r.fromToplevel == e.toToplevel && r.toLength == e.fromLength &&
               r.fromLength == e.toLength && sameStrand(e.toAnchor, r.fromAnchor) &&
               std::abs(e.toAnchor) + e.toOffset == std::abs(r.fromAnchor) + r.fromOffset;
    };
    for (Edge& e : edges) {
        while (!queue.empty() && queue.back().toSpecies == -1) queue.pop_back();
        if (queue.empty()) continue;
        for (size_t i = queue.size(); i-- > 0;) {
            QueuedEdge& r = queue[i];
            if (r.toSpecies == -1 || !matches(e, r)) continue;
            e.toAnchor = r.fromAnchor;
            e.toOffset = r.fromOffset;
            r.toSpecies = -1;
            break;
        }
    }
}

// The run prints the aggregated graph's figures again once edges are
// relinked: relinking must leave nodes, edge counts and lengths as they
// were, on graphs whose merged nodes take many edges from both toplevels.
TEST_F(ExchangeTest, RelinkingLeavesTheMeasuredFiguresAsAggregated) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        graph = Graph{};
        addSpecies(2);
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
        for (int i = 0; i < 150; ++i) {
            const int32_t start1 = 1 + pick(3000);
            const int32_t start2 = 1 + pick(3000);
            addHit(0, pick(2), start1, start1 + 40 + pick(80), 0, pick(2), start2, start2 + 40 + pick(80));
        }
        const GraphFigures initial = measureGraph(graph, group);
        EdgeQueues queues(1, group.rank);
        queueOutbound(queues);
        const std::string aggregated = measureGraph(graph, group, initial.power).text;
        ASSERT_TRUE(exchange(queues));
        ASSERT_TRUE(relinkInbound(queues)) << seed;
        EXPECT_EQ(measureGraph(graph, group).text, aggregated) << seed;
    }
}

// Records whose near anchors fall into the ranges of the walked nodes, as
// after merging, so that each node pairs within its own block of the queue;
// some seeds add records without an edge, which the scan from the back
// reaches before the blocks of later nodes.
// Blocks of a few records are scanned, larger ones indexed: both sizes here.
TEST_F(ExchangeTest, PairsWithinNodeBlocksLikeTheScanFromTheBack) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const int records = seed % 2 == 0 ? 400 : 40;
        graph = Graph{};
        addSpecies(2);
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const std::vector<int32_t> keys = {-40, -20, 10, 20, 30};
        const size_t n = keys.size();
        QueueRecords queue;
        std::vector<std::vector<Edge>> perNode(n);
        for (int i = 0; i < records; ++i) {
            size_t node = static_cast<size_t>(pick(static_cast<int>(n)));
            int32_t nearAnchor = keys[node] + pick(node + 1 < n ? keys[node + 1] - keys[node] : 7);
            int32_t farAnchor = (pick(2) ? 1 : -1) * (300 + 10 * pick(2));
            int32_t farStart = 280 + pick(3);
            QueuedEdge r{0, 0, nearAnchor, 0, 1, farAnchor, static_cast<int16_t>(10 + pick(2)),
                         static_cast<int16_t>(pick(5)), static_cast<int16_t>(20 + pick(2)),
                         static_cast<int16_t>(farStart - std::abs(farAnchor))};
            queue.push_back(r);
            bool orphan = seed % 3 == 0 && pick(40) == 0;
            if (!orphan) {
                int32_t oldFar = (farAnchor < 0 ? -1 : 1) * (290 + pick(20));
                perNode[node].push_back(Edge{.toSpecies = 0, .toToplevel = 1, .toAnchor = oldFar,
                                             .fromLength = r.toLength, .fromOffset = 0, .toLength = r.fromLength,
                                             .toOffset = static_cast<int16_t>(farStart - std::abs(oldFar))});
            }
        }
        std::sort(queue.begin(), queue.end(), queuedEdgeOrder);

        Toplevel& top = toplevel(0, 0);
        std::vector<Edge> walked;
        for (size_t i = 0; i < n; ++i) {
            top.nodes.insert(keys[i], Node{.anchor = keys[i]});
            std::shuffle(perNode[i].begin(), perNode[i].end(), random);
            for (const Edge& e : perNode[i]) {
                testing::appendEdgeToLastNode(top.nodes, e);
                walked.push_back(e);
            }
        }
        QueueRecords expectedQueue = queue;
        relinkByScan(expectedQueue, walked);

        EdgeQueues queues(1, group.rank);
        queues.ownQueue() = queue;
        relinkInbound(queues);
        const auto& own = queues.ownQueue();
        ASSERT_EQ(own.size(), expectedQueue.size()) << seed;
        for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(own[i].toSpecies, expectedQueue[i].toSpecies) << i;
        for (size_t i = 0; i < walked.size(); ++i) {
            EXPECT_EQ(top.nodes.edges[i].toAnchor, walked[i].toAnchor) << seed << " " << i;
            EXPECT_EQ(top.nodes.edges[i].toOffset, walked[i].toOffset) << seed << " " << i;
        }
    }
}

// The pairing must take exactly the record a scan from the back of the queue,
// skipping consumed records, would reach first: records sharing far start,
// lengths and strand may carry different far anchors.
TEST_F(ExchangeTest, PairsLikeTheScanFromTheBack) {
    auto matches = [](const Edge& e, const QueuedEdge& r) {
        return r.fromSpecies == e.toSpecies && r.fromToplevel == e.toToplevel && r.toLength == e.fromLength &&
               r.fromLength == e.toLength && sameStrand(e.toAnchor, r.fromAnchor) &&
               std::abs(e.toAnchor) + e.toOffset == std::abs(r.fromAnchor) + r.fromOffset;
    };
    for (unsigned seed = 1; seed <= 20; ++seed) {
        graph = Graph{};
        addSpecies(2);
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        auto anchorFor = [&](int strand) { return strand * (pick(2) ? 500 : 490); };
        QueueRecords queue;
        for (int i = 0; i < 300; ++i) {
            int strand = pick(2) ? 1 : -1;
            int32_t anchor = anchorFor(strand);
            int32_t start = 460 + pick(2);
            queue.push_back(QueuedEdge{0, pick(2), 100 + pick(3), 0, pick(2), anchor,
                                       static_cast<int16_t>(10 + pick(2)), static_cast<int16_t>(pick(3)),
                                       static_cast<int16_t>(20 + pick(2)),
                                       static_cast<int16_t>(start - std::abs(anchor))});
        }
        std::sort(queue.begin(), queue.end(), queuedEdgeOrder);
        // One edge per record, visited in another order, then edges left over.
        std::vector<Edge> edges;
        for (const QueuedEdge& r : queue) {
            int32_t anchor = anchorFor(r.fromAnchor < 0 ? -1 : 1);
            int32_t start = std::abs(r.fromAnchor) + r.fromOffset;
            edges.push_back(Edge{.toSpecies = r.fromSpecies, .toToplevel = r.fromToplevel,
                                 .toAnchor = anchor, .fromLength = r.toLength,
                                 .fromOffset = static_cast<int16_t>(pick(50)), .toLength = r.fromLength,
                                 .toOffset = static_cast<int16_t>(start - std::abs(anchor))});
        }
        std::shuffle(edges.begin(), edges.end(), random);
        edges.push_back(edgeTo(0, 0));
        edges.push_back(edgeTo(77, 0));

        Toplevel& top = toplevel(0, 0);
        for (int32_t key : {10, 20, 30}) top.nodes.insert(key, Node{.anchor = key});
        for (size_t i = 0; i < edges.size(); ++i) {
            top.nodes.edges.push_back(edges[i]);
            ++top.nodes.nodes[i < 100 ? 0 : (i < 250 ? 1 : 2)].edgeSize;
        }
        top.nodes.nodes[1].edgeFirst = top.nodes.nodes[0].edgeSize;
        top.nodes.nodes[2].edgeFirst = top.nodes.nodes[1].edgeFirst + top.nodes.nodes[1].edgeSize;

        QueueRecords expectedQueue = queue;
        std::vector<Edge> expectedEdges = edges;
        for (Edge& e : expectedEdges) {
            while (!expectedQueue.empty() && expectedQueue.back().toSpecies == -1) expectedQueue.pop_back();
            if (expectedQueue.empty()) continue;
            size_t i = expectedQueue.size();
            while (i-- > 0) {
                QueuedEdge& r = expectedQueue[i];
                if (r.toSpecies == -1 || !matches(e, r)) continue;
                e.toAnchor = r.fromAnchor;
                e.toOffset = r.fromOffset;
                r.toSpecies = -1;
                break;
            }
            ASSERT_NE(i, static_cast<size_t>(-1));
        }

        EdgeQueues queues(1, group.rank);
        queues.ownQueue() = queue;
        relinkInbound(queues);
        const auto& own = queues.ownQueue();
        ASSERT_EQ(own.size(), expectedQueue.size()) << seed;
        for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(own[i].toSpecies, expectedQueue[i].toSpecies) << i;
        for (size_t i = 0; i < edges.size(); ++i) {
            const Edge& got = top.nodes.edges[i];
            EXPECT_EQ(got.toAnchor, expectedEdges[i].toAnchor) << seed << " " << i;
            EXPECT_EQ(got.toOffset, expectedEdges[i].toOffset) << seed << " " << i;
        }
    }
}

}  // namespace
}  // namespace trelvik

namespace trelvik {
namespace {

using exchange_test::ExchangeTest;

// Everything relinking decides: every edge's target, and the queue left.
struct RelinkResult {
    bool relinked = false;
    std::vector<std::tuple<int32_t, int32_t, int32_t, int16_t>> edges;
    std::vector<std::pair<int32_t, int32_t>> queue;
    bool operator==(const RelinkResult&) const = default;
};

class RelinkInParts : public ExchangeTest {
protected:
    // A random consistent graph over several toplevels, queued, exchanged and
    // relinked on `threads` threads; `extra` copied records join the own
    // queue, and `moved` records take the near anchor of the record before
    // them (the order stays, but a record may lie in another node's block,
    // which the parts find only after pairing others).
    RelinkResult relink(unsigned seed, unsigned threads, int extra, int moved = 0) {
        graph = Graph{};
        useThreads(threads);
        addSpecies(3);
        addSpecies(2);
        std::mt19937 random(seed);
        auto pick = [&](uint32_t n) { return static_cast<int32_t>(random() % n); };
        for (int i = 0; i < 400; ++i) {
            const int32_t s1 = pick(2), s2 = pick(2);
            const int32_t t1 = pick(s1 == 0 ? 3 : 2), t2 = pick(s2 == 0 ? 3 : 2);
            const int32_t start1 = 1 + pick(60) * 37, start2 = 1 + pick(60) * 37;
            addHit(s1, t1, start1, start1 + 20 + pick(30), s2, t2, start2, start2 + 20 + pick(30));
        }
        RelinkResult result;
        EdgeQueues queues(1, group.rank);
        queueOutbound(queues);
        exchange(queues);
        auto& own = queues.ownQueue();
        for (int i = 0; i < extra; ++i) own.insert(own.begin(), own[static_cast<size_t>(pick(own.size()))]);
        for (int i = 0; i < moved; ++i) {
            const size_t at = 1 + static_cast<size_t>(pick(static_cast<uint32_t>(own.size() - 1)));
            if (own[at].toSpecies == own[at - 1].toSpecies && own[at].toToplevel == own[at - 1].toToplevel)
                own[at].toAnchor = own[at - 1].toAnchor;
        }
        result.relinked = relinkInbound(queues);
        for (const Species& species : graph.species)
            for (const Toplevel& toplevel : species.toplevels)
                for (const Edge& e : toplevel.nodes.edges)
                    result.edges.emplace_back(e.toSpecies, e.toToplevel, e.toAnchor, e.toOffset);
        for (const QueuedEdge& r : own) result.queue.emplace_back(r.toSpecies, r.fromAnchor);
        return result;
    }
};

// Relinking in parts side by side must give what the one walk gives, both
// when every edge pairs within its block and when extra records send the
// walk to the whole queue.
TEST_F(RelinkInParts, MatchesTheOneWalk) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        for (int extra : {0, 3}) {
            const RelinkResult walked = relink(seed, 1, extra);
            ASSERT_FALSE(walked.edges.empty());
            for (unsigned threads : {2u, 3u})
                EXPECT_TRUE(relink(seed, threads, extra) == walked) << seed << " " << extra << " " << threads;
        }
    }
}

// Parts that fail after pairing some edges must leave the queue as it was
// for the walk, which then decides alone.
TEST_F(RelinkInParts, PartsThatFailLeaveTheQueueToTheWalk) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        for (int moved : {1, 5}) {
            const RelinkResult walked = relink(seed, 1, 0, moved);
            for (unsigned threads : {2u, 3u})
                EXPECT_TRUE(relink(seed, threads, 0, moved) == walked) << seed << " " << moved << " " << threads;
        }
    }
}

}  // namespace
}  // namespace trelvik
