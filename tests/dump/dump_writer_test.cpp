/*
 * Builds small graphs, has the writer turn them into text files and compares these with the exact
 * text expected; the last test checks the edge comparison by itself. A file's path is the dump
 * prefix followed by species.txt, by tS.N.txt for the toplevels in section N of species S, or by
 * S.N.txt for their nodes and edges. The writer tests assign the result of buildGraph first and
 * set dump and distinct afterwards, because the assignment replaces the whole run. Failures show
 * up as text on standard output, which the tests concerned capture before they write.
 */
#include <gtest/gtest.h>

#include "dump/dump_fixture.h"
#include "dump/dump_writer.h"
#include "graph/edge_order.h"

namespace trelvik {
namespace {

using namespace trelvik::testing;

// Used in two places: it heads a toplevel file, and it opens a toplevel's block in the node file.
const std::string kTopHead = "#\tCode\tID\tLength\tnNodes\tnEdges\n";
const std::string kNodeHead = "no.\tSpecies\tToplvl\tAnchor\tLeft/To\tLen\tBegin/F\tLen\tnEdges/e\n";

TEST(DumpWriter, WritesTheDocumentedTextIntoANewDirectory) {
    testing::DumpRun run;
    ScratchDir dir;
    std::vector<SpeciesLayout> table;
    for (int s = 0; s < 3; ++s) table.push_back({10 + s, "sp" + std::to_string(s), "Name " + std::to_string(s), {{"x", 10, {}}}});
    // Edges given out of order: the writer lists them in output order.
    table.push_back({42, "sp3", "Homo sapiens", {{"seq1", 4000,
        {{1200, 1180, 1239, 1195, 1224, {edgeTo(7, 0, 530, 52, -15, 52, -1), edgeTo(5, 2, -880, 50, -10, 48, 10)}},
         {3000, 2990, 3014, 2995, 3014, {edgeTo(5, 1, 440, 25, -10, 25, 1)}}}}}});
    run = buildGraph(table, 1);
    run.dump = dir / "a/b/";
    CoutCapture out;
    run.writeDump();
    EXPECT_EQ(out.text(), "");

    EXPECT_EQ(readFile(dir / "a/b/species.txt"),
              "#\tCode\tID\tOrganism\tnToplevels\n0\t10\tsp0\tName 0\t1\n1\t11\tsp1\tName 1\t1\n"
              "2\t12\tsp2\tName 2\t1\n3\t42\tsp3\tHomo sapiens\t1\n");
    EXPECT_EQ(readFile(dir / "a/b/t3.0.txt"), kTopHead + "0\t1\tseq1\t4000\t2\t3\n");
    // Ranges are held as first and last letter but written as start and length: 1180..1239 becomes
    // 1180 and 60, 1195..1224 becomes 1195 and 30. An edge's start is its anchor without the sign
    // plus the offset, so anchor -880 with offset 10 gives 890, and the near side gives 1200 - 10
    // = 1190. That edge comes first because its near length, 50, is below 52.
    EXPECT_EQ(readFile(dir / "a/b/3.0.txt"),
              kTopHead + "0\t1\tseq1\t4000\t2\t3\n" + kNodeHead +
                  "1\t3\t0\t1200\t1180\t60\t1195\t30\t2\n"
                  "\t5\t2\t-880\t890\t48\t1190\t50\t1\t-1\n"
                  "\t7\t0\t530\t529\t52\t1185\t52\t2\t1\n"
                  "2\t3\t0\t3000\t2990\t25\t2995\t20\t1\n"
                  "\t5\t1\t440\t441\t25\t2990\t25\t1\t1\n");
    // A toplevel without nodes is a block of three lines.
    EXPECT_EQ(readFile(dir / "a/b/0.0.txt"), kTopHead + "0\t1\tx\t10\t0\t0\n" + kNodeHead);
    // After the write the graph itself holds the edge to species 5 first, although it was given
    // second, so the order is not a matter of the text alone.
    const NodeMap& map = run.graph.species[3].toplevels[0].nodes;
    EXPECT_EQ(map.edgesOf(map.nodes[0])[0].toSpecies, 5);
}

// First field of every line after the heading of a toplevel file.
std::vector<std::string> toplevelIndexes(const std::string& path) {
    std::istringstream text(readFile(path));
    std::vector<std::string> indexes;
    std::string line;
    // The heading is read and dropped, so a file with nothing below it gives an empty list.
    std::getline(text, line);
    while (std::getline(text, line)) indexes.push_back(line.substr(0, line.find('\t')));
    return indexes;
}

// A section number is the owner's distance from the owner of the species' toplevel 0, counted
// round the processes. Species 1 starts on process 2, so process 2 writes section 0, process 0
// section (0 - 2 + 3) % 3 = 1 and process 1 section 2.
TEST(DumpWriter, NumbersSectionsFromTheOwnerOfToplevelZero) {
    testing::DumpRun run;
    ScratchDir dir;
    struct Case {
        int32_t processCount;
        std::string file;
        std::vector<std::string> toplevels;
    };
    // With three processes the owners run 0 1 | 2 0 1 2 0: species 1 starts on process 2.
    const Case cases[] = {
        {3, "t1.0.txt", {"0", "3"}}, {3, "t1.1.txt", {"1", "4"}}, {3, "t1.2.txt", {"2"}},
        {3, "t0.0.txt", {"0"}},      {3, "t0.1.txt", {"1"}},      {3, "t0.2.txt", {}},
        {1, "t1.0.txt", {"0", "1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " of " + std::to_string(c.processCount));
        run = buildGraph(twoSpecies(), c.processCount);
        // A folder for each process count keeps the one-process files from mixing with those of
        // three processes, whose names overlap.
        run.dump = dir / (std::to_string(c.processCount) + "/");
        run.writeDumpAllRanks();
        EXPECT_EQ(toplevelIndexes(run.dump + c.file), c.toplevels);
    }
    EXPECT_EQ(readFile(dir / "3/0.2.txt"), "");
    // The 12 characters after the heading are the first four fields of toplevel 0 with their tabs.
    EXPECT_EQ(readFile(dir / "3/1.0.txt").substr(0, kTopHead.size() + 12), kTopHead + "0\t1\tc1\t4000\t");
}

TEST(DumpWriter, EndsEdgeLinesWithTheStrandOnlyWhenStrandsAreDistinct) {
    testing::DumpRun run;
    for (bool distinct : {false, true}) {
        ScratchDir dir;
        run = buildGraph(twoSpecies(), 1);
        run.distinct = distinct;
        run.dump = dir / "run1";  // no separator: a plain name prefix
        run.writeDump();
        EXPECT_FALSE(readFile(dir / "run1species.txt").empty());
        EXPECT_FALSE(readFile(dir / "run1t0.0.txt").empty());
        // The prefix run1 runs straight into the name 1.0.txt, so this is species 1; run10.0.txt
        // below is species 0.
        std::istringstream text(readFile(dir / "run11.0.txt"));
        std::string line, ends;
        while (std::getline(text, line))
            if (line[0] == '\t') ends += line.substr(line.rfind('\t') + 1) + " ";
        // The last field gives the strand of the edge's target, 1 or -1; without distinct strands
        // it reads 0 whatever the anchor's sign.
        EXPECT_EQ(ends, distinct ? "1 -1 " : "0 0 ");
        std::istringstream human(readFile(dir / "run10.0.txt"));
        ends.clear();
        while (std::getline(human, line))
            if (line[0] == '\t') ends += line.substr(line.rfind('\t') + 1) + " ";
        EXPECT_EQ(ends, distinct ? "-1 1 1 1 " : "0 0 0 0 ");
    }
}

// Of several files that fail at once, the first of the dump is named, once.
TEST(DumpWriter, ReportsTheFirstFileItCannotCreateWithTheCause) {
    testing::DumpRun run;
    ScratchDir dir;
    writeFile(dir / "blocker", "a file where a folder should be");
    run = buildGraph(twoSpecies(), 1);
    run.dump = dir / "blocker/";
    CoutCapture out;
    run.writeDump();
    // A path that leads through a plain file cannot be opened, so the whole dump fails here and
    // species.txt, its first file, is the one reported.
    EXPECT_EQ(out.text(), "Cannot dump to " + (dir / "blocker/species.txt") + ": Not a directory\n");
    // Folders under the partial names of the second species' files and of
    // the first's node file: the first's is named, whichever thread met its
    // failure first.
    run.dump = dir / "";
    // A folder that already has the partial name makes creation fail with "File exists". The
    // message still gives the final name, without the .partial ending.
    for (const char* name : {"0.0.txt.partial", "t1.0.txt.partial", "1.0.txt.partial"})
        std::filesystem::create_directories(dir / name);
    CoutCapture again;
    run.writeDump();
    EXPECT_EQ(again.text(), "Cannot dump to " + (dir / "0.0.txt") + ": File exists\n");
}

TEST(OutputEdgeOrder, ComparesLengthSpeciesToplevelStrandThenPosition) {
    testing::DumpRun run;
    struct Case {
        Edge a, b;
        // Both flags false means that neither edge precedes the other.
        bool aFirst, bFirst;
    };
    // In the rows that test one field, later fields favour the other edge: in the first, a has the
    // greater species and toplevel and still wins on length. Position is the anchor without its
    // sign plus the offset, 100 + 5 against 90 + 20.
    const Case cases[] = {
        {edgeTo(9, 9, 9, 10, 0, 0, 0), edgeTo(0, 0, 0, 20, 0, 0, 0), true, false},   // fromLength first
        {edgeTo(1, 9, 9, 10, 0, 0, 0), edgeTo(2, 0, 0, 10, 0, 0, 0), true, false},   // then species
        {edgeTo(1, 1, 9, 10, 0, 0, 0), edgeTo(1, 2, 0, 10, 0, 0, 0), true, false},   // then toplevel
        {edgeTo(1, 1, -900, 10, 0, 0, 0), edgeTo(1, 1, 5, 10, 0, 0, 0), true, false},  // reverse strand first
        {edgeTo(1, 1, -100, 10, 0, 0, 5), edgeTo(1, 1, -90, 10, 0, 0, 20), true, false},  // 105 before 110
        {edgeTo(1, 1, 100, 10, 0, 0, 0), edgeTo(1, 1, 100, 10, 0, 0, 0), false, false},  // equal
        // A zero anchor sides with the forward strand, keeping the order transitive.
        {edgeTo(1, 1, -10, 10, 0, 0, 0), edgeTo(1, 1, 0, 10, 0, 0, 5), true, false},
        {edgeTo(1, 1, 0, 10, 0, 0, 5), edgeTo(1, 1, 3, 10, 0, 0, 0), false, true},
    };
    for (const Case& c : cases) {
        // Asking both ways round catches a comparison that calls two equal edges less than each
        // other, which std::sort does not allow.
        EXPECT_EQ(edgeOrderLess(c.a, c.b), c.aFirst) << c.a.toAnchor << " vs " << c.b.toAnchor;
        EXPECT_EQ(edgeOrderLess(c.b, c.a), c.bFirst) << c.b.toAnchor << " vs " << c.a.toAnchor;
    }
}

}  // namespace
}  // namespace trelvik
