#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <fcntl.h>

#include "driver/lifecycle.h"
#include "support/test_support.h"

namespace trelvik {
namespace {

// Registered before the library's own statics are built, so it runs after
// they are destroyed: a signal that arrives at the very end of a run.
bool signalAtExit = false;
const int lateSignalRegistered = std::atexit([] {
    if (signalAtExit) std::raise(SIGTERM);
});

TEST(SplitLogName, PadsTheRankToTheDigitsOfTheProcessCount) {
    struct Case {
        int32_t rank, count;
        const char* name;
    } cases[] = {
        {0, 2, "trvk_log0.txt"},   {9, 10, "trvk_log9.txt"},    {0, 11, "trvk_log00.txt"},
        {10, 11, "trvk_log10.txt"}, {11, 12, "trvk_log11.txt"}, {7, 101, "trvk_log007.txt"},
        {99, 100, "trvk_log99.txt"}, {0, 1, "trvk_log0.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(splitLogName("trvk_log", c.rank, c.count, ".txt"), c.name) << c.count;
}

TEST(Lifecycle, SingleProcessStartAndFinishTwice) {
    Settings settings;
    settings.logname = "";
    settings.errname = "";
    settings.mpi = false;
    int argc = 1;
    char name[] = "trelvik";
    char* args[] = {name, nullptr};
    char** argv = args;
    std::streambuf* console = std::cout.rdbuf();
    ProcessGroup group = startProcesses(argc, argv, settings);
    EXPECT_EQ(group.count, 1);
    EXPECT_EQ(group.rank, 0);
    EXPECT_FALSE(group.several());
    EXPECT_EQ(std::cout.rdbuf(), console);  // empty logname keeps the console
    finishRun(group);
    finishRun(group);
    EXPECT_EQ(std::cout.rdbuf(), console);
    EXPECT_FALSE(group.mpi);
}

TEST(Lifecycle, AbortRunEndsWithTheCodeAndItsLine) {
    ProcessGroup group;
    EXPECT_EXIT(abortRun(ExitCode::missingEdge, group), ::testing::ExitedWithCode(12), "");
}

TEST(Lifecycle, SignalDuringExitStillRemovesTheTemporaryFiles) {
    ASSERT_EQ(lateSignalRegistered, 0);
    const testing::TempDir dir;
    const std::string path = dir.file("late_signal.partial");
    std::ofstream(path) << "partial";
    EXPECT_EXIT(
        {
            setTemporaryFiles({path});
            handleInterrupts();
            signalAtExit = true;
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "Terminated \\(SIGTERM\\) while: ");
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::remove(path);
}

// While the outputs take their names a signal waits: the partial files
// still to be renamed stay, and the run ends by the signal once the commit
// is over. The lock file is emptied of the holder's number then.
TEST(Lifecycle, SignalDuringACommitWaitsForItsEnd) {
    const testing::TempDir dir;
    const std::string path = dir.file("commit_signal.partial");
    const std::string lock = dir.file("commit_signal.lock");
    std::ofstream(path) << "partial";
    std::ofstream(lock) << "12345\n";
    EXPECT_EXIT(
        {
            setTemporaryFiles({path});
            setRunLockFile(::open(lock.c_str(), O_RDWR));
            handleInterrupts();
            beginCommit();
            std::raise(SIGTERM);
            std::cerr << (std::filesystem::exists(path) ? "still there" : "removed") << std::endl;
            setTemporaryFiles({});
            endCommit();
            _exit(3);
        },
        ::testing::KilledBySignal(SIGTERM), "still there\n\nTerminated \\(SIGTERM\\) while: ");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(lock), 0u);
    std::filesystem::remove(path);
    std::filesystem::remove(lock);
}

}  // namespace
}  // namespace trelvik
