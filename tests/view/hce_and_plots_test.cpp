// HCE counts read back with their checks; the pictures stay small and show
// both strands, whatever the size of the graph.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "view/hce_table.h"
#include "view/plots.h"
#include "view/view_graph_fixture.h"

namespace trelvik::view {
namespace {

// The hit counts, a blank line, then the edge counts in the same layout. TOTAL has to match the
// column sums, 4 + 7 = 11 and 7 + 0 = 7 in the first block, so an edit to a count needs its total
// changed as well.
const std::string kCounts =
    "\t\t1\t2\n\t\tHomo_sapiens\tMus_musculus\n1\tHomo_sapiens\t4\t7\n2\tMus_musculus\t7\t0\n\tTOTAL\t11\t7\n"
    "\n\t\t1\t2\n\t\tHomo_sapiens\tMus_musculus\n1\tHomo_sapiens\t3\t6\n2\tMus_musculus\t6\t0\n\tTOTAL\t9\t6\n";

// The shortened text at the end is cut after the first of the two line ends, which leaves the
// TOTAL line complete; without its line end the text would be refused.
TEST(HceTables, ReadsHitAndEdgeBlocks) {
    const HceTables tables = parseHceTables("hce.txt", kCounts);
    EXPECT_EQ(tables.numbers, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(tables.names[1], "Mus_musculus");
    EXPECT_EQ(tables.hits, (CountMatrix{{4, 7}, {7, 0}}));
    EXPECT_EQ(tables.edges, (CountMatrix{{3, 6}, {6, 0}}));
    // A run stopped after counting hits has the first block only.
    EXPECT_TRUE(parseHceTables("hce.txt", kCounts.substr(0, kCounts.find("\n\n") + 1)).edges.empty());
}

TEST(HceTables, RefusesDamagedFilesNamingTheLine) {
    // Changes the first occurrence only, which puts the damage in the hits block. The text to
    // replace must occur in kCounts, or std::string::replace throws.
    auto replaced = [](std::string from, std::string to) {
        std::string text = kCounts;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        // A std::string with an explicit length, since one text holds a NUL character that would
        // end a C string early.
        std::string text;
        const char* message;
    } cases[] = {
        {"", "ends before the species numbers"},
        {std::string("STF\0garbage\n", 12), "line 1: not a species number line"},
        {kCounts.substr(0, 40), "line 3: the last line has no line end"},
        {kCounts.substr(0, kCounts.find("2\tMus")), "ends before the last species row"},
        {kCounts.substr(0, kCounts.size() - 1), "the last line has no line end"},
        {replaced("\tTOTAL\t11", "\tTOTAL\t12"), "line 5: TOTAL of column 1 is '12', the column adds up to 11"},
        {replaced("Homo_sapiens\t4", "Homo_sapiens\t-4"), "line 3: count '-4'"},
        {replaced("2\tMus_musculus\t7", "3\tMus_musculus\t7"), "line 4: expected the row of species 2"},
        {kCounts + "x\n", "unexpected text after the edge counts"},
        {"\t\t" + std::string(3000, '1') + "\n", "species number"},
        {"\t\t1" + std::string(2000, '\t') + "\n", "species cannot fit"},
    };
    for (const auto& c : cases) {
        try {
            parseHceTables("out/hce.txt", c.text);
            // Reached only when the parser returned without throwing; the remaining cases still
            // run.
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const InputError& error) {
            const std::string message = error.what();
            // Every message has to begin with the path as it was passed in, so that a user sees
            // which file is meant.
            EXPECT_TRUE(message.starts_with("out/hce.txt: ")) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

TEST(Plots, DotPlotColoursEdgesByStrand) {
    const std::string svg = dotPlotSvg(testing::smallGraph(), 0, 1);
    EXPECT_TRUE(svg.starts_with("<?xml"));
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    // Edges are counted from the first species to the second only; the two that lead back are not
    // added.
    EXPECT_NE(svg.find("hsa vs mmu dot plot: 2 edges"), std::string::npos);
    // One cell each: hsa 0 (reverse) with mmu 0 (forward), hsa 1 with mmu 0.
    EXPECT_NE(svg.find("<path fill=\"#67000d\""), std::string::npos) << "opposite strand";
    // Each strand has a path of its own colour, so finding both fills shows that both kinds of
    // edge were drawn.
    EXPECT_NE(svg.find("<path fill=\"#08306b\""), std::string::npos) << "same strand";
    EXPECT_NE(svg.find(">chr1</text>"), std::string::npos);
    EXPECT_NE(svg.find(">scaf1</text>"), std::string::npos);
}

// Thousands of toplevels and a million edges from one species to the other:
// half along the diagonal (blocks of toplevels on opposite strands), half
// at random.
ViewGraph largeGraph() {
    // Gives 125 nodes per toplevel. The division must leave no remainder, or the last nodes would
    // name a toplevel past the end of the list.
    constexpr int32_t kToplevels = 4000, kNodes = 500000, kPerToplevel = kNodes / kToplevels;
    ViewGraph graph;
    graph.distinct = true;
    graph.hasEdges = true;
    // A fixed seed makes the same graph on every run.
    std::mt19937 random(11);
    for (int s = 0; s < 2; ++s) {
        ViewSpecies species;
        species.organismId = s == 0 ? "big1" : "big2";
        for (int32_t t = 0; t < kToplevels; ++t) {
            // Lengths vary from 20,000 to 24,999. The last two numbers are the count of the
            // toplevel's nodes and the index of its first one.
            species.toplevels.push_back(
                {t + 1, "scaffold_" + std::to_string(t), 20000 + (t * 7919) % 5000, kPerToplevel, t * kPerToplevel});
        }
        species.edgeStart.push_back(0);
        for (int32_t n = 0; n < kNodes; ++n) {
            const int32_t toplevel = n / kPerToplevel;
            // The last node of a toplevel covers 18600 to 18699, which fits the shortest length of
            // 20,000.
            const int32_t begin = (n % kPerToplevel) * 150;
            // In the second species, toplevels 300 to 599, 900 to 1199 and so on are turned, so
            // the diagonal alternates between same and opposite strands.
            const int8_t orientation = s == 1 && (toplevel / 300) % 2 == 1 ? -1 : 1;
            species.nodes.push_back({toplevel, begin, begin, begin + 99, begin, begin + 99, 2, orientation});
            // The edge to the same node number makes the diagonal; the next one goes to a random
            // node.
            species.edges.push_back({1 - s, n, 100});
            species.edges.push_back({1 - s, static_cast<int32_t>(random() % kNodes), 100});
            species.edgeStart.push_back(species.edgeStart.back() + 2);
        }
        graph.species.push_back(std::move(species));
    }
    return graph;
}

TEST(Plots, StaySmallForLargeGraphs) {
    const ViewGraph graph = largeGraph();
    const std::string dots = dotPlotSvg(graph, 0, 1);
    // 500,000 nodes with two edges each, counted from the first species only.
    EXPECT_NE(dots.find("1,000,000 edges"), std::string::npos);
    // 2 MiB is about two bytes per edge, so a picture with an element for each edge could not
    // pass.
    EXPECT_LT(dots.size(), 2u << 20);
    EXPECT_LT(degreeHistogramSvg(graph).size(), 64u << 10);
    // A heatmap of 1000 species gathers them into groups.
    std::vector<std::string> names;
    CountMatrix counts(1000, std::vector<int64_t>(1000));
    for (size_t i = 0; i < 1000; ++i) {
        names.push_back("species_" + std::to_string(i));
        // Counts from 0 to 4,999 in a regular pattern, so the colours vary over the whole matrix.
        for (size_t j = 0; j < 1000; ++j) counts[i][j] = static_cast<int64_t>((i * 31 + j * 17) % 5000);
    }
    const std::string heat = heatmapSvg(names, {{"Hits", counts}, {"Edges", counts}}, "Large");
    // Groups of 7 turn 1,000 species into 143 rows and columns, the last group holding 6. Two
    // ungrouped matrices would need two million cells within the 2 MiB allowed below.
    EXPECT_NE(heat.find("species gathered in groups of 7"), std::string::npos);
    EXPECT_LT(heat.size(), 2u << 20);
}

}  // namespace
}  // namespace trelvik::view
