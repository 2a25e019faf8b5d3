#include "io/partial_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "io/buffered_file.h"
#include "support/test_support.h"

namespace trelvik {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// An interrupt stops file creation in the process it ends, so each case runs
// in a child process and reports through its exit code.
class CreationGuardTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    testing::TempDir dir;
};

// Stopping waits for a creation under way on another thread, and a creation
// asked for afterwards never happens.
TEST_F(CreationGuardTest, StoppingWaitsForCreationsUnderWayAndBlocksLaterOnes) {
    const std::string early = dir / "early.partial";
    const std::string late = dir / "late.partial";
    EXPECT_EXIT(
        {
            std::thread creator([&] {
                const CreationGuard guard;
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                std::fclose(std::fopen(early.c_str(), "wb"));
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            const auto start = Clock::now();
            stopFileCreation();
            const bool waited = since(start) > 0.05 && std::filesystem::exists(early);
            creator.join();
            std::thread([&] {
                BufferedFile file;
                file.open(late);
            }).detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            _exit(!waited ? 2 : std::filesystem::exists(late) ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A signal handler that interrupted a creation on its own thread does not
// wait for itself.
TEST_F(CreationGuardTest, StoppingOnTheCreatingThreadDoesNotWaitForItself) {
    EXPECT_EXIT(
        {
            const CreationGuard guard;
            const auto start = Clock::now();
            stopFileCreation();
            _exit(since(start) < 0.5 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace trelvik
