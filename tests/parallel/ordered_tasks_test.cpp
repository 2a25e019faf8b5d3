/*
 * Checks the task runners by comparing what they print on several threads with what they print on
 * one. The serial run is the reference: its console text is captured first, and runs with more
 * threads must give the same text although their tasks may end out of order. Sleeps inside the
 * tasks provoke that disorder. Further cases follow an exception back to the caller, look at how
 * often a task runs and on which thread, and check the default thread count and the cutting of
 * weighted items into parts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "parallel/ordered_tasks.h"
#include "io/report_line.h"

#include <sched.h>

namespace trelvik {
namespace {

// What the console shows for tasks whose report lines and durations vary,
// the finish of task `failAt` saying stop.
std::string consoleOf(unsigned threads, size_t count, size_t failAt, std::vector<int>* ran = nullptr) {
    // Tasks on different threads count here, so the elements are atomic. The vector gets its final
    // size at once because atomics cannot be moved.
    std::vector<std::atomic<int>> started(count);
    testing::internal::CaptureStdout();
    runOrderedTasks(
        count, threads, [](size_t i) { std::cout << "[" << i << "] " << std::flush; },
        [&](size_t i) {
            ++started[i];
            // Early tasks take longest, so later ones finish first when run side by side.
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * (count - i)));
            reportLine("line ", i, "a");
            if (i % 2 == 0) reportLine("line ", i, "b");
            return i != failAt;
        },
        [&](size_t i, bool ok) {
            std::cout << (ok ? "done " : "failed ") << i << '\n';
            return ok;
        });
    std::string console = testing::internal::GetCapturedStdout();
    if (ran != nullptr)
        for (auto& s : started) ran->push_back(s.load());
    return console;
}

// The default follows the cores the scheduler lets this process use, not the
// machine's; a set count holds alone and in a group.
TEST(ProcessThreads, SetCountOrTheCoresAllowed) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const auto cores = static_cast<unsigned>(CPU_COUNT(&allowed));
    EXPECT_EQ(availableCores(), cores);
    // A wanted count of 0 means none was set: a process alone then takes the allowed cores, one of
    // several takes a single thread.
    const struct {
        bool several;
        unsigned wanted;
        unsigned threads;
    } cases[] = {{false, 0, cores}, {true, 0, 1}, {false, 1, 1}, {false, 7, 7}, {true, 3, 3}, {true, 1024, 1024}};
    for (const auto& c : cases) EXPECT_EQ(processThreads(c.several, c.wanted), c.threads) << c.several << ' ' << c.wanted;
}

TEST(OrderedTasks, ThreadsPrintWhatOneAfterAnotherPrints) {
    // No task has index 99, so none of the seven finishes says stop.
    const std::string serial = consoleOf(1, 7, 99);
    // The 42 characters are 27 for the whole of task 0, 12 for the start and line of task 1, and
    // the "don" of its finish.
    EXPECT_EQ(serial.substr(0, 42), "[0] line 0a\nline 0b\ndone 0\n[1] line 1a\ndon");
    for (unsigned threads : {2u, 3u, 8u}) EXPECT_EQ(consoleOf(threads, 7, 99), serial) << threads;
}

TEST(OrderedTasks, AFailedFinishStopsLaterTasksAndTheirLines) {
    const std::string serial = consoleOf(1, 9, 3);
    EXPECT_NE(serial.find("failed 3\n"), std::string::npos);
    EXPECT_EQ(serial.find("[4]"), std::string::npos);
    for (unsigned threads : {2u, 4u}) {
        std::vector<int> ran;
        // Tasks after 3 may have begun before its finish said stop, so a count may be 0 or 1,
        // while the console must still equal the serial one.
        EXPECT_EQ(consoleOf(threads, 9, 3, &ran), serial) << threads;
        for (int n : ran) EXPECT_LE(n, 1);  // each task at most once
    }
}

TEST(OrderedTasks, AnExceptionComesBackInItsPlace) {
    for (unsigned threads : {1u, 2u}) {
        std::vector<size_t> finished;
        auto run = [&] {
            runOrderedTasks(
                5, threads, [](size_t) {},
                [](size_t i) {
                    if (i == 2) throw std::runtime_error("task 2");
                    return true;
                },
                [&](size_t i, bool) {
                    // This push takes no lock, so the test relies on finish calls that do not
                    // overlap.
                    finished.push_back(i);
                    return true;
                });
        };
        EXPECT_THROW(run(), std::runtime_error);
        // Task 2 throws instead of returning, so its finish is not called and the record ends with
        // 1.
        EXPECT_EQ(finished, (std::vector<size_t>{0, 1})) << threads;
    }
}

TEST(OrderedTasks, EveryIndexRunsOnce) {
    std::vector<std::atomic<int>> runs(1000);
    runTasks(runs.size(), 4, [&](size_t i) { ++runs[i]; });
    for (auto& n : runs) ASSERT_EQ(n.load(), 1);
}

// A task per thread: each on a thread of its own, the first on the caller's.
TEST(OrderedTasks, PartsRunOnePerThread) {
    for (size_t parts : {size_t{2}, size_t{3}}) {
        std::vector<std::thread::id> ran(parts);
        runTasks(parts, 3, [&](size_t k) {
            ran[k] = std::this_thread::get_id();
            // The sleep keeps a thread busy while the others start, so that it does not take a
            // second task and repeat its id.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        EXPECT_EQ(ran[0], std::this_thread::get_id());
        for (size_t k = 1; k < parts; ++k)
            for (size_t j = 0; j < k; ++j) EXPECT_NE(ran[k], ran[j]) << parts << ' ' << k;
    }
}

// Unordered tasks still print in index order, stop at an exception after the
// lines before it, and leave a surrounding task's lines with that task.
TEST(OrderedTasks, UnorderedTasksReportInIndexOrder) {
    const auto console = [](unsigned threads, size_t throwAt) {
        testing::internal::CaptureStdout();
        bool threw = false;
        try {
            runTasks(12, threads, [&](size_t i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(i % 3 == 0 ? 6 : 1));
                if (i % 2 == 0) reportLine("task ", i);
                // The line is reported before the throw, so with throwAt 6 the text still ends
                // with "task 6".
                if (i == throwAt) throw std::runtime_error("task");
            });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        return std::make_pair(testing::internal::GetCapturedStdout(), threw);
    };
    for (size_t throwAt : {size_t{99}, size_t{6}}) {
        const auto serial = console(1, throwAt);
        EXPECT_EQ(serial.second, throwAt != 99);
        EXPECT_EQ(serial.first.substr(0, 14), "task 0\ntask 2\n");
        for (unsigned threads : {2u, 5u}) EXPECT_EQ(console(threads, throwAt), serial) << threads << ' ' << throwAt;
    }

    testing::internal::CaptureStdout();
    runOrderedTasks(
        2, 2, [](size_t i) { std::cout << "[" << i << "] "; },
        [](size_t i) {
            // The inner run reports from threads of its own, yet its lines have to appear after
            // the start text of the outer task i.
            runTasks(3, 2, [&](size_t k) { reportLine(i, ".", k); });
            return true;
        },
        [](size_t, bool) { return true; });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[0] 0.0\n0.1\n0.2\n[1] 1.0\n1.1\n1.2\n");
}

// Part p covers the items from bounds[p] up to, not including, bounds[p + 1], so there is one
// bound more than parts. Weights 5, 1, 1, 1, 1, 1 sum to 10, and two parts of 5 give the bounds 0,
// 1, 6. With fewer items than parts the last parts are empty, and zero weights still give valid
// bounds.
TEST(SplitByWeight, ConsecutiveRunsOfAboutEqualWeight) {
    struct Case {
        std::vector<size_t> weights;
        size_t parts;
        std::vector<size_t> bounds;
    } cases[] = {
        {{1, 1, 1, 1}, 2, {0, 2, 4}},
        {{5, 1, 1, 1, 1, 1}, 2, {0, 1, 6}},
        {{1, 1, 1, 1, 1, 5}, 2, {0, 5, 6}},
        {{1, 1}, 4, {0, 1, 2, 2, 2}},
        {{}, 3, {0, 0, 0, 0}},
        {{0, 0, 0}, 2, {0, 1, 3}},
        {{3, 3, 3}, 1, {0, 3}},
    };
    for (const Case& c : cases) {
        const auto bounds = splitByWeight(c.weights.size(), c.parts, [&](size_t i) { return c.weights[i]; });
        EXPECT_EQ(bounds, c.bounds) << c.weights.size() << " " << c.parts;
    }
}

}  // namespace
}  // namespace trelvik
