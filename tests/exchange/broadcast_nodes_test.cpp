/*
 * Checks that broadcastNodes, called without MPI, numbers the nodes species by species and refuses
 * a species over the node limit. The fixture builds the graph, the call changes it in place, and
 * the tests read it back. A node's key survives the call, while its anchor gives way to its
 * number.
 */
#include "exchange/broadcast_nodes.h"
#include "exchange_fixture.h"

namespace trelvik {
namespace {

using exchange_test::ExchangeTest;

TEST_F(ExchangeTest, WithoutMpiBroadcastOnlyNumbers) {
    addSpecies(3);
    addSpecies(1);
    for (int32_t key : {-40, 7, 90}) addNode(0, 0, key, 0, 10, {Edge{}});
    for (int32_t key : {5, 6}) addNode(0, 2, key, 0, 10, {});
    addNode(1, 0, 300, 0, 10, {});
    broadcastNodes(graph, group, settings.portion);

    EXPECT_EQ(toplevel(0, 0).firstNode, 0);
    // An empty toplevel takes the number the next node would get, so toplevels 1 and 2 both start
    // at 3.
    EXPECT_EQ(toplevel(0, 1).firstNode, 3);
    EXPECT_EQ(toplevel(0, 2).firstNode, 3);
    EXPECT_EQ(toplevel(1, 0).firstNode, 0);
    std::vector<std::pair<int32_t, int32_t>> keysAndNumbers;
    for (int t = 0; t < 3; ++t)
        for (const Node& n : toplevel(0, t).nodes.nodes) keysAndNumbers.push_back({n.key, n.anchor});
    EXPECT_EQ(keysAndNumbers, (std::vector<std::pair<int32_t, int32_t>>{{-40, 0}, {7, 1}, {90, 2}, {5, 3}, {6, 4}}));
    EXPECT_EQ(toplevel(1, 0).nodes.nodes[0].anchor, 0);
    EXPECT_EQ(toplevel(0, 0).nodes.edges.size(), 3u);
    EXPECT_EQ(toplevel(0, 0).nodeCount, 3);
}

// The star file header counts 8 bytes a node in 32 bits; a species past the
// limit stops the run instead of wrapping it.
TEST_F(ExchangeTest, SpeciesPastTheNodeLimitIsRefused) {
    addSpecies(1);
    addSpecies(2);
    addNode(0, 0, 4, 0, 10, {});
    for (int32_t key : {-3, 8}) addNode(1, 0, key, 0, 10, {});
    for (int32_t key : {5, 6, 7}) addNode(1, 1, key, 0, 10, {});
    // Species 1 holds 2 + 3 = 5 nodes over its two toplevels: a limit of 5 still passes, 4 does
    // not.
    for (int64_t limit : {5, 4}) {
        SCOPED_TRACE(limit);
        testing::CoutCapture out;
        EXPECT_EQ(broadcastNodes(graph, group, settings.portion, limit), limit == 5);
        EXPECT_EQ(out.text(), limit == 5 ? "" : "Species org1 has more than 4 nodes (a star file holds at most that many)\n");
    }
}

}  // namespace
}  // namespace trelvik
