#include "io/run_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_support.h"

namespace trelvik {
namespace {

namespace fs = std::filesystem;

using testing::readFile;

class RunLockTest : public ::testing::Test {
protected:
    testing::TempDir scratch;
    const fs::path dir = scratch.path();
};

// A second taker (another open file, as another process has) is refused and
// told the holder's number; once released, the lock is free and the file
// names nobody.
TEST_F(RunLockTest, OneHolderAtATime) {
    const std::string path = (dir / ".lock").string();
    RunLock first;
    ASSERT_EQ(first.take(path), RunLock::Outcome::taken);
    EXPECT_EQ(readFile(path), std::to_string(::getpid()) + "\n");
    RunLock second;
    EXPECT_EQ(second.take(path), RunLock::Outcome::held);
    EXPECT_EQ(second.holder(), ::getpid());
    EXPECT_EQ(second.descriptor(), -1);
    first.release();
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(second.take(path), RunLock::Outcome::taken);
}

// A lock file that is a link or no file at all cannot be used, and nothing
// behind a link is touched.
TEST_F(RunLockTest, LinksAndFoldersAreRefused) {
    std::ofstream(dir / "victim") << "keep me";
    fs::create_symlink("victim", dir / "link.lock");
    fs::create_directories(dir / "folder.lock");
    for (const char* name : {"link.lock", "folder.lock"}) {
        SCOPED_TRACE(name);
        RunLock lock;
        EXPECT_EQ(lock.take((dir / name).string()), RunLock::Outcome::failed);
        EXPECT_FALSE(lock.error().empty());
    }
    EXPECT_EQ(readFile(dir / "victim"), "keep me");
}

}  // namespace
}  // namespace trelvik
