// Node lines, BEDPE lines with their filters, degree bins and the summary.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "run/degree_bins.h"
#include "view/text_outputs.h"
#include "run/view_graph_fixture.h"

namespace trelvik::view {
namespace {

// Writes the small graph through the filter and returns the lines as one string, which the tests
// compare whole, order included.
std::string bedpe(const RecordFilter& filter, BedpeRanges ranges = BedpeRanges::elements) {
    std::ostringstream out;
    writeBedpe(testing::smallGraph(), filter, ranges, out);
    return out.str();
}

// Parses a region into a filter. A text that does not parse fails the test with the parser's own
// message, but the test goes on.
RecordFilter region(const std::string& text) {
    RecordFilter filter;
    std::string error;
    EXPECT_TRUE(parseRegion(text, filter, error)) << text << ": " << error;
    return filter;
}

// The places come from the nodes' ranges. The edge back from mmu:0 in kFromMmu scores 30 instead
// of 40: each direction is an edge of its own with its own score, and its line swaps the two ends
// and their strands.
const std::string kFromHsa0 = "chr1\t100\t140\tscaf1\t190\t220\thsa:0->mmu:0\t40\t-\t+\n";
const std::string kFromHsa1 = "chr1\t290\t310\tscaf1\t190\t220\thsa:1->mmu:0\t20\t+\t+\n";
const std::string kFromMmu =
    "scaf1\t190\t220\tchr1\t100\t140\tmmu:0->hsa:0\t30\t+\t-\n"
    "scaf1\t190\t220\tchr1\t290\t310\tmmu:0->hsa:1\t20\t+\t+\n";

TEST(Bedpe, WritesHalfOpenElementRangesOfBothEndsWithStrands) {
    EXPECT_EQ(bedpe({}), kFromHsa0 + kFromHsa1 + kFromMmu);
}

// The hits' order differs from the elements' order: of the mmu lines, 185 comes before 195
// although its edge is the second. The region scaf1:206-210 means 205 to 210 with an exclusive
// end, so the hit at 185 to 205 just misses it and the one at 195 to 235 is kept.
TEST(Bedpe, WritesTheHitsRegionsSortedByTheFirstOne) {
    const std::string expected =
        "chr1\t98\t138\tscaf1\t195\t235\thsa:0->mmu:0\t40\t-\t+\n"
        "chr1\t288\t308\tscaf1\t185\t205\thsa:1->mmu:0\t20\t+\t+\n"
        "scaf1\t185\t205\tchr1\t288\t308\tmmu:0->hsa:1\t20\t+\t+\n"
        "scaf1\t195\t235\tchr1\t98\t138\tmmu:0->hsa:0\t30\t+\t-\n";
    EXPECT_EQ(bedpe({}, BedpeRanges::hits), expected);
    // A region keeps the lines whose own hit region overlaps it.
    EXPECT_EQ(bedpe(region("scaf1:206-210"), BedpeRanges::hits), expected.substr(expected.rfind("scaf1\t195")));
}

// Lines of a sequence with more edges than one part of the threaded sort and
// formatting come out sorted and the same whatever the thread count.
TEST(Bedpe, ManyLinesComeOutSortedAndTheSameOnAnyNumberOfThreads) {
    // One species with edges to itself: 1,000 nodes of 200 edges each, 200,000 lines in all.
    ViewGraph graph;
    ViewSpecies one;
    one.organismId = "one";
    // The length leaves room for all hits: starts stay below 999,000 and the hits are 60 long, so
    // no line is left out of the count expected below.
    one.toplevels = {{1, "chr", 1000000, 1000, 0, {}}};
    uint32_t random = 12345;
    // A linear congruential generator on unsigned numbers, whose overflow is well defined. The
    // shift drops the lowest 8 bits, which repeat after short periods.
    auto next = [&random] { return (random = random * 1103515245u + 12345u) >> 8; };
    one.edgeStart.push_back(0);
    for (int32_t i = 0; i < 1000; ++i) {
        one.nodes.push_back({0, i * 1000 + 500, i * 1000, i * 1000 + 900, i * 1000 + 100, i * 1000 + 800, 200, 1});
        for (int k = 0; k < 200; ++k) {
            // Four of a node's 200 edges (k = 0, 50, 100, 150) start at 5000 instead, which makes
            // at least 4,000 lines with equal keys.
            const auto start = static_cast<int32_t>(next() % 999000);
            // A few regions start alike, so that ties keep the edge order.
            one.edges.push_back({0, static_cast<int32_t>(next() % 1000), 60, k % 50 == 0 ? 5000 : start,
                                 static_cast<int32_t>(next() % 999000), 60, 60});
        }
        one.edgeStart.push_back(static_cast<int64_t>(one.edges.size()));
    }
    graph.species = {one};
    std::string first;
    // One thread has to come first, as its output is the reference for the others.
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        std::ostringstream out;
        EXPECT_EQ(writeBedpe(graph, {}, BedpeRanges::hits, out, threads), 200000);
        if (threads == 1) {
            first = out.str();
            std::istringstream lines(first);
            std::string line;
            long previous = -1;
            while (std::getline(lines, line)) {
                // The start is the second column; stol stops at the tab after it.
                const long start = std::stol(line.substr(line.find('\t') + 1));
                ASSERT_LE(previous, start) << line;
                previous = start;
            }
        } else {
            // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of 200,000
            // lines.
            EXPECT_TRUE(out.str() == first) << threads << " threads";
        }
    }
}

TEST(Bedpe, KeepsEdgesByPairSpeciesToplevelAndOverlappingRegion) {
    RecordFilter pair;
    pair.fromSpecies = 1;
    pair.toSpecies = 0;
    EXPECT_EQ(bedpe(pair), kFromMmu);
    // The toplevel is matched against the edge's first end only, so the mmu lines, which have chr1
    // at their second end, are not kept.
    RecordFilter toplevel;
    toplevel.toplevel = "chr1";
    EXPECT_EQ(bedpe(toplevel), kFromHsa0 + kFromHsa1);
    // 1-based inclusive regions against 0-based half-open ranges, at their edges.
    const struct {
        // In 1-based terms hsa:0 covers 101 to 140 and hsa:1 covers 291 to 310, so 141-290 is
        // exactly the gap between them and one more base on either side reaches a line. Commas in
        // numbers are accepted, and a name without a range takes the whole toplevel.
        const char* region;
        std::string expected;
    } cases[] = {
        {"chr1:1-100", ""},
        {"chr1:101-101", kFromHsa0},
        {"chr1:140-290", kFromHsa0},
        {"chr1:141-290", ""},
        {"chr1:141-291", kFromHsa1},
        {"chr1:1,000-1,000", ""},
        {"chr1:140-291", kFromHsa0 + kFromHsa1},
        {"chr2", ""},
        {"scaf1:220-220", kFromMmu},
    };
    for (const auto& c : cases) EXPECT_EQ(bedpe(region(c.region)), c.expected) << c.region;
}

// Refused are an empty text, a start of 0 in 1-based numbers, an end before its start, letters for
// numbers, a missing name and a missing end.
TEST(Bedpe, RefusesRegionsThatAreNone) {
    for (const char* text : {"", "chr1:0-5", "chr1:9-5", "chr1:a-b", ":1-5", "chr1:5-"}) {
        RecordFilter filter;
        std::string error;
        EXPECT_FALSE(parseRegion(text, filter, error)) << text;
    }
    // The name holds a colon itself, so the range is split off at the last one. Start 1,001
    // becomes 1000 and the end stays 2000, which turns 1-based inclusive into 0-based half-open.
    const RecordFilter filter = region("HLA:A:1,001-2,000");
    EXPECT_EQ(filter.toplevel, "HLA:A");
    EXPECT_EQ(filter.start, 1000);
    EXPECT_EQ(filter.end, 2000);
}

TEST(Nodes, WritesOneLinePerNodeWithAnchorStrandAndHalfOpenRange) {
    std::ostringstream out;
    // The returned count leaves out the header line. Nodes without edges are written too, like hsa
    // node 2.
    EXPECT_EQ(writeNodes(testing::smallGraph(), {}, out), 4);
    EXPECT_EQ(out.str(),
              "#species\ttoplevel\tnode\tanchor\tstrand\tstart\tend\tedges\n"
              "hsa\tchr1\t0\t-120\t-\t100\t140\t1\n"
              "hsa\tchr1\t1\t300\t+\t290\t310\t1\n"
              "hsa\tchr2\t2\t50\t+\t40\t60\t0\n"
              "mmu\tscaf1\t0\t204\t+\t190\t220\t2\n");
    // With no orientation on the nodes, the strand column holds a dot instead of a sign.
    ViewGraph plain = testing::smallGraph();
    plain.distinct = false;
    for (ViewSpecies& species : plain.species) {
        for (ViewNode& node : species.nodes) node.orientation = 0;
    }
    RecordFilter filter;
    filter.fromSpecies = 1;
    std::ostringstream one;
    writeNodes(plain, filter, one);
    EXPECT_EQ(one.str(),
              "#species\ttoplevel\tnode\tanchor\tstrand\tstart\tend\tedges\nmmu\tscaf1\t0\t204\t.\t190\t220\t2\n");
}

// A run uses hits past a toplevel's end or before its start as given; the
// lines whose ranges are off their sequences are left out and counted.
TEST(Bedpe, LeavesOutAndCountsRangesOffTheirSequences) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*change)(ViewGraph&);
        std::string hits, elements, nodes;
        int64_t hitsOut, elementsOut, nodesOut;
    };
    // The hit between hsa:1 and mmu:0 ends at 205 on scaf1, so its two lines survive in both
    // cases.
    const std::string hsa1 = "chr1\t288\t308\tscaf1\t185\t205\thsa:1->mmu:0\t20\t+\t+\n";
    const std::string mmu1 = "scaf1\t185\t205\tchr1\t288\t308\tmmu:0->hsa:1\t20\t+\t+\n";
    // Hits and elements are judged by their own ranges. Past the end, one edge's hit is off in
    // both directions, which leaves out 2 lines, but the node mmu:0 is an end of all 4 edges, so
    // no element line remains. Before the start, only the edge between hsa:0 and mmu:0 is
    // affected, again in both directions.
    const Case cases[] = {
        // scaf1 ends at 210: the hit at mmu 195+40 and the node's range 190..219 reach past it.
        {"past the end", [](ViewGraph& g) { g.species[1].toplevels[0].length = 210; }, hsa1 + mmu1, "",
         "hsa\tchr2\t2\t50\t+\t40\t60\t0\n", 2, 4, 1},
        // The hit at hsa 98+40 moved to -2+40, and its node's range with it.
        {"before the start",
         [](ViewGraph& g) {
             // The hit is stored once in each direction, so both edges must move, and the node's
             // begin is moved separately for the element ranges.
             g.species[0].edges[0].fromStart = -2;
             g.species[1].edges[0].toStart = -2;
             g.species[0].nodes[0].begin = -2;
         },
         hsa1 + mmu1, kFromHsa1 + kFromMmu.substr(kFromMmu.find('\n') + 1), "", 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewGraph graph = testing::smallGraph();
        c.change(graph);
        // Starts at a value no count can have, so a call that left it unset would show. Each call
        // sets it afresh: the first case expects 2, 4 and 1, not a running sum.
        int64_t leftOut = -1;
        std::ostringstream hits, elements, nodes;
        EXPECT_EQ(writeBedpe(graph, {}, BedpeRanges::hits, hits, 2, &leftOut), 2);
        EXPECT_EQ(hits.str(), c.hits);
        EXPECT_EQ(leftOut, c.hitsOut);
        writeBedpe(graph, {}, BedpeRanges::elements, elements, 1, &leftOut);
        EXPECT_EQ(elements.str(), c.elements);
        EXPECT_EQ(leftOut, c.elementsOut);
        EXPECT_EQ(writeNodes(graph, {}, nodes, &leftOut), 3);
        EXPECT_NE(nodes.str().find(c.nodes), std::string::npos) << nodes.str();
        EXPECT_EQ(leftOut, c.nodesOut);
    }
}

