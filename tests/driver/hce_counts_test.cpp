/*
 * Checks the text of the species-by-species count tables by driving them through the global
 * context. prepareHceCounts sizes the table, the test fills in hit counts, and writeHitCountBlock
 * writes them; writeEdgeCountBlock then counts edges from the graph into a second block. The file
 * is read back and compared as a whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/hce_counts.h"
#include "settings/run_context.h"

namespace trelvik {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names are fixed, so each test passes its own to keep the files apart.
std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("trelvik_hce_") + name)).string();
}

TEST(HceCounts, WritesBothBlocksWithTotalsOfTheirOwnCells) {
    context = RunContext{};
    context.mpiEnabled = false;
    context.hcecount = tempPath("two.txt");
    for (auto [number, name] : {std::pair{4, "Alpha"}, std::pair{9, "Beta"}}) {
        Species s;
        s.number = number;
        s.name = name;
        context.speciesTable.push_back(std::move(s));
    }
    context.speciesCount = 2;
    prepareHceCounts();
    // Two species rows and one more for the totals.
    ASSERT_EQ(context.hceCounts.size(), 3u);
    // One hit between the species, one within Beta.
    context.hceCounts[0][1] += 1;
    // A hit between species counts once in each direction; one within Beta puts both into the same
    // cell, hence 2.
    context.hceCounts[1][0] += 1;
    context.hceCounts[1][1] += 2;
    writeHitCountBlock();
    // The totals must start again from zero, or the edge block would show 2 and 4 instead of 1 and
    // 1.
    EXPECT_EQ(context.hceCounts[2][0], 0);

    // Final graph: one owned toplevel of Alpha with a node holding two edges
    // (to Beta and to Alpha); a toplevel owned elsewhere is not counted.
    Toplevel owned;
    owned.owner = 0;
    owned.nodes.insert(10, Node{});
    owned.nodes.appendEdgeToLast(Edge{.toSpecies = 1});
    owned.nodes.appendEdgeToLast(Edge{.toSpecies = 0});
    // Copies both edges too, so counting this toplevel would turn Alpha's row from 1 1 into 2 2.
    Toplevel foreign = owned;
    foreign.owner = 1;
    context.speciesTable[0].toplevels = {owned, foreign};
    writeEdgeCountBlock();
    EXPECT_TRUE(context.hceCounts.empty());

    EXPECT_EQ(readAll(context.hcecount),
              "\t\t4\t9\n"
              "\t\tAlpha\tBeta\n"
              "4\tAlpha\t0\t1\n"
              "9\tBeta\t1\t2\n"
              "\tTOTAL\t1\t3\n"
              "\n\t\t4\t9\n"
              "\t\tAlpha\tBeta\n"
              "4\tAlpha\t1\t1\n"
              "9\tBeta\t0\t0\n"
              "\tTOTAL\t1\t1\n");
    std::filesystem::remove(context.hcecount);
}

TEST(HceCounts, NoSpeciesGivesSingleTabLines) {
    context = RunContext{};
    context.mpiEnabled = false;
    context.hcecount = tempPath("none.txt");
    prepareHceCounts();
    writeHitCountBlock();
    closeHceCounts();
    EXPECT_EQ(readAll(context.hcecount), "\t\n\t\n\tTOTAL\n");
    std::filesystem::remove(context.hcecount);
}

}  // namespace
}  // namespace trelvik
