/*
 * Checks the binary hub file byte for byte against contents built by hand, and then the result and
 * the messages when writing fails. The tests dump a small graph of two species, rebuild it, set
 * the output name on the same run and write. Writing reads the dumped node files again and holds
 * them against the rebuilt graph, so an edit made between rebuild and write makes it fail. A
 * capture has to exist before the write whose messages it checks.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dump/dump_fixture.h"
#include "output/hub_file.h"
#include "output/output_bytes.h"

namespace trelvik {
namespace {

using namespace trelvik::testing;

struct HubNode {
    int32_t toplevel, unionStart, unionLength, elementStart, elementLength, strand;
};

std::string expectedHub(bool distinct, const std::string& hsaId) {
    // Starts count from 1 here but from 0 in the dump: hsa's first node has 150 in its dump line
    // and 151 in the hub file. Toplevels keep counting from 0.
    const HubNode hsa[] = {{0, 151, 111, 191, 21, -1}, {0, 51, 101, 91, 21, 1}, {0, 251, 101, 291, 21, 1}};
    const HubNode mmu[] = {{0, 461, 101, 481, 41, 1}, {0, 881, 41, 891, 21, 1}, {1, 11, 61, 21, 41, -1},
                           {2, 1, 21, 6, 11, 1},      {2, 11, 21, 16, 11, 1}};
    // A block is 36 bytes of ID, a 4-byte node count and 24 bytes a node, so hsa takes 40 + 3 * 24
    // = 112. After the species count the header gives the size of the whole file, 32 + 112 + 160 =
    // 304, and then where each block starts: 32 and 32 + 112 = 144.
    Bytes b;
    // Two species of 3 and 5 nodes: blocks of 112 and 160 bytes after a 32-byte header.
    b.text(distinct ? "HUD" : "HUB", 4).i32(2).i64(304).i64(32).i64(144);
    auto block = [&](const std::string& id, const auto& nodes) {
        b.text(id, 36).i32(static_cast<int32_t>(std::size(nodes)));
        // The strand column is there in both kinds of file and holds 0 when strands are not
        // distinct, so sizes and offsets are the same for both.
        for (const HubNode& n : nodes)
            b.i32(n.toplevel).i32(n.unionStart).i32(n.unionLength).i32(n.elementStart).i32(n.elementLength)
                .i32(distinct ? n.strand : 0);
    };
    block(hsaId, hsa);
    block("mmu", mmu);
    return b.str();
}

TEST(HubFile, ListsEveryNodeByNumberWithRangesAndStrand) {
    testing::DumpRun run;
    for (bool distinct : {true, false}) {
        for (int32_t processes : {1, 3}) {
            SCOPED_TRACE(std::to_string(distinct) + " " + std::to_string(processes));
            ScratchDir dir;
            ASSERT_TRUE(dumpAndRebuild(run, processes, dir / "d/"));
            run.distinct = distinct;
            // The ID field has 36 bytes and its last one stays zero, so only 35 of these
            // characters may reach the file.
            run.graph.species[0].organismId = std::string(35, 'h') + "CUTME";  // 40 characters
            run.hubname = dir / "out/graph.hub";
            CoutCapture out;
            EXPECT_TRUE(run.writeHubFile());
            // The rebuilt nodes in memory give the same file.
            EXPECT_TRUE(writeHubFileFromGraph(run.graph.species, dir / "out/memory.hub", distinct));
            EXPECT_EQ(out.text(), "");
            EXPECT_EQ(readFile(dir / "out/graph.hub"), expectedHub(distinct, std::string(35, 'h')));
            EXPECT_EQ(readFile(dir / "out/memory.hub"), expectedHub(distinct, std::string(35, 'h')));
        }
    }
}

TEST(HubFile, FailsWithTheReadersMessages) {
    testing::DumpRun run;
    struct Case {
        std::string from, to;  // edit of hsa's node file after the rebuild; no `to`: cut; neither: mmu's removed
        std::string message;
    };
    // The first edit leaves a readable line whose start, 151, no longer agrees with the rebuilt
    // node's 150. The two cuts end the file at an edge and at a node line.
    const Case cases[] = {
        {"1\t0\t0\t-200\t150", "1\t0\t0\t-200\t151", "Node line error: sp=0/0 tl=0/0 m=0 #=1/1\n"},
        {"\t1\t2\t20\t15", "", "Edge 2 error from: sp=0 tl=0 anchor=100 (#2) m=0\n"},
        {"3\t0\t0\t300", "", "Node 300 error: sp=0 tl=0 m=0\n"},
        {"", "", "Can't open dump file @\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        ScratchDir dir;
        ASSERT_TRUE(dumpAndRebuild(run, 1, dir / ""));
        std::string message = c.message;
        // This case has to branch off first: searching for an empty text matches at offset 0, and
        // the cut below would then empty the whole file.
        if (c.from.empty()) {
            std::filesystem::remove(dir / "1.0.txt");
            message.replace(message.find('@'), 1, dir / "1.0.txt");
        } else {
            std::string text = readFile(dir / "0.0.txt");
            size_t from = text.find(c.from);
            ASSERT_NE(from, std::string::npos);
            // A count of npos drops everything from the match to the end of the file, not just the
            // matched text.
            text.replace(from, c.to.empty() ? std::string::npos : c.from.size(), c.to);
            writeFile(dir / "0.0.txt", text);
        }
        run.hubname = dir / "graph.hub";
        CoutCapture out;
        EXPECT_FALSE(run.writeHubFile());
        EXPECT_EQ(out.text(), message);
    }
}

TEST(HubFile, ReportsAHubFileItCannotCreate) {
    testing::DumpRun run;
    ScratchDir dir;
    ASSERT_TRUE(dumpAndRebuild(run, 1, dir / ""));
    run.hubname = "";
    CoutCapture out;
    EXPECT_FALSE(run.writeHubFile());
    EXPECT_EQ(out.text(), "Can't create hub file : No such file or directory\n");
}

// A write that fails (here past a file size limit, as on a full disk) is
// told with the system's reason. The limit is set in a child process of its own.
TEST(HubFile, ReportsAWriteThatFailsWithTheCause) {
    testing::DumpRun run;
    ScratchDir dir;
    ASSERT_TRUE(dumpAndRebuild(run, 1, dir / ""));
    run.hubname = dir / "limited.hub";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills a process that writes past its limit; ignored, it lets the
        // write fail with EFBIG, whose text the message must carry.
        std::signal(SIGXFSZ, SIG_IGN);
        // 100 bytes are fewer than the 304 of the complete file, so the write cannot succeed.
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        CoutCapture out;
        const bool written = run.writeHubFile();
        // A failed expectation in the child would not reach the parent, so the exit code carries
        // the result. _exit also skips destructors and exit handlers, which belong to the parent's
        // copies.
        _exit(!written && out.text() == "Can't create hub file " + run.hubname + ": File too large\n" ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit; a child killed by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace trelvik
