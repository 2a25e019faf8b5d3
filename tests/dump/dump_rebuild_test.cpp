/*
 * Writes small graphs as dumps into scratch directories, reads them back and compares the rebuilt
 * graph or the exact text printed on failure. A test builds a graph, sets the dump prefix, writes
 * the files, may edit or remove some of them, and only then starts capturing output and rebuilds.
 * The damage tests describe their edits as table rows, which expectRebuildFails applies one at a
 * time to a fresh dump. Messages in the tables use '@' for the prefix, since the scratch path is
 * not known until the test runs.
 */
#include <gtest/gtest.h>

#include "dump/dump_fixture.h"
#include "dump/dump_rebuild.h"

namespace trelvik {
namespace {

using namespace trelvik::testing;

// The rebuilt graph holds the written toplevels and nodes, numbered as
// before, without edges or owners.
void expectRebuiltLike(const DumpRun& run, const std::vector<Species>& built) {
    // The size checks are fatal because the loops below index both sides with the same numbers. A
    // fatal failure leaves this helper, not the calling test.
    ASSERT_EQ(run.graph.species.size(), built.size());
    for (size_t s = 0; s < built.size(); ++s) {
        const Species& got = run.graph.species[s];
        const Species& want = built[s];
        ASSERT_EQ(got.toplevelCount, want.toplevelCount);
        ASSERT_EQ(got.toplevels.size(), want.toplevels.size());
        EXPECT_TRUE(got.toplevelByNumber.empty());
        for (size_t t = 0; t < want.toplevels.size(); ++t) {
            const Toplevel& g = got.toplevels[t];
            const Toplevel& w = want.toplevels[t];
            EXPECT_EQ(g.owner, -1);
            // The edge counts must come back as written even though no edges are stored, so
            // edgeCount here does not tell how many edges can be read from g.nodes.
            EXPECT_EQ(std::tie(g.number, g.id, g.length, g.nodeCount, g.edgeCount, g.firstNode),
                      std::tie(w.number, w.id, w.length, w.nodeCount, w.edgeCount, w.firstNode));
            ASSERT_EQ(g.nodes.size(), w.nodes.size());
            EXPECT_TRUE(g.nodes.edges.empty());
            for (size_t i = 0; i < w.nodes.size(); ++i) {
                const Node& a = g.nodes.nodes[i];
                const Node& b = w.nodes.nodes[i];
                EXPECT_EQ(std::tie(a.key, a.anchor, a.left, a.right, a.begin, a.end, a.edgeCount),
                          std::tie(b.key, b.anchor, b.left, b.right, b.begin, b.end, b.edgeCount));
                // edgeCount repeats the number from the file, while edgeSize must be 0 because the
                // rebuilt map has no edges to point at.
                EXPECT_EQ(a.edgeSize, 0u);
            }
        }
    }
}

TEST(DumpRebuild, RestoresTheGraphWrittenByOneOrThreeProcesses) {
    testing::DumpRun run;
    for (int32_t processes : {1, 3}) {
        SCOPED_TRACE(processes);
        ScratchDir dir;
        run = buildGraph(twoSpecies(), processes);
        run.dump = dir / "d/";
        run.writeDumpAllRanks();
        // The copy has to be taken before rebuildAll, which fills run.graph anew; without it the
        // comparison would set the rebuilt graph against itself.
        const std::vector<Species> built = run.graph.species;
        // Capturing starts after the dump is written, so the empty text below speaks for the check
        // and the rebuild.
        CoutCapture out;
        EXPECT_TRUE(run.checkDumpSpecies());
        EXPECT_TRUE(run.rebuildAll());
        EXPECT_EQ(out.text(), "");
        expectRebuiltLike(run, built);
    }
}

TEST(DumpRebuild, ChecksTheSpeciesFileAgainstTheConfiguration) {
    testing::DumpRun run;
    const std::string good = "#\tCode\tID\tOrganism\tnToplevels\n0\t9606\thsa\tHomo sapiens\t2\n";
    struct Case {
        std::string text;  // empty: no species file
        bool ok;
        std::string messages;
    };
    // Rows are numbered from 0, so a second row numbered 2 is out of order, and that ends the
    // check without a count message. A wrong code and a wrong ID in one row are both reported. A
    // last row without its newline is not counted, which leaves 1 species of 2.
    const Case cases[] = {
        {good + "1\t10090\tmmu\tMus musculus\t5\n", true, ""},
        {good + "1\t10090\tmmu\tMus musculus\t5\n2\t7\tdre\tDanio\t1\n", false, "Invalid number of species: 3\n"},
        {good + "2\t10090\tmmu\tMus musculus\t5\n3\t1\tx\ty\t1\n", false,
         "Number 2 out of order.\n"},
        {good + "1\t10091\tmus\tMus musculus\t5\n", false, "Code #1 (10091) mismatch.\nID #1 (mus) mismatch.\n"},
        {good + "1\tcode\tmmu\tMus musculus\t5\n", false, "Species #1 unreadable.\n"},
        {good + "1\t10090\tmmu\tMus musculus\t5", false, "Invalid number of species: 1\n"},  // cut short
        {"", false, "Cannot open @species.txt\nInvalid number of species: 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScratchDir dir;
        run = buildGraph(twoSpecies(), 1);
        run.dump = dir / "";
        // With an empty text nothing is written, and the check meets a directory without the file.
        if (!c.text.empty()) writeFile(dir / "species.txt", c.text);
        CoutCapture out;
        EXPECT_EQ(run.checkDumpSpecies(), c.ok);
        std::string expected = c.messages;
        // The prefix contains the scratch path, so it is filled in here. Just the first '@' is
        // replaced, which is enough for messages that name one path.
        if (size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, run.dump);
        EXPECT_EQ(out.text(), expected);
    }
}

// One row of a damage table. The edit hits the first place where from occurs in each file, so from
// must be long enough to pick out the intended line. An empty message means that the rebuild must
// succeed in spite of the edit.
struct Damage {
    std::vector<std::string> files;  // the same edit in each
    std::string from;  // empty: remove the file
    std::string to;
    bool cut;  // drop everything after `to`
    std::string message;  // '@' stands for the dump prefix
};

// Writes a one-section dump, damages it and rebuilds every species.
void expectRebuildFails(const Damage& d) {
    // Cut to 40 characters because some replacement texts are over 4000 characters long.
    SCOPED_TRACE(d.files[0] + ": " + d.from.substr(0, 40) + " -> " + d.to.substr(0, 40));
    ScratchDir dir;
    DumpRun run = buildGraph(twoSpecies(), 1);
    run.dump = dir / "";
    run.writeDumpAllRanks();
    for (const std::string& file : d.files) {
        const std::string path = run.dump + file;
        if (d.from.empty()) {
            std::filesystem::remove(path);
            continue;
        }
        std::string text = readFile(path);
        size_t at = text.find(d.from);
        // Stops a row whose text no longer occurs in the dump; otherwise the case would run on an
        // undamaged file.
        ASSERT_NE(at, std::string::npos);
        // With cut, the count npos removes everything from the match to the end of the file, and
        // to becomes the new ending, with a newline only if to has one.
        text.replace(at, d.cut ? std::string::npos : d.from.size(), d.to);
        writeFile(path, text);
    }
    CoutCapture out;
    bool rebuilt = run.rebuildAll();
    std::string expected = d.message;
    if (size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, run.dump);
    // Success is expected exactly when the row has no message.
    EXPECT_EQ(rebuilt, expected.empty());
    EXPECT_EQ(out.text(), expected);
}

TEST(DumpRebuild, FailsCleanlyOnDamagedToplevelFiles) {
    testing::DumpRun run;
    const std::string chr1 = "0\t1\tchr1\t5000\t3\t4\n";
    const std::string chr2 = "1\t2\tchr2\t3000\t0\t0\n";
    // Swapping the two rows makes index 1 arrive where 0 is expected. The last row raises the node
    // count in both the toplevel file and the node file, so that the two still agree and the
    // rebuild gets as far as looking for node 1.
    const Damage cases[] = {
        {{"t0.0.txt"}, "", "", false, "Can't open dump file @t0.0.txt\n"},
        {{"t0.0.txt"}, "#", "", true, "Error reading t0.0.txt\n"},  // empty file
        {{"t0.0.txt"}, chr1 + chr2, chr2 + chr1, false, "Sp.0, toplevel 1 out of order (0 expected).\n"},
        {{"t0.0.txt"}, "5000", "5x00", false, "Error reading t0.0.txt\n"},
        {{"t0.0.txt"}, "5000\t3", "5000\t-3", false, "Error reading t0.0.txt\n"},
        {{"t0.0.txt"}, "3000\t0\t0\n", "3000\t0\t0", false, "Error reading t0.0.txt\n"},  // no final newline
        // Counts far beyond what the files hold are read line by line, never reserved.
        {{"t1.0.txt", "1.0.txt"}, "600\t0", "600\t2000000000", false, "Node 1 error: sp1 tl=4 m=0\n"},
    };
    for (const Damage& d : cases) expectRebuildFails(d);
}

TEST(DumpRebuild, FailsCleanlyOnDamagedNodeFiles) {
    testing::DumpRun run;
    const std::string heading = "#\tCode\tID\tLength\tnNodes\tnEdges\n";
    // Kept without its newline so that a row can swap the heading text for a line of chosen length
    // and leave the line end in place.
    const std::string nodeHeading = "no.\tSpecies\tToplvl\tAnchor\tLeft/To\tLen\tBegin/F\tLen\tnEdges/e";
    std::string badHeading = heading;
    badHeading[0] = 'X';
    // Joining heading with "1\t2" selects the block of toplevel 1, because the first block goes on
    // with "0\t1". Cutting before an edge line and cutting inside it must give the same message. A
    // node line is refused when its number breaks the sequence, as 4 in place of 3, or when its
    // species is not the one being read.
    const Damage cases[] = {
        {{"0.0.txt"}, "", "", false, "Can't open dump file @0.0.txt\n"},
        {{"0.0.txt"}, "\t1\t2\t20", "", true, "Edge 2 error: sp=0 tl=0 anchor=100 #=2(2) m=0\n"},
        {{"0.0.txt"}, "\t60\t2\t1\n", "\t6", true, "Edge 2 error: sp=0 tl=0 anchor=100 #=2(2) m=0\n"},
        {{"0.0.txt"}, "2\t0\t0\t100\t50", "2\t0\t0\t100\tfifty", false, "Node line error: sp=0/0 tl=0/0 m=0 #=2/2\n"},
        {{"0.0.txt"}, "3\t0\t0\t300", "4\t0\t0\t300", false, "Node line error: sp=0/0 tl=0/0 m=0 #=4/3\n"},
        {{"0.0.txt"}, "3\t0\t0\t300", "3\t1\t0\t300", false, "Node line error: sp=1/0 tl=0/0 m=0 #=3/3\n"},
        {{"0.0.txt"}, heading + "1\t2", "", true, "Error reading toplevel: sp=0 tl=1\n"},
        {{"0.0.txt"}, heading + "1\t2", badHeading + "1\t2", false,
         "Toplevel heading error: sp=0 tl=1 m=0\n"},
        {{"0.0.txt"}, "chr2", "chrX", false, "Toplevel line error: sp=0 tl=1 m=0\n"},
        {{"0.0.txt"}, "1\t2\tchr2\t3000", "1\t2\tchr2\t3e3", false, "Toplevel line error: sp=0 tl=1 m=0\n"},
        // Lines are at most 4095 characters; the node heading is read whatever it holds.
        {{"0.0.txt"}, "1\t2\tchr2\t3000\t0\t0\n" + nodeHeading, "1\t2\tchr2\t3000\t0\t0\n" + std::string(4095, 'x'),
         false, ""},
        {{"0.0.txt"}, "1\t2\tchr2\t3000\t0\t0\n" + nodeHeading, "1\t2\tchr2\t3000\t0\t0\n" + std::string(4096, 'x'),
         false, "Error reading 0.0.txt\n"},
        // A block no toplevel line accounts for is not dropped silently.
        {{"0.0.txt"}, "3000\t0\t0\n" + nodeHeading + "\n",
         "3000\t0\t0\n" + nodeHeading + "\n" + heading + "1\t2\tchr2\t3000\t0\t0\n" + nodeHeading + "\n", false,
         "Error reading 0.0.txt\n"},
        {{"1.0.txt"}, "890\t21\t0\n", "890\t21\t2000000000\n", false,
         "Edge 17 error: sp=1 tl=0 anchor=900 #=2(2) m=0\n"},
    };
    for (const Damage& d : cases) expectRebuildFails(d);
}

TEST(DumpRebuild, NoticesToplevelsMissingFromOneSection) {
    testing::DumpRun run;
    struct Case {
        std::string file, line, message;
    };
    // Three sections of species 1 hold toplevels 0 3 | 1 4 | 2.
    const Case cases[] = {
        {"t1.0.txt", "3\t4\tc4\t800\t0\t0\n", "Sp.1, toplevel 4 out of order (3 expected).\n"},
        {"t1.1.txt", "1\t2\tc2\t2000\t1\t1\n", "Sp.1, toplevel 4 out of order (1 expected).\n"},
        {"t1.1.txt", "4\t5\tc5\t600\t0\t0\n", "Error reading 1.1.txt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.line);
        ScratchDir dir;
        run = buildGraph(twoSpecies(), 3);
        run.dump = dir / "";
        run.writeDumpAllRanks();
        // The node file keeps its block. Without the row of toplevel 3, section 0 runs out and the
        // next section offers 4 where 3 is due. Without the row of toplevel 4 no later row shows
        // the gap, and the leftover block in 1.1.txt gives it away.
        ASSERT_TRUE(editFile(run.dump + c.file, c.line, ""));
        CoutCapture out;
        EXPECT_FALSE(run.rebuildAll());
        EXPECT_EQ(out.text(), c.message);
    }
}

TEST(DumpRebuild, KeepsTheEarlierOfTwoNodesWithOneAnchor) {
    testing::DumpRun run;
    ScratchDir dir;
    run = buildGraph(twoSpecies(), 1);
    run.dump = dir / "";
    run.writeDumpAllRanks();
    // Gives the third node the anchor 100 of the second one; their left ends, 50 and 250, still
    // tell them apart.
    ASSERT_TRUE(editFile(run.dump + "0.0.txt", "3\t0\t0\t300\t250", "3\t0\t0\t100\t250"));
    EXPECT_TRUE(run.rebuildSpecies(0));
    const Toplevel& toplevel = run.graph.species[0].toplevels[0];
    // The count stays at the 3 of the toplevel line while two nodes are stored, so nodeCount must
    // not be used as a bound for nodes.
    EXPECT_EQ(toplevel.nodeCount, 3);
    ASSERT_EQ(toplevel.nodes.size(), 2u);
    EXPECT_EQ(toplevel.nodes.nodes[1].key, 100);
    EXPECT_EQ(toplevel.nodes.nodes[1].left, 50);
    EXPECT_EQ(toplevel.nodes.nodes[1].anchor, 1);
}

TEST(DumpRebuild, ClearSpeciesGraphEmptiesEverything) {
    testing::DumpRun run;
    run = buildGraph(twoSpecies(), 1);
    Species& species = run.graph.species[0];
    // The toplevel count is stored apart from the vector, so clearing must reset both, and the
    // lookup by number with them.
    clearSpeciesGraph(species);
    EXPECT_EQ(species.toplevelCount, 0);
    EXPECT_TRUE(species.toplevels.empty());
    EXPECT_TRUE(species.toplevelByNumber.empty());
}

}  // namespace
}  // namespace trelvik
