/*
 * Tests commitOutputs and finishEarlierCommit, which give finished partial files their final names
 * as one group. A journal listing the final names stands while the renames go on, so a later run
 * can complete a group that was stopped halfway. The fixture lays out an old file and a new
 * partial file for each name; the tests then commit, imitate a stop, block a rename or plant a
 * foreign journal, and look at which content and files remain.
 */
#include "io/output_commit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/partial_files.h"

#include "support/test_support.h"

namespace trelvik {
namespace {

namespace fs = std::filesystem;

using testing::readFile;

class OutputCommitTest : public ::testing::Test {
protected:
    // Puts "old" content under each final name and "new" content under its partial name, so the
    // content tells whether a rename took place.
    void SetUp() override {
        fs::create_directories(dir / "sub");
        for (const std::string& name : names) {
            std::ofstream(dir / name) << "old " << name;
            std::ofstream(dir / partialName(name)) << "new " << name;
            finals.push_back((dir / name).string());
        }
    }
    // Every final name holds its new content, and nothing else is left.
    void expectAllNew() const {
        for (const std::string& name : names) {
            EXPECT_EQ(readFile(dir / name), "new " + name) << name;
            EXPECT_FALSE(fs::exists(dir / partialName(name))) << name;
        }
        EXPECT_FALSE(fs::exists(journal()));
    }
    std::string journal() const { return (dir / "commit.txt").string(); }

    testing::TempDir scratch;
    // Members are initialised in the order they are declared, so scratch has to stand before dir,
    // which takes its path.
    const fs::path dir = scratch.path();
    const std::vector<std::string> names = {"a.txt", "sub/b.stf", "c.hub"};
    std::vector<std::string> finals;
};

TEST_F(OutputCommitTest, AllFilesTakeTheirNamesAndTheJournalGoes) {
    size_t failed = 99;
    std::string error;
    ASSERT_TRUE(commitOutputs(journal(), finals, failed, error)) << error;
    expectAllNew();
    size_t named = 99;
    // With the journal gone there is nothing to finish.
    EXPECT_EQ(finishEarlierCommit(journal(), named, error), EarlierCommit::none);
}

// A commit stopped after any number of renames, the journal standing, is
// finished by the next run: all new, whichever were renamed before.
TEST_F(OutputCommitTest, AStoppedCommitIsFinishedWhereverItStopped) {
    const std::string heading = "# trelvik commit: each line names a file whose partial file takes its name\n";
    // The count runs from no rename to all three. Even after the last rename the commit is
    // unfinished as long as the journal stands.
    for (size_t done = 0; done <= names.size(); ++done) {
        SCOPED_TRACE(done);
        // Lays the files out again, as the round before renamed the partial files away.
        SetUp();
        std::ofstream out(journal());
        out << heading;
        for (const std::string& path : finals) out << fs::absolute(path).string() << '\n';
        // Closing flushes the lines, so that finishEarlierCommit finds the complete journal.
        out.close();
        for (size_t i = 0; i < done; ++i) fs::rename(partialName(finals[i]), finals[i]);
        size_t named = 99;
        std::string error;
        ASSERT_EQ(finishEarlierCommit(journal(), named, error), EarlierCommit::finished) << error;
        // Only renames made now are counted: with one done before, two are left.
        EXPECT_EQ(named, names.size() - done);
        expectAllNew();
    }
}

TEST_F(OutputCommitTest, ACommitThatCannotNameAFileSaysWhichAndKeepsItsJournal) {
    fs::remove(dir / names[1]);
    // A file cannot be renamed over a folder, so the second name is blocked while the first stays
    // free.
    fs::create_directories(dir / names[1] / "inside");
    size_t failed = 99;
    std::string error;
    EXPECT_TRUE(blocksRename(finals[1]));
    EXPECT_FALSE(blocksRename(finals[0]));
    EXPECT_FALSE(commitOutputs(journal(), finals, failed, error));
    // The index in finals of the name that could not be given.
    EXPECT_EQ(failed, 1u);
    EXPECT_NE(error.find(finals[1]), std::string::npos);
    EXPECT_TRUE(fs::exists(journal()));
}

TEST_F(OutputCommitTest, AForeignJournalIsRefused) {
    std::ofstream(journal()) << "something else\n";
    size_t named = 99;
    std::string error;
    EXPECT_EQ(finishEarlierCommit(journal(), named, error), EarlierCommit::failed);
    EXPECT_EQ(error, journal() + ": not a commit journal");
    // A refusal comes before any rename, so the old content is still there.
    EXPECT_EQ(readFile(dir / names[0]), "old " + names[0]);
}

}  // namespace
}  // namespace trelvik
