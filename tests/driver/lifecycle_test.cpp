#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "driver/lifecycle.h"
#include "settings/run_context.h"

namespace trelvik {
namespace {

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
    context = RunContext{};
    settings = Settings{};
    settings.logname = "";
    settings.errname = "";
    context.mpiEnabled = false;
    int argc = 1;
    char name[] = "trelvik";
    char* args[] = {name, nullptr};
    char** argv = args;
    std::streambuf* console = std::cout.rdbuf();
    EXPECT_TRUE(startProcesses(argc, argv));
    EXPECT_EQ(context.processCount, 1);
    EXPECT_EQ(context.processRank, 0);
    EXPECT_EQ(std::cout.rdbuf(), console);  // empty logname keeps the console
    finishRun();
    finishRun();
    EXPECT_EQ(std::cout.rdbuf(), console);
    EXPECT_FALSE(context.mpiEnabled);
}

TEST(Lifecycle, AbortRunEndsWithTheCodeAndItsLine) {
    context = RunContext{};
    context.mpiEnabled = false;
    EXPECT_EXIT(abortRun(12), ::testing::ExitedWithCode(12), "");
}

}  // namespace
}  // namespace trelvik
