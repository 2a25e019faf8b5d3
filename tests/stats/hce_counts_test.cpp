#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/partial_files.h"
#include "stats/hce_counts.h"
#include "support/test_support.h"

namespace trelvik {
namespace {

using testing::readFile;

// One folder for this process's files; ctest runs each test in a process of its own.
std::string tempPath(const char* name) {
    static const testing::TempDir dir;
    return dir.file(name);
}

// The edges are counted on one thread or on several, with the same table.
class HceCountsThreads : public ::testing::TestWithParam<unsigned> {};

TEST_P(HceCountsThreads, WritesBothBlocksWithTotalsOfTheirOwnCells) {
    const std::string path = tempPath("two.txt");
    ProcessGroup group;
    group.threads = GetParam();
    Graph graph;
    for (auto [number, name] : {std::pair{4, "Alpha"}, std::pair{9, "Beta"}}) {
        Species s;
        s.number = number;
        s.name = name;
        graph.species.push_back(std::move(s));
    }
    HceCounts counts(path, graph, group);
    HceMatrix& matrix = counts.matrix();
    ASSERT_EQ(matrix.size(), 3u);
    // One hit between the species, one within Beta.
    matrix[0][1] += 1;
    matrix[1][0] += 1;
    matrix[1][1] += 2;
    counts.writeHitCountBlock(graph);
    EXPECT_EQ(matrix[2][0], 0);

    // Final graph: one owned toplevel of Alpha with a node holding two edges
    // (to Beta and to Alpha); a toplevel owned elsewhere is not counted.
    Toplevel owned;
    owned.owner = 0;
    owned.nodes.insert(10, Node{});
    testing::appendEdgeToLastNode(owned.nodes, Edge{.toSpecies = 1});
    testing::appendEdgeToLastNode(owned.nodes, Edge{.toSpecies = 0});
    Toplevel foreign = owned;
    foreign.owner = 1;
    graph.species[0].toplevels = {owned, foreign, Toplevel{}, owned};
    graph.species[1].toplevels = {foreign, owned};
    graph.species[1].toplevels[1].nodes.edges[1].toSpecies = 1;
    counts.writeEdgeCountBlock(graph, group);
    EXPECT_TRUE(matrix.empty());
    EXPECT_TRUE(counts.partial());
    ASSERT_TRUE(counts.close());
    EXPECT_FALSE(std::filesystem::exists(path));  // the run's commit names it
    ASSERT_TRUE(takeFinalName(path));

    EXPECT_EQ(readFile(path),
              "\t\t4\t9\n"
              "\t\tAlpha\tBeta\n"
              "4\tAlpha\t0\t1\n"
              "9\tBeta\t1\t2\n"
              "\tTOTAL\t1\t3\n"
              "\n\t\t4\t9\n"
              "\t\tAlpha\tBeta\n"
              "4\tAlpha\t2\t2\n"
              "9\tBeta\t0\t2\n"
              "\tTOTAL\t2\t4\n");
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Threads, HceCountsThreads, ::testing::Values(1u, 3u));

TEST(HceCounts, NoSpeciesGivesSingleTabLines) {
    const std::string path = tempPath("none.txt");
    const Graph graph;
    HceCounts counts(path, graph, ProcessGroup{});
    counts.writeHitCountBlock(graph);
    ASSERT_TRUE(counts.close());
    ASSERT_TRUE(takeFinalName(path));
    EXPECT_EQ(readFile(path), "\t\n\t\n\tTOTAL\n");
    std::filesystem::remove(path);
}

// A device under the name is written to directly, and its write errors are
// told; a folder under the name refuses the file before anything is counted.
TEST(HceCounts, WriteErrorsAndUnusableNamesAreTold) {
    const Graph graph;
    if (std::filesystem::exists("/dev/full")) {
        testing::CoutCapture out;
        HceCounts counts("/dev/full", graph, ProcessGroup{});
        EXPECT_TRUE(counts.opened());
        EXPECT_FALSE(counts.partial());
        counts.writeHitCountBlock(graph);
        EXPECT_FALSE(counts.close());
        EXPECT_EQ(out.text(), "Cannot write HCE counts to /dev/full: No space left on device\n");
    }
    const std::string folder = tempPath("folder");
    std::filesystem::create_directories(folder);
    testing::CoutCapture out;
    HceCounts counts(folder, graph, ProcessGroup{});
    EXPECT_FALSE(counts.opened());
    EXPECT_FALSE(counts.close());
    EXPECT_EQ(out.text(), "Cannot write HCE counts to " + folder + ": Is a directory\n");
    EXPECT_FALSE(std::filesystem::exists(folder + ".partial"));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace trelvik
