/*
 * Tests BufferedFile, which gathers small writes in a buffer and passes them on to a file. The
 * tests write through its different calls, close it, and compare the file on disk with the text
 * expected. They also check that create() replaces whatever link or file has the name, and that a
 * failed write is still reported by close(). The close has to come before the file is read back,
 * since bytes may still be in the buffer until then.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "io/buffered_file.h"

#include "support/test_support.h"

namespace trelvik {
namespace {

using testing::readFile;

// Small pieces, numbers, text written in place and pieces larger than the
// buffer, over many write-behind windows: the file holds exactly what was
// written, whatever the window.
TEST(BufferedFile, WritesEveryByteWhateverTheWriteBehind) {
    // Larger than the whole buffer, so a single write cannot fit into it.
    const std::string large(BufferedFile::kBufferSize + 12345, 'L');
    std::string expected;
    for (int round = 0; round < 5; ++round) {
        // The numbers run from -50000 to 158322081, so signs and many different widths occur; the
        // first seven are negative.
        for (int i = 0; i < 20000; ++i) expected += std::to_string(i * 7919 - 50000) + (i % 3 == 0 ? "\t" : "\n");
        expected += large;
        expected += "in place";
    }
    const testing::TempDir scratch;
    for (const size_t writeBehind : {size_t{0}, size_t{4096}, size_t{100000}, BufferedFile::kWriteBehind}) {
        const std::string path = scratch.file("buffered_" + std::to_string(writeBehind));
        BufferedFile out(writeBehind);
        ASSERT_TRUE(out.open(path));
        for (int round = 0; round < 5; ++round) {
            for (int i = 0; i < 20000; ++i) {
                out.number(i * 7919 - 50000);
                out.put(i % 3 == 0 ? '\t' : '\n');
            }
            out.write(large.data(), large.size());
            // Text written in place takes two steps: reserve() gives room for 8 bytes, and
            // commit() says how many of them were filled.
            char* at = out.reserve(8);
            ASSERT_NE(at, nullptr);
            std::memcpy(at, "in place", 8);
            out.commit(8);
        }
        EXPECT_TRUE(out.close()) << writeBehind;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both long texts.
        EXPECT_TRUE(readFile(path) == expected) << writeBehind;
        std::filesystem::remove(path);
    }
}

// A partial file is made anew: a link planted under its name is replaced,
// never written through, an old file is replaced, and a folder refuses it.
TEST(BufferedFile, CreateNeverWritesThroughALink) {
    namespace fs = std::filesystem;
    const testing::TempDir scratch;
    const fs::path dir = scratch.path();
    fs::create_directories(dir / "folder.partial");
    const std::string victim = (dir / "victim").string();
    std::ofstream(victim) << "keep me";
    fs::create_symlink("victim", dir / "link.partial");
    fs::create_symlink("nowhere", dir / "dangling.partial");
    // Longer than "new", so any rest of the old content would show in the comparison.
    std::ofstream(dir / "old.partial") << "an older, longer content";
    struct Case {
        const char* name;
        bool created;
    };
    for (const Case& c : {Case{"link.partial", true}, Case{"dangling.partial", true}, Case{"old.partial", true},
                          Case{"fresh.partial", true}, Case{"folder.partial", false}}) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        BufferedFile out;
        ASSERT_EQ(out.create(path), c.created);
        // After a refused create() there is no open file to write to or close.
        if (!c.created) continue;
        out.put("new");
        EXPECT_TRUE(out.close());
        // symlink_status does not follow links, so a link left in place would fail here even if it
        // led to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(readFile(path), "new");
    }
    EXPECT_EQ(readFile(victim), "keep me");
    // Writing through the dangling link would have created its target.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    fs::remove_all(dir);
}

TEST(BufferedFile, AFailedWriteMakesTheCloseFail) {
    // On Linux, writes to this device fail as if the disk were full; other systems may not have
    // it.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    BufferedFile out(4096);
    ASSERT_TRUE(out.open("/dev/full"));
    // Three buffers of text force data out during write(), so good() already shows the failure
    // before the close.
    const std::string text(3 * BufferedFile::kBufferSize, 'x');
    out.write(text.data(), text.size());
    EXPECT_FALSE(out.good());
    EXPECT_FALSE(out.close());
}

}  // namespace
}  // namespace trelvik
