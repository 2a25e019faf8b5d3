#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <sys/resource.h>

#include "dump/dump_fixture.h"
#include "output/output_bytes.h"
#include "output/star_file.h"

namespace trelvik {
namespace {

using namespace trelvik::testing;

// hsa: nodes -200 (no edges), 100 (three edges), 300 (one edge); mmu
// numbers its nodes 500=0 900=1 -40=2 10=3 20=4.
std::string hsaStarFile() {
    // The header and the three offsets take 24 bytes each, so the first node starts at 48. A node
    // takes 4 bytes for its edge count and 12 per edge: 48 + 16 = 64, 64 + 4 + 3 * 12 = 104, and
    // 104 + 4 + 12 = 120, the file size.
    Bytes b;
    b.text("STF", 4).i32(0).i32(48).i32(3).i64(120).i64(48).i64(64).i64(104);
    b.i32(0).i32(0).i32(0).i32(0);  // an edge-less node still takes 16 bytes
    // An edge is the target's species, its number within that species and a length as a float: 1,
    // 2, 60 leads to mmu's node -40.
    b.i32(3).i32(1).i32(2).f32(60).i32(1).i32(4).f32(60).i32(1).i32(0).f32(300.0f);
    b.i32(1).i32(0).i32(1).f32(40);
    return b.str();
}

TEST(StarFile, WritesHeaderOffsetsAndRecordsForAnyProcessCount) {
    testing::DumpRun run;
    for (int32_t processes : {1, 3}) {
        SCOPED_TRACE(processes);
        ScratchDir dir;
        ASSERT_TRUE(dumpAndRebuild(run, processes, dir / "d/"));
        run.starname = dir / "stars/*_x*.stf";  // only the first "*" is replaced
        CoutCapture out;
        EXPECT_EQ(run.writeStarFile(0), 4);
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(readFile(dir / "stars/hsa_x*.stf"), hsaStarFile());
        // The species' edges stay loaded, laid out in key order and sorted.
        const NodeMap& map = run.graph.species[0].toplevels[0].nodes;
        ASSERT_EQ(map.edges.size(), 4u);
        // Node -200 has no edges, so the three of node 100 start at 0 and the one of node 300 at
        // 3.
        EXPECT_EQ(map.nodes[1].edgeFirst, 0u);
        EXPECT_EQ(map.nodes[2].edgeFirst, 3u);
        EXPECT_EQ(map.edgesOf(map.nodes[1])[2].fromLength, 300);
        EXPECT_EQ(run.writeStarFile(1), 2);
    }
}

TEST(StarFile, GivesEdgelessSpeciesSixteenBytesPerNode) {
    testing::DumpRun run;
    ScratchDir dir;
    // The organism ID includes the scratch directory's path, so putting it in front of "less.bin"
    // still names a file inside that directory.
    run = buildGraph({{1, dir / "edge", "x", {{"a", 100, {{5, 0, 10, 0, 10, {}}, {50, 40, 60, 45, 55, {}}}}, {"b", 50, {{7, 0, 14, 3, 9, {}}}}}}},
               1);
    run.dump = dir / "";
    run.writeDumpAllRanks();
    ASSERT_TRUE(run.rebuildAll());
    run.starname = "less.bin";  // no "*": the organism ID goes in front
    EXPECT_EQ(run.writeStarFile(0), 0);
    const std::string bytes = readFile(dir / "edgeless.bin");
    ASSERT_EQ(bytes.size(), 24u + 8 * 3 + 16 * 3);
    EXPECT_EQ(bytes.substr(0, 24), Bytes().text("STF", 4).i32(0).i32(48).i32(3).i64(96).str());
    EXPECT_EQ(bytes.substr(24, 24), Bytes().i64(48).i64(64).i64(80).str());
    EXPECT_EQ(bytes.substr(48), std::string(48, '\0'));
}

TEST(StarFile, FailsWithTheReadersMessages) {
    testing::DumpRun run;
    struct Case {
        std::string from, to;  // edit of the node file of hsa after the rebuild; no `to`: cut
        std::string message;
    };
    // These messages count nodes and edges from 1: anchor 100 is hsa's second node, hence #=2.
    const Case cases[] = {
        {"\t100\t60\t1\t-1", "\t100\t60\t2\t-1", "Edge 1 error from: sp=0 tl=0 anchor=100 #=2(2) m=0\n"},
        {"\t90\t60\t2\t1", "\t90\tsixty\t2\t1", "Edge 2 error from: sp=0 tl=0 anchor=100 #=2(2) m=0\n"},
        {"\t1\t0\t500\t460", "", "Edge 3 error from: sp=0 tl=0 anchor=100 #=2(2) m=0\n"},
        {"2\t0\t0\t100\t50\t101", "2\t0\t0\t100\t50\t102", "Node line error: sp=0/0 tl=0/0 m=0 #=2/2\n"},
        {"3\t0\t0\t300", "", "Node 3 error: sp=0 tl=0 m=0\n"},  // the rest cut off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        ScratchDir dir;
        ASSERT_TRUE(dumpAndRebuild(run, 1, dir / ""));
        std::string text = readFile(dir / "0.0.txt");
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.to.empty() ? std::string::npos : c.from.size(), c.to);
        writeFile(dir / "0.0.txt", text);
        run.starname = dir / "*.stf";
        CoutCapture out;
        EXPECT_EQ(run.writeStarFile(0), -1);
        EXPECT_EQ(out.text(), c.message);
    }
}

TEST(StarFile, FailsOnDroppedDuplicatesMissingTargetsAndUncreatableFiles) {
    testing::DumpRun run;
    ScratchDir dir;
    // A duplicate anchor leaves the map one node short of the dump.
    ASSERT_TRUE(dumpAndRebuild(run, 1, dir / ""));
    ASSERT_TRUE(editFile(dir / "0.0.txt", "3\t0\t0\t300", "3\t0\t0\t100"));
    ASSERT_TRUE(run.rebuildSpecies(0));
    run.starname = dir / "*.stf";
    {
        CoutCapture out;
        EXPECT_EQ(run.writeStarFile(0), -1);
        EXPECT_EQ(out.text(), "Node 3 error: sp=0 tl=0 m=0\n");
    }
    // A target its species lost.
    ASSERT_TRUE(dumpAndRebuild(run, 1, dir / ""));
    run.starname = dir / "*.stf";
    ASSERT_TRUE(testing::eraseNode(run.graph.species[1].toplevels[1].nodes, -40));
    {
        CoutCapture out;
        EXPECT_EQ(run.writeStarFile(0), -1);
        EXPECT_EQ(out.text(), "Target node not found: (0 0 100=#1) -> (1 1 -40)\n");
    }
    writeFile(dir / "blocker", "");
    run.starname = dir / "blocker/*.stf";
    {
        CoutCapture out;
        EXPECT_EQ(run.writeStarFile(0), -1);
        EXPECT_EQ(out.text(), "Can't create star file " + (dir / "blocker/hsa.stf") + ": Not a directory\n");
    }
}


// The star files of a graph just built and dumped, made in pieces of one
// toplevel on one thread or several: the bytes of the files written from
// the dump; a missing target in two pieces is told once, for the first.
TEST(StarFilesFromGraph, AreTheFilesFromTheDumpInPiecesOnAnyThreads) {
    testing::DumpRun fromDump;
    ScratchDir dir;
    ASSERT_TRUE(dumpAndRebuild(fromDump, 1, dir / "d/"));
    fromDump.starname = dir / "*.ref";
    ASSERT_EQ(fromDump.writeStarFile(0), 4);
    ASSERT_EQ(fromDump.writeStarFile(1), 2);
    for (unsigned threads : {1u, 7u}) {
        for (bool broken : {false, true}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads" << (broken ? ", targets missing" : ""));
            testing::DumpRun run = buildGraph(twoSpecies(), 1);
            run.dump = dir / "g/";
            ASSERT_TRUE(run.writeDump());
            if (broken) {
                run.graph.species[1].toplevels[0].nodes.edges[0].toAnchor = 7;
                run.graph.species[1].toplevels[1].nodes.edges[0].toAnchor = 8;
            }
            std::vector<StarFileJob> jobs;
            for (int32_t s : {0, 1}) {
                const Species& species = run.graph.species[static_cast<size_t>(s)];
                jobs.push_back({&species, s, dir / (species.organismId + ".stf"), {}, -1, {}});
            }
            writeStarFilesFromGraph(jobs, TargetIndex(run.graph.species, threads), threads, 1);
            EXPECT_EQ(jobs[0].written, 4);
            EXPECT_EQ(jobs[0].messages, "");
            EXPECT_EQ(readFile(dir / "hsa.stf"), readFile(dir / "hsa.ref"));
            if (broken) {
                EXPECT_EQ(jobs[1].written, -1);
                EXPECT_EQ(jobs[1].messages, "Target node not found: (1 0 500=#0) -> (0 0 7)\n");
            } else {
                EXPECT_EQ(jobs[1].written, 2);
                EXPECT_EQ(jobs[1].messages, "");
                EXPECT_EQ(readFile(dir / "mmu.stf"), readFile(dir / "mmu.ref"));
            }
        }
    }
}

// A star file of four pieces of about 1.2 MB, one per toplevel, written on
// seven threads under a file size limit of 2 MB; its messages go to the
// error output. 0 when it failed.
int writeBigStarFileUnderALimit(const std::string& path) {
    Species species;
    species.organismId = "big";
    OwnerCounter owners(1);
    for (int32_t t = 0; t < 4; ++t) {
        Toplevel toplevel;
        toplevel.number = t + 1;
        for (int32_t key = 1; key <= 100; ++key) {
            toplevel.nodes.insert(key, Node{.key = key, .anchor = key, .edgeCount = 1000});
            for (int k = 0; k < 1000; ++k) appendEdgeToLastNode(toplevel.nodes, edgeTo(0, t, key, 10, 0, 10, 0));
        }
        toplevel.nodeCount = 100;
        addToplevel(species, std::move(toplevel), owners);
    }
    numberSpeciesNodes(species);
    const std::vector<Species> table{species};
    std::vector<StarFileJob> jobs{{&table[0], 0, path, {}, -1, {}}};
    const rlimit limit{2 << 20, 2 << 20};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    writeStarFilesFromGraph(jobs, TargetIndex(table, 7), 7, 1);
    std::cerr << jobs[0].messages;
    return jobs[0].written == -1 ? 0 : 1;
}

// A write that fails in the middle of a file made in pieces: the file and
// the system's reason, once.
TEST(StarFilesFromGraph, TellAWriteThatFailsInTheMiddleOnce) {
    ScratchDir dir;
    const std::string path = dir / "big.stf";
    EXPECT_EXIT(std::exit(writeBigStarFileUnderALimit(path)), ::testing::ExitedWithCode(0),
                "^Can't create star file " + path + ": File too large\n$");
}

}  // namespace
}  // namespace trelvik
