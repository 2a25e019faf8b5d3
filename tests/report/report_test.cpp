/*
 * Tests the parts behind an HTML report on compared genomes: trees built from distances, compact
 * number packing, line segments joined from hits, the page itself and the list of files beside it.
 * The tree, packing and segment tests use inputs small enough to work out by hand. The page tests
 * write a config into a temporary folder, point a ReportInput at a small graph and search the text
 * that reportHtml returns. Two helpers serve them: pairOf builds a two-species graph from bare
 * hits, and pageData cuts the data out of a finished page.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "run/view_graph_fixture.h"
#include "pairs/pair_table.h"
#include "report/hit_segments.h"
#include "report/packed_numbers.h"
#include "report/pair_tree.h"
#include "report/report.h"
#include "report/run_folder.h"
#include "support/test_support.h"

namespace trelvik::report {
namespace {

TEST(PairTree, JoinsTheClosestFirstAndListsTheirLeavesTogether) {
    // 0 and 2 close, 1 and 3 close, the two pairs far apart.
    const std::vector<std::vector<double>> distance{
        {0, 0.8, 0.1, 0.9}, {0.8, 0, 0.7, 0.2}, {0.1, 0.7, 0, 0.8}, {0.9, 0.2, 0.8, 0}};
    // Leaves keep their matrix indexes 0 to 3 and each join takes the next number, so the joins
    // here are nodes 4, 5 and 6, and children[k] and height[k] describe node 4 + k.
    const GenomeTree tree = averageLinkageTree(distance);
    ASSERT_EQ(tree.children.size(), 3u);
    EXPECT_EQ(tree.children[0], (std::pair<int32_t, int32_t>{0, 2}));
    EXPECT_EQ(tree.children[1], (std::pair<int32_t, int32_t>{1, 3}));
    // A join's height is half the distance it closes: 0.1 between leaves 0 and 2 puts the node
    // 0.05 above both.
    EXPECT_DOUBLE_EQ(tree.height[0], 0.05);
    // Average linkage: the mean of the four distances between the pairs.
    EXPECT_DOUBLE_EQ(tree.height[2], (0.8 + 0.9 + 0.7 + 0.8) / 4 / 2);
    EXPECT_EQ(tree.leafOrder, (std::vector<int32_t>{0, 2, 1, 3}));
    // The smaller subtree first, whichever was joined first.
    EXPECT_EQ(averageLinkageTree({{0, 0.2, 0.6}, {0.2, 0, 0.6}, {0.6, 0.6, 0}}).leafOrder,
              (std::vector<int32_t>{2, 0, 1}));
}

TEST(PairTree, RootsTheNeighbourJoiningTreeHalfwayAlongItsLongestPath) {
    // Along the tree a-u 2, b-u 3, u-v 3, c-v 4, v-w 2, d-w 2, e-w 1: the
    // longest paths, b to c and b to d, are 10 long; b-c comes first, and its
    // midpoint lies on u-v, 2 from u.
    const std::vector<std::vector<double>> d = {
        {0, 5, 9, 9, 8}, {5, 0, 10, 10, 9}, {9, 10, 0, 8, 7}, {9, 10, 8, 0, 3}, {8, 9, 7, 3, 0}};
    // Neighbour joining gives a tree without a root, so the root is a node added on a branch: five
    // leaves have three inner nodes, and the root makes the fourth entry of children.
    const GenomeTree tree = midpointRooted(view::neighbourJoining(d));
    ASSERT_EQ(tree.children.size(), 4u);
    EXPECT_EQ(tree.leafOrder, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // Depth is measured from the root and indexed by node, leaves first. With the root 2 from u
    // and 1 from v, a is 2 + 2 = 4, b 2 + 3 = 5, c 1 + 4 = 5, d 1 + 2 + 2 = 5 and e 1 + 2 + 1 = 4.
    const std::vector<double> leaves(tree.depth.begin(), tree.depth.begin() + 5);
    EXPECT_EQ(leaves, (std::vector<double>{4, 5, 5, 5, 4}));
    // Node 5 joins a and b, 6 joins d and e, and 7 joins c with 6. The root comes last, after both
    // of its children, which is why its depth of 0 is read from the back.
    EXPECT_EQ(tree.children.back(), (std::pair<int32_t, int32_t>{5, 7}));  // (a,b) and (c,(d,e))
    EXPECT_DOUBLE_EQ(tree.depth.back(), 0);
    // Two genomes: the root halfway between them; three: on the longest branch.
    const GenomeTree two = midpointRooted(view::neighbourJoining({{0, 0.1}, {0.1, 0}}));
    EXPECT_EQ(two.children, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
    EXPECT_DOUBLE_EQ(two.depth[0], 0.05);
    EXPECT_DOUBLE_EQ(two.depth[1], 0.05);
    // The branches come to 0.2, 0.1 and 0.3. The longest path, 0 to 2, is 0.5 long, so its
    // midpoint lies on the branch of leaf 2, 0.05 from the inner node, and both ends are 0.25
    // deep.
    const GenomeTree three = midpointRooted(view::neighbourJoining({{0, 0.3, 0.5}, {0.3, 0, 0.4}, {0.5, 0.4, 0}}));
    EXPECT_EQ(three.leafOrder, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_NEAR(three.depth[0], 0.25, 1e-12);
    EXPECT_NEAR(three.depth[2], 0.25, 1e-12);
    // A single genome has nothing to join or to root, yet must still appear in the leaf order.
    EXPECT_EQ(midpointRooted(view::neighbourJoining({{0}})).leafOrder, (std::vector<int32_t>{0}));
}

TEST(PackedNumbers, WritesLeb128BytesAsBase64) {
    PackedNumbers packed;
    packed.add(0);
    packed.add(127);
    packed.add(128);
    packed.addSigned(-1);
    packed.addSigned(1);
    // Seven bits go into each byte, low bits first, and the high bit says that more follow: 127
    // fits in 7f, 128 becomes 80 01. Signed values are folded so that small ones stay short, -1 to
    // 1 and 1 to 2. The explicit length 6 is needed because the first byte is zero and would
    // otherwise end the string.
    EXPECT_EQ(packed.bytes(), std::string("\x00\x7f\x80\x01\x01\x02", 6));
    EXPECT_EQ(packed.base64(), "AH+AAQEC");
    packed.add(uint64_t{1} << 40);
    // 2^40 has 41 bits and takes six bytes of seven bits, on top of the six already there. Reading
    // the bytes or the base64 text in between does not reset the packing. Twelve bytes make 16
    // base64 characters with no padding.
    EXPECT_EQ(packed.bytes().size(), 12u);
    EXPECT_EQ(packed.base64().size(), 16u);
}

// Species a (one sequence) and b (two), every edge from its own node of a to
// its own node of b, with the strands given.
view::ViewGraph pairOf(const std::vector<std::array<int32_t, 5>>& hits) {  // a start, b toplevel, b start, length, strand
    view::ViewGraph graph;
    graph.distinct = true;
    graph.hasEdges = true;
    view::ViewSpecies a, b;
    a.organismId = "a";
    b.organismId = "b";
    a.toplevels = {{1, "a1", 1000000, 0, 0, {}}};
    b.toplevels = {{1, "b1", 400000, 0, 0, {}}, {2, "b2", 600000, 0, 0, {}}};
    // edgeStart holds offsets into a.edges, one more than there are nodes: the edges of node i run
    // from edgeStart[i] up to edgeStart[i + 1]. Hence the leading 0 and the push after every edge.
    a.edgeStart.push_back(0);
    for (const auto& [aStart, bToplevel, bStart, length, strand] : hits) {
        a.nodes.push_back({0, aStart, aStart, aStart + length - 1, aStart, aStart + length - 1, 1, 1});
        b.nodes.push_back({bToplevel, bStart, bStart, bStart + length - 1, bStart, bStart + length - 1, 1,
                           static_cast<int8_t>(strand)});
        a.edges.push_back({1, static_cast<int32_t>(b.nodes.size() - 1), static_cast<float>(length), aStart, bStart,
                           static_cast<int16_t>(length), static_cast<int16_t>(length)});
        a.edgeStart.push_back(static_cast<int64_t>(a.edges.size()));
    }
    graph.species = {a, b};
    return graph;
}

TEST(HitSegments, JoinPiecesAlongOneDiagonalOnly) {
    const view::ViewGraph graph = pairOf({
        // Pieces of one alignment 5 kb apart, one 50 letters off the diagonal.
        {10000, 0, 20000, 5000, 1},
        {20000, 0, 30000, 5000, 1},
        {30000, 0, 40050, 5000, 1},
        // The same stretch of a again, 500 letters off: a copy, apart.
        {40000, 0, 50550, 5000, 1},
        // Too far on: apart.
        {60000, 0, 70050, 5000, 1},
        // Falling on b's second sequence, which begins at 400,000 along b.
        {100000, 1, 50000, 5000, -1},
        {110000, 1, 40000, 5000, -1},
    });
    // Species a runs along x and b along y. The seven hits become segments of 3, 1, 1 and 2
    // pieces. The fifth hit lies on the same diagonal as the third (y - x = 10,050), so only the
    // 25 kb gap keeps it apart.
    const std::vector<HitSegment> segments = hitSegments(graph, 0, 1);
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].x0, 10000);
    // Ends are exclusive: the last joined piece starts at 30,000 and is 5,000 long.
    EXPECT_EQ(segments[0].x1, 35000);
    EXPECT_EQ(segments[0].y0, 20000);
    EXPECT_EQ(segments[0].y1, 45050);
    EXPECT_EQ(segments[1].x0, 40000);
    EXPECT_EQ(segments[2].x0, 60000);
    // Falling: from b's end of the first piece to b's start of the last.
    EXPECT_EQ(segments[3].relative, -1);
    EXPECT_EQ(segments[3].x0, 100000);
    EXPECT_EQ(segments[3].x1, 115000);
    // On a falling line a's start meets b's end, so x + y stays constant: 100,000 + 55,000 and
    // 110,000 + 45,000 are both 155,000 within b2. The 400,000 is the length of b1, which lies
    // before b2 on the axis, and y0 is greater than y1.
    EXPECT_EQ(segments[3].y0, 400000 + 55000);
    EXPECT_EQ(segments[3].y1, 400000 + 40000);
}

TEST(Report, HoldsItsDataWhereNoNameCanEndTheScript) {
    testing::TempDir dir;
    const std::string configFile = (dir.path() / "config.ini").string();
    std::ofstream(configFile) << "[species]\n1\thsa\tHomo_sapiens\tHSA\thsa.fa\n";
    view::ViewGraph graph = view::testing::smallGraph();
    graph.species[1].name = "</script><script>alert(1)</script>";
    view::RunConfig config;
    config.configFile = configFile;
    ReportInput input;
    // The input holds plain pointers, so the graph and the config must outlive the call to
    // reportHtml.
    input.graph = &graph;
    input.config = &config;
    input.reportFile = (dir.path() / "report.html").string();
    const std::string page = reportHtml(input);
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    EXPECT_EQ(page.find("/*trelvik:"), std::string::npos);
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_NE(page.find("\\u003c/script>\\u003cscript>alert(1)"), std::string::npos);
    // The page's own script and the one pair's figures.
    EXPECT_NE(page.find("function pairData"), std::string::npos);
    EXPECT_NE(page.find("\"pairs\":[[0,1,"), std::string::npos);
    EXPECT_NE(page.find("\"config.ini\",") , std::string::npos) << "the configuration is linked";
}

// The page's data, between its script element's tags.
std::string pageData(const std::string& page) {
    const std::string open = "id=\"report-data\">";
    const size_t from = page.find(open) + open.size();
    // Ending at the first closing tag is right only because the data itself never holds one, which
    // the test above checks for names.
    return page.substr(from, page.find("</script>", from) - from);
}

TEST(Report, TakesIdentitiesSharesAndHowThePairsWereAlignedFromThePairsTable) {
    testing::TempDir dir;
    const std::string configFile = (dir.path() / "config.ini").string();
    std::ofstream(configFile) << "[species]\n";
    const view::ViewGraph graph = view::testing::smallGraph();  // hsa (1,500 letters), mmu (800)
    view::RunConfig config;
    config.configFile = configFile;
    config.hits = (dir.path() / "hits.lst").string();
    config.species = {{1, "hsa", "Homo_sapiens", "hsa.fa"}, {2, "mmu", "Mus_musculus", "mmu.fa"}};
    ReportInput input;
    input.graph = &graph;
    input.config = &config;
    input.reportFile = (dir.path() / "report.html").string();

    // config.hits is set, but no pairs table lies beside it yet. The report must still be made,
    // with an empty table name, no aligners and the upgma tree.
    const std::string without = pageData(reportHtml(input));
    EXPECT_NE(without.find("\"pairsTable\":\"\""), std::string::npos);
    EXPECT_NE(without.find("\"method\":\"upgma\""), std::string::npos);
    EXPECT_NE(without.find("\"aligners\":[]"), std::string::npos);

    // Aligned the other way round: mmu as side 1.
    pairs::PairRecord row;
    // The graph has hsa first and the row has mmu first, so the two sides must be matched by
    // organism and swapped; taken by position, the shares would come out the wrong way round.
    row.hitsFile = "mmu_hsa.hits";
    row.organism1 = "mmu";
    row.organism2 = "hsa";
    row.letters1 = 800;
    row.aligned1 = 400;
    row.letters2 = 1500;
    row.aligned2 = 1500;
    row.primaryIdentical = 9;
    row.primaryColumns = 10;
    row.alignerVersion = "2.24-r1122";
    row.alignerOptions = {"-c", "-x", "asm20"};
    row.maxBlock = 5000;
    row.maxIndel = 30;
    row.minLength = 60;
    row.minIdentity = "0.7";
    std::string error;
    ASSERT_TRUE(pairs::writePairTable(pairs::pairTablePath(config.hits), {row}, error)) << error;
    const std::string with = pageData(reportHtml(input));
    // hsa all aligned, mmu half; the share the smaller count over the smaller genome.
    EXPECT_NE(with.find("\"pairs\":[[0,1,1.0000,0.5000,0.5000,0.9000,"), std::string::npos) << with;
    EXPECT_NE(with.find("\"pairsTable\":\"hits.pairs.tsv\""), std::string::npos);
    // With identities at hand the tree is made by neighbour joining instead of upgma.
    EXPECT_NE(with.find("\"method\":\"nj\""), std::string::npos);
    EXPECT_NE(with.find("\"aligners\":[[\"minimap2 2.24-r1122\",1,[0]]]"), std::string::npos) << with;
    EXPECT_NE(with.find("\"options\":[[\"minimap2 -c -x asm20; trelvik-align --max-block 5000 --max-indel 30 "
                        "--min-length 60 --min-identity 0.7\",1,[0]]]"),
              std::string::npos)
        << with;
    EXPECT_NE(with.find("\"hits.pairs.tsv\","), std::string::npos) << "the pairs table is linked";
}

TEST(FolderFiles, SaysWhatReadsTheIdentitiesFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"pairs.tsv", "(trelvik-view pairs)"},
        {"tree.nwk", "(trelvik-view tree)"},
        {"hits/hits.pairs.tsv", "trelvik-view pairs, tree, summary and report read it"},
        {"hits/hits.pairs.shard-1-of-2.tsv", "trelvik-align without --shard"},
        {"blocks.tsv", "a tab-separated table"},
    };
    // The shard's table also ends in .tsv and has hits.pairs in its name, yet needs an answer of
    // its own, while blocks.tsv gets only the general one for its kind.
    for (const auto& [path, says] : cases) EXPECT_NE(readBy(path).find(says), std::string::npos) << path;
}

TEST(FolderFiles, ListsWhatLiesBesideTheReportAndCountsTheRestOfALargeFolder) {
    testing::TempDir dir;
    const std::filesystem::path out = dir.path() / "out";
    std::filesystem::create_directories(out / "hits");
    std::filesystem::create_directories(out / ".cache");
    std::ofstream(out / "report.html") << "page";
    std::ofstream(out / "blocks.tsv") << "a\tb\n";
    std::ofstream(out / ".cache" / "hidden.txt") << "x";
    // Five files more than a folder may list. Numbering from 100 keeps the digits equal in length,
    // so that order by name is also order by number.
    for (size_t k = 0; k < kListedPerFolder + 5; ++k) {
        std::string name = "p";
        name += std::to_string(100 + k);
        name += ".hits";
        std::ofstream(out / "hits" / name) << "1\n";
    }
    std::ofstream(dir.path() / "config.ini") << "[species]\n";
    const std::vector<FolderFile> files =
        folderFiles(out.string(), (out / "report.html").string(), {(dir.path() / "config.ini").string()});
    // The listed hits files plus three entries: the config, blocks.tsv and the line for hits/
    // itself, whose more counts the five left out. The report and the hidden folder are not
    // listed.
    ASSERT_EQ(files.size(), kListedPerFolder + 3);
    // A file given by its path comes first, written relative to the report's folder even when it
    // lies outside it.
    EXPECT_EQ(files[0].path, "../config.ini");
    EXPECT_EQ(files[0].readBy, readBy("config.ini"));
    EXPECT_EQ(files[1].path, "blocks.tsv");
    EXPECT_EQ(files[1].bytes, 4);
    EXPECT_EQ(files[2].path, "hits/");
    EXPECT_EQ(files[2].more, 5);
    std::string last = "hits/p";
    last += std::to_string(100 + kListedPerFolder - 1);
    last += ".hits";
    EXPECT_EQ(files.back().path, last);
    for (const FolderFile& file : files) EXPECT_EQ(file.path.find("report.html"), std::string::npos);
}

}  // namespace
}  // namespace trelvik::report
