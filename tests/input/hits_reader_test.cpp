/*
 * Checks how readHits turns lines of hit files into nodes and edges, from one worked hit up to
 * thousands of generated ones, by running it on small files in a temporary folder. The fixture
 * holds that folder and the run's state: setUpSpecies fills the species table, writeHits writes
 * the files and points the settings at their list, and readHits then fills the graph and totals
 * that the tests inspect. The order matters, because owners are dealt out in setUpSpecies from the
 * process count set before it, and because replacing `run` drops the species, settings and counts
 * together. The last test holds the result against a plain model that adds the same hits one at a
 * time.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "input/hit_line.h"
#include "input/hits_reader.h"
#include "input/input_test_support.h"

namespace trelvik {
namespace {

using testing::CoutCapture;
using testing::TempDir;

// Returned as a tuple so that one EXPECT_EQ compares the whole edge. The field order here is the
// order of the values in the Edge{...} literals of the tests.
auto fields(const Edge& e) {
    return std::make_tuple(e.toSpecies, e.toToplevel, e.toAnchor, e.fromLength, e.fromOffset,
                           e.toLength, e.toOffset);
}

// `left` and `right` are the outermost ends of the regions gathered at a node, `begin` and `end`
// the stretch common to them, so the two pairs agree as long as a node has one region or equal
// ones.
auto spans(const Node& n) { return std::make_tuple(n.left, n.right, n.begin, n.end); }

class HitsReader : public ::testing::Test {
protected:

    // Species with the given toplevel lengths; owners turn across species.
    void setUpSpecies(const std::vector<std::pair<int32_t, std::vector<int32_t>>>& species) {
        // One counter serves all species of the call, so the turn of owners does not start over at
        // a new species. It reads the process count now, so a test with several processes sets
        // `run.group.count` first.
        OwnerCounter owners(run.group.count);
        for (const auto& [number, lengths] : species) {
            Species s;
            s.number = number;
            for (size_t i = 0; i < lengths.size(); ++i) {
                Toplevel t;
                // Numbers start at 1 as in the hits files, while the graph, and the tests' map()
                // and toplevel(), use indices from 0.
                t.number = static_cast<int32_t>(i) + 1;
                t.length = lengths[i];
                addToplevel(s, std::move(t), owners);
            }
            // The index is the table's size before the push below. Swapping the two lines would
            // make each number point one species too far.
            run.settings.speciesByNumber[number] = static_cast<int32_t>(run.graph.species.size());
            run.graph.species.push_back(std::move(s));
        }
    }

    // Writes the hits files and a list naming them; the list becomes `hits`.
    std::vector<std::string> writeHits(const std::vector<std::string>& files) {
        // Files are read in the order given here, since the list names them in that order. The
        // returned paths are the ones the reader repeats in its messages, so tests build their
        // expected output from them.
        std::vector<std::string> paths;
        std::string list;
        for (size_t i = 0; i < files.size(); ++i) {
            paths.push_back(dir.write("hits" + std::to_string(i) + ".txt", files[i]));
            list += paths.back() + "\n";
        }
        run.settings.hits = dir.write("list.lst", list);
        return paths;
    }

    // The line the reader prints after a file. `hits` counts the used ones among `lines`, and
    // `nodes` counts only those new with this file: a file that repeats earlier anchors shows
    // nodes=0 but still its full edges and power. The fixed "0 m" expects a clock that shows no
    // elapsed minutes.
    static std::string progress(const std::string& path, int hits, int lines, int nodes, int edges, int power) {
        std::ostringstream out;
        out << "0 m: " << path << " hits=" << hits << "/" << lines << " nodes=" << nodes << " edges=" << edges
            << " power=" << power << "\n";
        return out.str();
    }

    const NodeMap& map(int sp, int tl) const { return run.graph.species.at(sp).toplevels.at(tl).nodes; }
    const Toplevel& toplevel(int sp, int tl) const { return run.graph.species.at(sp).toplevels.at(tl); }

    TempDir dir;
    testing::InputRun run;
};

// Positions in a hit line are doubled centres. Side 1 with position 221 and length 100 starts at
// (221 - 100 - 1) / 2 = 60 and ends at 159, and its anchor is the middle, 109. Side 2 lies on the
// reverse strand of 1000 letters, so its position is first turned to 2 * 1000 - 301 + 2 = 1701,
// which gives 800..899 and the middle 849, stored as -849 to mark the strand.
TEST_F(HitsReader, WorkedExampleBuildsOneNodeAndEdgeOnEachSide) {
    setUpSpecies({{10, {5000}}, {20, {1000}}});
    auto paths = writeHits({"10 1 221 100 20 1 301 100 -1 0 1.0\n"});
    CoutCapture out;
    ASSERT_TRUE(run.readHits());
    // The power of 200 is the sum of both sides' lengths, 100 + 100.
    EXPECT_EQ(out.text(), progress(paths[0], 1, 1, 2, 2, 200));

    ASSERT_EQ(map(0, 0).size(), 1u);
    const Node& one = map(0, 0).nodes[0];
    EXPECT_EQ(std::make_tuple(one.key, one.anchor, one.edgeCount), std::make_tuple(109, 109, 1));
    EXPECT_EQ(spans(one), std::make_tuple(60, 159, 60, 159));
    ASSERT_EQ(map(0, 0).edgesOf(one).size(), 1u);
    // Offsets run from the anchor without its sign to the region's start: 60 - 109 = -49 on side
    // 1, and 800 - 849 = -49 on the reverse side 2.
    EXPECT_EQ(fields(map(0, 0).edgesOf(one)[0]), fields(Edge{1, 0, -849, 100, -49, 100, -49}));

    ASSERT_EQ(map(1, 0).size(), 1u);
    const Node& two = map(1, 0).nodes[0];
    EXPECT_EQ(std::make_tuple(two.key, two.anchor, two.edgeCount), std::make_tuple(-849, -849, 1));
    EXPECT_EQ(spans(two), std::make_tuple(800, 899, 800, 899));
    EXPECT_EQ(fields(map(1, 0).edgesOf(two)[0]), fields(Edge{0, 0, 109, 100, -49, 100, -49}));

    EXPECT_EQ(std::make_tuple(run.totals.fileCount, run.totals.lineCount, run.totals.hitCount, run.totals.nodeCount,
                              run.totals.edgeCount, run.totals.power),
              std::make_tuple(1, int64_t{1}, int64_t{1}, int64_t{2}, int64_t{2}, int64_t{200}));
    EXPECT_EQ(toplevel(0, 0).nodeCount, 1);
    EXPECT_EQ(toplevel(0, 0).edgeCount, 1);
}

// Toplevels numbered otherwise than 1, 2, ... (as a dump may give them) are
// found by their numbers all the same.
TEST_F(HitsReader, ToplevelsFoundByAnyNumber) {
    setUpSpecies({{10, {5000, 5000}}, {20, {1000}}});
    Species& first = run.graph.species[0];
    // The lookup table has to be rebuilt together with the numbers, because the reader finds
    // toplevels through it. The indices 0 and 1, and the owners dealt out before, stay as they
    // were.
    first.toplevelByNumber.clear();
    first.toplevels[0].number = 7;
    first.toplevels[1].number = 90000;
    first.toplevelByNumber.insert(7, 0);
    first.toplevelByNumber.insert(90000, 1);
    writeHits({"10 90000 221 100 20 1 301 100 0 0 1.0\n"
               "10 7 221 100 20 1 301 100 0 0 1.0\n"
               "10 1 221 100 20 1 301 100 0 0 1.0\n"});  // no toplevel 1 any more
    CoutCapture out;
    ASSERT_TRUE(run.readHits());
    EXPECT_EQ(run.totals.hitCount, 2);
    EXPECT_EQ(toplevel(0, 0).edgeCount, 1);
    EXPECT_EQ(toplevel(0, 1).edgeCount, 1);
    // Both used hits meet on the single toplevel of species 20, one edge each; the dropped third
    // hit leaves nothing there either.
    EXPECT_EQ(toplevel(1, 0).edgeCount, 2);
}

TEST_F(HitsReader, FiltersLookupsAndOverlongLinesDropHitsButCountLines) {
    std::string file =
        "10 1 221 80 20 1 301 49 0 0 1.0\n"     // length2 below minlen
        "10 1 221 80 20 1 301 80 0 0 2.2\n"     // ratio equal to maxratio: used
        "10 1 221 80 20 1 301 80 0 0 2.21\n"    // ratio above
        "99 1 221 80 20 1 301 80 0 0 1.0\n"     // unknown species
        "10 0 221 80 20 1 301 80 0 0 1.0\n"     // toplevel number 0
        "10 1 221 80 20 2 301 80 0 0 1.0\n"     // toplevel number above the count
        "\n"
        "# comment\n"
        "10 1 1 80 20 1 301 80 0 0 1.0\n"       // anchor 1 would be 0
        "10 1 221 80 20 1 1 80 0 0 1.0\n"       // anchor 2 would be 0
        + std::string(5000, '1') + "\n"         // too long: skipped
        + "10 1 221 80 10 1 421 80 0 0 1.0";    // no line end: still read
    // Line numbers and counts carry across blocks and threads.
    for (auto [threads, blockBytes] : {std::pair<unsigned, size_t>{1, size_t{4} << 20}, {2, 1}, {3, 70}}) {
        // Blocks of 1 and 70 bytes are smaller than a line or end within one, and far smaller than
        // the 5000-character line, so the results must not depend on where a block ends or on
        // which thread parses it.
        SCOPED_TRACE(::testing::Message() << threads << " threads, blocks of " << blockBytes);
        run = testing::InputRun{};
        run.group.threads = threads;
        run.limits.blockBytes = blockBytes;
        run.settings.minlen = 50;
        setUpSpecies({{10, {5000}}, {20, {1000}}});
        // Has to follow the reset of `run`, which empties the matrix: readHits passes a matrix on
        // only when it has rows. The third row belongs to no species here and must stay zero.
        run.hitCounts.assign(3, std::vector<int64_t>(2, 0));
        auto paths = writeHits({file, file});
        CoutCapture out;
        ASSERT_TRUE(run.readHits());
        std::string expected;
        // Per file, two of the 12 lines are used, the one at the ratio limit and the last. They
        // give four edges, power 2 * (80 + 80) = 320 and anchors 109 and 209 on species 10 and 149
        // on species 20. The second file meets the same three nodes, so it reports none as new.
        for (const std::string& path : paths)
            expected += "Line longer than 4095 characters in hits file " + path + ", line=11: skipped\n" +
                        progress(path, 2, 12, path == paths[0] ? 3 : 0, 4, 320);
        EXPECT_EQ(out.text(), expected);
        EXPECT_EQ(run.totals.lineCount, 24);
        EXPECT_EQ(run.totals.hitCount, 4);
        // A hit counts once from each side. The hit between species 10 and 20 adds one to [0][1]
        // and one to [1][0], while the hit within species 10 adds two to [0][0]; reading the file
        // twice doubles these to 2, 2 and 4.
        EXPECT_EQ(run.hitCounts, (HceMatrix{{4, 2}, {2, 0}, {0, 0}}));
    }
}

TEST_F(HitsReader, SharedAnchorsGatherEdgesInReadingOrder) {
    setUpSpecies({{10, {5000}}, {20, {1000}}});
    writeHits({
        "10 1 221 100 20 1 301 100 0 0 1\n"     // side 1 anchor 109 (60..159), side 2 anchor 149
        "10 1 221 80 20 1 1701 100 -1 0 1\n",   // side 1 anchor 109 (70..149), side 2 anchor -149
        "10 1 221 100 10 1 221 100 0 0 1\n",    // both sides at anchor 109 of the same toplevel
    });
    CoutCapture out;
    ASSERT_TRUE(run.readHits());
    ASSERT_EQ(map(0, 0).size(), 1u);
    const Node& shared = map(0, 0).nodes[0];
    EXPECT_EQ(shared.key, 109);
    EXPECT_EQ(shared.edgeCount, 4);
    // The regions are 60..159 and 70..149, so the outer span takes the smallest start and largest
    // end, and the common span the largest start and smallest end.
    EXPECT_EQ(spans(shared), std::make_tuple(60, 159, 70, 149));
    auto edges = map(0, 0).edgesOf(shared);
    ASSERT_EQ(edges.size(), 4u);
    // Edges follow the order of files, then of lines, then of sides. The second edge starts at 70,
    // hence its offset 70 - 109 = -39. The last two come from the hit whose sides share one
    // anchor: it adds an edge for each side, and they look alike.
    EXPECT_EQ(fields(edges[0]), fields(Edge{1, 0, 149, 100, -49, 100, -49}));
    EXPECT_EQ(fields(edges[1]), fields(Edge{1, 0, -149, 80, -39, 100, -49}));
    EXPECT_EQ(fields(edges[2]), fields(Edge{0, 0, 109, 100, -49, 100, -49}));
    EXPECT_EQ(fields(edges[3]), fields(Edge{0, 0, 109, 100, -49, 100, -49}));
    // Forward and reverse nodes at the same place are two nodes, reverse first.
    ASSERT_EQ(map(1, 0).size(), 2u);
    EXPECT_EQ(map(1, 0).nodes[0].key, -149);
    EXPECT_EQ(map(1, 0).nodes[1].key, 149);
    // A node's edges lie together in the map's edge list, in the order of the nodes. The reverse
    // node holds one edge, so the forward node's edges begin at 1.
    EXPECT_EQ(map(1, 0).nodes[0].edgeFirst, 0u);
    EXPECT_EQ(map(1, 0).nodes[1].edgeFirst, 1u);
    EXPECT_EQ(toplevel(0, 0).nodeCount, 1);
    EXPECT_EQ(toplevel(0, 0).edgeCount, 4);
    EXPECT_EQ(toplevel(1, 0).nodeCount, 2);
    EXPECT_EQ(run.totals.nodeCount, 3);
    EXPECT_EQ(run.totals.edgeCount, 6);
}

TEST_F(HitsReader, EachProcessBuildsOnlyTheSidesItOwns) {
    // Owners in reading order: A1 0, A2 1, B1 0, B2 1.
    const std::string file =
        "1 1 221 100 2 1 301 100 0 0 1\n"   // A1-B1: both on process 0
        "1 2 221 100 2 2 301 100 0 0 1\n"   // A2-B2: both on process 1
        "1 1 421 100 2 2 501 100 0 0 1\n";  // A1-B2: one side each
    struct Expected {
        int32_t hits, edges;
        size_t a1, a2, b1, b2;  // nodes per toplevel
    };
    // Process 0 uses the first and third hits. It gets two edges from the first, one from side A1
    // of the third, and so two nodes on A1 (anchors 109 and 209) and one on B1. Process 1 mirrors
    // this with the second and third hits.
    const Expected expected[] = {{2, 3, 2, 0, 1, 0}, {2, 3, 0, 1, 0, 2}};
    for (int32_t rank = 0; rank < 2; ++rank) {
        SCOPED_TRACE(rank);
        run = testing::InputRun{};
        // Set before setUpSpecies, which deals the toplevels out among this many processes.
        run.group.count = 2;
        run.group.rank = rank;
            setUpSpecies({{1, {5000, 5000}}, {2, {5000, 5000}}});
        run.hitCounts.assign(3, std::vector<int64_t>(2, 0));
        writeHits({file});
        CoutCapture out;
        ASSERT_TRUE(run.readHits());
        const Expected& e = expected[rank];
        EXPECT_EQ(run.totals.hitCount, e.hits);
        EXPECT_EQ(run.totals.edgeCount, e.edges);
        EXPECT_EQ(map(0, 0).size(), e.a1);
        EXPECT_EQ(map(0, 1).size(), e.a2);
        EXPECT_EQ(map(1, 0).size(), e.b1);
        EXPECT_EQ(map(1, 1).size(), e.b2);
        // Only process 0 counts, and it counts every hit, owned or not.
        HceMatrix counted = rank == 0 ? HceMatrix{{0, 3}, {3, 0}, {0, 0}} : HceMatrix{{0, 0}, {0, 0}, {0, 0}};
        EXPECT_EQ(run.hitCounts, counted);
    }
}

TEST_F(HitsReader, ProbesTraceNearbyHitsIntoTheDebugFile) {
    setUpSpecies({{10, {5000}}, {20, {1000}}});
    // Probe positions are compared in the doubled units of the file: 221 is near 230, and 1701
    // near 1690. The reverse-strand side is taken as read, not after turning it to 2 * 1000 - 1701
    // + 2 = 301.
    run.settings.debugProbes = {DebugProbe{230, 0, 0}, DebugProbe{1690, 1, 0}};
    std::string trace = dir.file("debug.txt");
    // Built only after the probes are set, since it is made from them.
    run.trace = DebugTrace(run.settings.debugProbes, run.settings.common, run.group.rank);
    run.trace.open(trace);
    writeHits({
        "10 1 221 100 20 1 301 100 0 0 1\n"     // near the first probe
        "10 1 2000 100 20 1 1701 100 -1 0 1\n"  // side 2 near the second probe as read
        "10 1 2000 100 20 1 301 100 0 0 1\n"    // near neither
        "10 1 221 100 20 1 1701 100 -1 0 1\n"   // near both: one line
        "10 1 221 10 20 1 301 100 0 0 1\n",     // filtered out before tracing
    });
    CoutCapture out;
    ASSERT_TRUE(run.readHits());
    // Closed before the file is read back, so that the comparison sees the finished trace.
    run.trace.close();
    // Traced lines carry indices from 0, not the numbers of the hits file: species 10 and 20
    // appear as 0 and 1, and toplevel 1 as 0.
    EXPECT_EQ(testing::readFile(trace),
              "read\t0\t0\t221\t100\t1\t0\t301\t100\n"
              "read\t0\t0\t2000\t100\t1\t0\t1701\t100\n"
              "read\t0\t0\t221\t100\t1\t0\t1701\t100\n");
}

TEST_F(HitsReader, OpenFailuresStopTheStageAndKeepWhatWasRead) {
    setUpSpecies({{10, {5000}}, {20, {1000}}});
    std::string good = dir.write("good.txt", "10 1 221 100 20 1 301 100 0 0 1\n");
    std::string missing = dir.file("missing.txt");
    std::string unreadable = dir.folder("folder.txt");
    // One character more than the 4095 a list line may have.
    std::string longLine(4096, 'x');
    struct Case {
        const char* what;
        bool listExists;
        std::string list;
        bool result;
        std::string message;
        int32_t files;
    };
    const Case cases[] = {
        {"missing list", false, "", false, "Cannot open " + dir.file("case0.lst") + "\n", 0},
        {"missing hits file", true, good + "\n" + missing + "\n", false,
         progress(good, 1, 1, 2, 2, 200) + "Cannot open " + missing + " in line 2\n", 1},
        {"blank lines and CR line ends", true, "\n" + good + "\r\n \t\r\n\n", true, progress(good, 1, 1, 2, 2, 200), 1},
        {"overlong list line", true, good + "\n" + longLine + "\n", false,
         progress(good, 1, 1, 2, 2, 200) + "Line longer than 4095 characters in hits list " +
             dir.file("case3.lst") + ", line=2\n",
         1},
        {"empty list", true, "", true, "", 0},
        {"unreadable hits file", true, good + "\n" + unreadable + "\n", false,
         progress(good, 1, 1, 2, 2, 200) + progress(unreadable, 0, 0, 0, 0, 0) + "Cannot read input file " +
             unreadable + ", line=1\n",
         2},
        {"hits file listed twice", true, good + "\n\n" + good + "\n", false,
         progress(good, 1, 1, 2, 2, 200) + "Hits file " + good + " listed twice in hits list " +
             dir.file("case6.lst") + ", lines 1 and 3\n",
         1},
        {"the same hits file spelled otherwise", true, good + "\n" + dir.file("./good.txt") + "\n", false,
         progress(good, 1, 1, 2, 2, 200) + "Hits file " + dir.file("./good.txt") + " listed twice in hits list " +
             dir.file("case7.lst") + ", lines 1 and 2\n",
         1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        run = testing::InputRun{};
        setUpSpecies({{10, {5000}}, {20, {1000}}});
        std::string name = "case" + std::to_string(i) + ".lst";
        run.settings.hits = c.listExists ? dir.write(name, c.list) : dir.file(name);
        CoutCapture out;
        EXPECT_EQ(run.readHits(), c.result);
        EXPECT_EQ(out.text(), c.message);
        EXPECT_EQ(run.totals.fileCount, c.files);
        // `good` comes first in each list that names files, so its node must be there even when a
        // later line stops the stage.
        EXPECT_EQ(map(0, 0).size(), c.files > 0 ? 1u : 0u);
    }
}

// Hits the 32-bit formats cannot hold stop the stage at their line instead
// of wrapping; the count limits are too large for a test file and are given
// small here.
TEST_F(HitsReader, HitsPastTheLimitsStopTheStageAtTheirLine) {
    TempDir dir;
    const std::string hit = "10 1 200 60 20 1 300 60 1 0 1\n";
    struct Case {
        const char* what;
        int32_t length2;
        std::string hits;
        HitsLimits limits;
        std::string message;  // empty: read
        int nodes = -1;       // of the file's line, when read
    };
    // The reverse position is 2 * length - position + 2. For 2^30 letters and position 300 that is
    // 2147483350, which still fits 32 bits, while 1200000000 letters give 2399999702. For the
    // 16-bit offset, position -32737 with length 60 starts at -16399 with its middle at 16369
    // before the sign, and -16399 - 16369 = -32768 is the lowest value that fits. In the limits
    // given as pairs, the first number bounds a toplevel's edges and the second its nodes.
    const Case cases[] = {
        {"reverse side on a toplevel of 2^30 letters", 1 << 30, "10 1 200 60 20 1 300 60 -1 0 1\n", {}, ""},
        {"reverse side wrapping", 1200000000, hit + "10 1 200 60 20 1 300 60 -1 0 1\n", {},
         "line=2: the reverse-strand position 2 * 1200000000 - 300 + 2 passes 2147483647"},
        // Lines after the stop, parsed or not, say nothing.
        {"reverse side wrapping before an overlong line", 1200000000,
         hit + "10 1 200 60 20 1 300 60 -1 0 1\n" + std::string(5000, '1') + "\n" + hit, {},
         "line=2: the reverse-strand position 2 * 1200000000 - 300 + 2 passes 2147483647"},
        {"forward side on a long toplevel", 2000000000, hit, {}, ""},
        // Before a toplevel's start a region's offset from its node's anchor
        // grows by two a letter: letter -16399 is the last that fits 16 bits.
        {"side 1 before the start, offset in 16 bits", 1000, hit + "10 1 -32737 60 20 1 300 60 1 0 1\n", {}, ""},
        {"side 1 one letter further", 1000, hit + "10 1 -32739 60 20 1 300 60 1 0 1\n", {},
         "line=2: side 1 starts at -16400, too far before its toplevel's start for a 16-bit offset from its node"},
        {"reverse side 2 past the end, so before the start", 1000, hit + "10 1 200 60 20 1 34741 60 -1 0 1\n", {},
         "line=2: side 2 starts at -16400, too far before its toplevel's start for a 16-bit offset from its node"},
        {"edges up to the limit", 1000, hit + hit + hit, {3, 100}, ""},
        {"one edge too many", 1000, hit + hit + hit + hit, {3, 100},
         "line=4: a toplevel would pass 3 edges or 100 nodes"},
        {"one node too many", 1000, hit + "10 1 400 60 20 1 300 60 1 0 1\n", {100, 1},
         "line=2: a toplevel would pass 100 edges or 1 nodes"},
        {"a hit within one toplevel adds two", 1000, "10 1 200 60 10 1 900 60 1 0 1\n", {1, 100},
         "line=1: a toplevel would pass 1 edges or 100 nodes"},
        // Nodes are counted when edges could pass the node limit, and only once.
        {"repeated nodes up to the limit", 1000, hit + hit + hit + hit + "10 1 400 60 20 1 300 60 1 0 1\n",
         {100, 2}, "", 3},
        {"a new node past the limit after repeated ones", 1000,
         hit + hit + hit + "10 1 400 60 20 1 300 60 1 0 1\n" + "10 1 600 60 20 1 300 60 1 0 1\n", {100, 2},
         "line=5: a toplevel would pass 100 edges or 2 nodes"},
    };
    // The stop must name the same line whether the file is one block on one thread or cut as
    // finely as possible on two.
    for (const Case& c : cases) for (size_t blockBytes : {size_t{4} << 20, size_t{1}}) {
        SCOPED_TRACE(::testing::Message() << c.what << ", blocks of " << blockBytes);
        run = testing::InputRun{};
        run.group.threads = blockBytes == 1 ? 2 : 1;
        setUpSpecies({{10, {5000}}, {20, {c.length2}}});
        const std::string path = writeHits({c.hits})[0];
        CoutCapture out;
        HitsLimits limits = c.limits;
        limits.blockBytes = blockBytes;
        EXPECT_EQ(readHits(run.settings, run.group, run.clock, run.graph, run.totals, nullptr, run.trace, limits),
                  c.message.empty());
        // What was staged before a stop stays, its nodes counted.
        for (int sp = 0; sp < 2; ++sp)
            EXPECT_EQ(toplevel(sp, 0).nodeCount, static_cast<int32_t>(map(sp, 0).size())) << sp;
        if (c.message.empty()) {
            EXPECT_EQ(out.text().find("past the limits"), std::string::npos) << out.text();
            if (c.nodes >= 0) {
                // The expected 3 is the sum over both toplevels: two nodes on the first, which is
                // exactly its limit, and one on the second. The blanks around the text keep it
                // from matching a longer number.
                EXPECT_NE(out.text().find(" nodes=" + std::to_string(c.nodes) + " "), std::string::npos) << out.text();
            }
        } else {
            EXPECT_NE(out.text().find("Hit past the limits in hits file " + path + ", " + c.message + "\n"),
                      std::string::npos)
                << out.text();
            EXPECT_EQ(out.text().find("Line longer"), std::string::npos) << out.text();
        }
    }
}

// The straightforward reading of the rules, one hit at a time, to hold the
// bulk build against.
struct ReferenceNode {
    Node node;
    std::vector<Edge> edges;
};
using ReferenceGraph = std::map<std::pair<int, int>, std::map<int32_t, ReferenceNode>>;

// Adds one hit to the model, dropping it for the reasons the reader drops hits: length, ratio,
// unknown species or toplevel, or an anchor of 0. Only the region and edge arithmetic is shared
// with the reader, through hitRegions, sideOneEdge and sideTwoEdge, so this checks the gathering
// and ordering, not that arithmetic.
void addReferenceHit(ReferenceGraph& graph, const Hit& hit, const testing::InputRun& run) {
    auto& table = run.graph.species;
    if (hit.length1 < run.settings.minlen || hit.length2 < run.settings.minlen || hit.ratio > run.settings.maxratio) return;
    auto s1 = run.settings.speciesByNumber.find(hit.speciesNo1);
    auto s2 = run.settings.speciesByNumber.find(hit.speciesNo2);
    if (s1 == run.settings.speciesByNumber.end() || s2 == run.settings.speciesByNumber.end()) return;
    int sp1 = s1->second, sp2 = s2->second;
    int tl1 = table[sp1].toplevelByNumber.lookup(hit.toplevelNo1);
    int tl2 = table[sp2].toplevelByNumber.lookup(hit.toplevelNo2);
    if (tl1 < 0 || tl2 < 0) return;
    const Toplevel& t1 = table[sp1].toplevels[tl1];
    const Toplevel& t2 = table[sp2].toplevels[tl2];
    HitRegions r = hitRegions(hit, t2.length, run.settings.distinct);
    if (r.anchor1 == 0 || r.anchor2 == 0) return;
    auto add = [&](int sp, int tl, int32_t anchor, int32_t start, int32_t end, const Edge& edge) {
        auto& nodes = graph[{sp, tl}];
        auto [it, fresh] = nodes.try_emplace(anchor);
        Node& n = it->second.node;
        if (fresh) {
            // The first region at an anchor is both the outer and the common span; starting from
            // zeros instead would spoil the minima and maxima below.
            n = Node{anchor, anchor, start, end, start, end, 0, 0, 0};
        } else {
            n.begin = std::max(n.begin, start);
            n.end = std::min(n.end, end);
            n.left = std::min(n.left, start);
            n.right = std::max(n.right, end);
        }
        ++n.edgeCount;
        it->second.edges.push_back(edge);
    };
    // Side 1 is added before side 2, which fixes the order of edges when both fall on one node. A
    // side whose toplevel belongs to another process is left out.
    if (t1.owner == run.group.rank) add(sp1, tl1, r.anchor1, r.start1, r.end1, sideOneEdge(hit, r, sp2, tl2));
    if (t2.owner == run.group.rank) add(sp2, tl2, r.anchor2, r.start2, r.end2, sideTwoEdge(hit, r, sp1, tl1));
}

// Whether the reader would stop at the hit: one it uses whose region lies
// too far before its toplevel's start for an edge's 16-bit offset.
bool stopsTheReader(const Hit& hit, const testing::InputRun& run) {
    auto& table = run.graph.species;
    if (hit.length1 < run.settings.minlen || hit.length2 < run.settings.minlen || hit.ratio > run.settings.maxratio)
        return false;
    auto s1 = run.settings.speciesByNumber.find(hit.speciesNo1);
    auto s2 = run.settings.speciesByNumber.find(hit.speciesNo2);
    if (s1 == run.settings.speciesByNumber.end() || s2 == run.settings.speciesByNumber.end()) return false;
    int tl1 = table[s1->second].toplevelByNumber.lookup(hit.toplevelNo1);
    int tl2 = table[s2->second].toplevelByNumber.lookup(hit.toplevelNo2);
    if (tl1 < 0 || tl2 < 0) return false;
    HitRegions r = hitRegions(hit, table[s2->second].toplevels[tl2].length, run.settings.distinct);
    return r.anchor1 != 0 && r.anchor2 != 0 && !regionOffsetsFit(r);
}

TEST_F(HitsReader, BulkBuildMatchesAddingHitsOneByOne) {
    // Spreads of anchors that need one, two and three sorting passes.
    // The last two also cut the files into blocks of a few lines, parsed and
    // staged by two and three threads.
    struct Setting {
        bool distinct;
        int step;
        unsigned threads;
        size_t blockBytes;
    };
    const Setting settingsToTry[] = {{true, 10, 1, size_t{4} << 20}, {false, 4, 1, size_t{4} << 20},
                                     {true, 2000, 1, size_t{4} << 20}, {true, 10, 2, 200}, {false, 4, 3, 1000}};
    for (const Setting& setting : settingsToTry) {
        SCOPED_TRACE(::testing::Message() << "distinct=" << setting.distinct << " step=" << setting.step
                                          << " threads=" << setting.threads << " blocks of " << setting.blockBytes);
        run = testing::InputRun{};
        run.group.count = 2;
        run.group.threads = setting.threads;
        run.limits.blockBytes = setting.blockBytes;
        run.settings.minlen = 20;
        run.settings.distinct = setting.distinct;
        setUpSpecies({{3, {150000, 1200, 700}}, {7, {1500, 150000}}});
        // A small linear congruential generator keeps the data fixed.
        uint32_t state = 12345;
        auto next = [&](uint32_t bound) {
            state = state * 1664525u + 1013904223u;
            // Unsigned arithmetic wraps at 2^32 by definition, so the sequence is the same
            // everywhere. The low eight bits are shifted out because they repeat after few steps
            // in such a generator.
            return static_cast<int>((state >> 8) % bound);
        };
        ReferenceGraph reference;
        for (int round = 0; round < 2; ++round) {  // the second round adds to the nodes of the first
            std::string file;
            for (int i = 0; i < 3000; ++i) {
                int sp1 = next(2) ? 7 : 3, sp2 = next(2) ? 7 : 3;
                int tl1 = 1 + next(sp1 == 3 ? 3 : 2), tl2 = 1 + next(sp2 == 3 ? 3 : 2);
                int len1 = 15 + next(40), len2 = 15 + next(40);
                // Few distinct places, so anchors repeat often.
                int pos1 = 2 * (10 + setting.step * next(60)) + len1 + 1 + next(3);
                int pos2 = 2 * (10 + setting.step * next(60)) + len2 + 1 + next(3);
                std::ostringstream line;
                line << sp1 << ' ' << tl1 << ' ' << pos1 << ' ' << len1 << ' ' << sp2 << ' ' << tl2 << ' ' << pos2
                     << ' ' << len2 << ' ' << (next(2) ? -1 : 1) << " 0 " << (next(10) == 0 ? "3.5" : "1.25") << '\n';
                Hit hit;
                parseHitLine(line.str(), hit);
                // Reverse-strand sides far past the end of a short toplevel
                // lie that far before its start.
                if (stopsTheReader(hit, run)) continue;
                file += line.str();
                addReferenceHit(reference, hit, run);
            }
            // The second round writes the same path again. That is no repeat to the reader, which
            // rejects a file only when one list names it twice.
            writeHits({file});
            CoutCapture out;
            ASSERT_TRUE(run.readHits());
        }
        int64_t edges = 0;
        for (int sp = 0; sp < 2; ++sp) {
            for (int tl = 0; tl < static_cast<int>(run.graph.species[sp].toplevels.size()); ++tl) {
                SCOPED_TRACE(::testing::Message() << sp << "/" << tl);
                const NodeMap& built = map(sp, tl);
                // Toplevels owned by the other process have no entry in the model; indexing adds
                // an empty one, and the built map must be empty as well.
                const auto& expected = reference[{sp, tl}];
                ASSERT_EQ(built.size(), expected.size());
                EXPECT_EQ(toplevel(sp, tl).nodeCount, static_cast<int32_t>(expected.size()));
                uint32_t edgeAt = 0;
                auto it = expected.begin();
                for (const Node& n : built.nodes) {
                    const Node& e = it->second.node;
                    EXPECT_EQ(std::make_tuple(n.key, n.anchor, n.edgeCount, n.edgeSize),
                              std::make_tuple(e.key, e.anchor, e.edgeCount,
                                              static_cast<uint32_t>(e.edgeCount)));
                    EXPECT_EQ(spans(n), spans(e));
                    // Edges must lie without gaps in node order even after the second round has
                    // added to nodes of the first.
                    EXPECT_EQ(n.edgeFirst, edgeAt);
                    edgeAt += n.edgeSize;
                    auto got = built.edgesOf(n);
                    ASSERT_EQ(got.size(), it->second.edges.size());
                    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(fields(got[k]), fields(it->second.edges[k]));
                    ++it;
                }
                EXPECT_EQ(edgeAt, built.edges.size());
                EXPECT_EQ(toplevel(sp, tl).edgeCount, static_cast<int32_t>(built.edges.size()));
                edges += static_cast<int64_t>(built.edges.size());
            }
        }
        EXPECT_EQ(run.totals.edgeCount, edges);
        // Guards against a pass in which nearly all hits were filtered out and little was
        // compared.
        EXPECT_GT(edges, 1000);
    }
}

}  // namespace
}  // namespace trelvik
