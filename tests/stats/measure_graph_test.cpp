/*
 * Builds small graphs in memory and compares the report of measureGraph with exact text. The
 * fixture's graph and group are shared by the helpers: species are added first, then their
 * toplevels are filled, then the graph is measured. Changing the rank in the group lets one test
 * play several processes in turn.
 */
#include <gtest/gtest.h>


#include "support/test_support.h"
#include "stats/measure_graph.h"

namespace trelvik {
namespace {

class MeasureGraphTest : public ::testing::Test {
protected:
    void addSpecies(const std::string& id, int toplevels) {
        Species species;
        species.organismId = id;
        species.toplevels.resize(static_cast<size_t>(toplevels));
        for (Toplevel& t : species.toplevels) t.owner = 0;
        species.toplevelCount = toplevels;
        graph.species.push_back(std::move(species));
    }

    // One node per entry of `edgesPerNode`, each edge with fromLength 10.
    void fill(int s, int t, std::initializer_list<int> edgesPerNode) {
        // The species and toplevel must already exist, since neither index is checked.
        Toplevel& top = graph.species[s].toplevels[t];
        int32_t key = 1;
        for (int count : edgesPerNode) {
            // The node goes in before its edges because the append helper always targets the last
            // node.
            top.nodes.insert(key++, Node{.edgeCount = count});
            for (int i = 0; i < count; ++i) testing::appendEdgeToLastNode(top.nodes, Edge{.fromLength = 10});
            // These totals are kept in step by hand; inserting into the map does not update them.
            ++top.nodeCount;
            top.edgeCount += count;
        }
    }

    std::string measure() {
        return measureGraph(graph, group).text;
    }

    Graph graph;
    ProcessGroup group;
};

TEST_F(MeasureGraphTest, PrintsTotalsSpeciesAndToplevelAverages) {
    addSpecies("orgA", 4);
    addSpecies("orgB", 3);
    fill(0, 0, {1, 2, 3, 4});
    fill(0, 2, {2, 2, 2});
    fill(0, 3, {9, 9});
    // Its 2 nodes and 18 edges therefore stay out of the orgA line, which shows 4 + 3 nodes and 10
    // + 6 edges.
    graph.species[0].toplevels[3].owner = 1;  // measured by its owner only
    fill(1, 0, {1, 3, 5});
    // Averages drop the fraction: 25 / 10 gives degree 2, and over 7 sequences 10 / 7 gives 1 and
    // 25 / 7 gives 3. The count includes empty and foreign toplevels, but the ranges come from the
    // three filled, owned ones.
    EXPECT_EQ(measure(),
              "Graph totals: nodes=10 edges=25 power=250 degree=2(1...5)\n"
              "orgA: nodes=7 edges=16\n"
              "orgB: nodes=3 edges=9\n"
              "Sequences: count=7 nodes=1(3...4) edges=3(6...10)\n");
    group.rank = 1;
    EXPECT_EQ(measure(), "");
}

// Each process learns its own part's power, and a power passed back in is
// printed as it is, without walking the edges again.
TEST_F(MeasureGraphTest, PartPowerComesBackAndCanBeGivenAgain) {
    addSpecies("orgA", 2);
    fill(0, 0, {1, 2});
    fill(0, 1, {9, 9});
    graph.species[0].toplevels[1].owner = 1;
    const GraphFigures walked = measureGraph(graph, group);
    EXPECT_EQ(walked.power, 30);
    EXPECT_EQ(measureGraph(graph, group, walked.power).text, walked.text);
    EXPECT_NE(measureGraph(graph, group, 7).text.find(" power=7 degree=1(1...2)\n"), std::string::npos);
    group.rank = 1;
    const GraphFigures other = measureGraph(graph, group);
    EXPECT_EQ(other.text, "");
    // Only the foreign toplevel counts for rank 1: 18 edges of length 10.
    EXPECT_EQ(other.power, 180);
}

TEST_F(MeasureGraphTest, EmptyGraphsPrintWithoutDividingByZero) {
    addSpecies("orgA", 2);
    // With nothing measured, each minimum still shows the largest 32-bit int and each maximum 0.
    EXPECT_EQ(measure(),
              "Graph totals: nodes=0 edges=0 power=0 degree=0(2147483647...0)\n"
              "orgA: nodes=0 edges=0\n"
              "Sequences: count=2 nodes=0(2147483647...0) edges=0(2147483647...0)\n");
    graph = Graph{};
    EXPECT_EQ(measure(),
              "Graph totals: nodes=0 edges=0 power=0 degree=0(2147483647...0)\n"
              "Sequences: count=0 nodes=0(2147483647...0) edges=0(2147483647...0)\n");
}

}  // namespace
}  // namespace trelvik
