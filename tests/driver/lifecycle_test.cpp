#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "driver/lifecycle.h"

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
    const std::string path = ::testing::TempDir() + "trelvik_late_signal.partial";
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

}  // namespace
}  // namespace trelvik