// Bins 0 to 4 hold one value each. From bin 5 on, bin k ends at 2 to the power k - 2: bin 5 is 5
// to 8, bin 6 is 9 to 16, and bin 22 ends at 1 << 20, so one more falls in bin 23.
TEST(DegreeBins, AreSingleValuesUpToFourThenPowersOfTwo) {
    const struct {
        int64_t degree;
        size_t bin;
    } cases[] = {{0, 0}, {4, 4}, {5, 5}, {8, 5}, {9, 6}, {16, 6}, {17, 7}, {1 << 20, 22}, {(1 << 20) + 1, 23}};
    for (const auto& c : cases) {
        EXPECT_EQ(degreeBinOf(c.degree), c.bin) << c.degree;
        const std::vector<DegreeBin> bins = degreeBins(c.degree);
        // The list for a highest degree ends with the bin that holds it, so its size is that bin's
        // index plus one.
        ASSERT_EQ(bins.size(), c.bin + 1);
        EXPECT_LE(bins.back().low, c.degree);
        EXPECT_GE(bins.back().high, c.degree);
    }
    // The last bin keeps its full width, 33 to 64, although the highest degree asked for is 40.
    EXPECT_EQ(degreeBins(40)[8].label(), "33-64");
    EXPECT_EQ(degreeBins(40)[2].label(), "2");
}

// The mean is edges over nodes: 2 / 3 = 0.67 for hsa, 2 / 1 = 2.00 for mmu and 4 / 4 = 1.00 for
// all. The line "all 1 2 1" counts nodes by degree: one without edges, two with one and one with
// two.
TEST(Summary, GivesPerSpeciesAndWholeGraphFigures) {
    std::ostringstream out;
    HceTables hce;
    hce.numbers = {1, 2};
    hce.names = {"Homo_sapiens", "Mus_musculus"};
    hce.hits = {{0, 7}, {7, 0}};
    writeSummary(testing::smallGraph(), "config.ini", &hce, out);
    const std::string text = out.str();
    for (const char* line :
         {"  hsa      Homo_sapiens          2   1,500      3      2         0.67           1",
          "  mmu      Mus_musculus          1     800      1      2         2.00           2",
          "  all                            3   2,300      4      4         1.00           2", "  all      1  2  1",
          "  hsa          0    2", "  mmu          2    0",
          "Hits per species pair (HCE counts file; a hit counts for both its species, twice within one)",
          "  hsa          0    7"}) {
        // The added line end makes sure that nothing follows the last column, and a failure prints
        // the whole summary.
        EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << text;
    }
}

}  // namespace
}  // namespace trelvik::view
