/*
 * Runs the pair scheduler with small callbacks and checks the order of starts, the pairs that ran
 * or were stopped, and the status returned. A start callback answers 0 to run the pair, kSkipPair
 * to pass over it, or another code to fail; the job callback then does the work and gets a
 * JobControl through which it can be stopped. Jobs note themselves in a shared Record, which the
 * tests read after the call has returned. The last test stops a real child process through the
 * same JobControl.
 */
#include "align/pair_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "align/minimap2_runner.h"

namespace trelvik::align {
namespace {

// What the scheduler did with the pairs, seen from start() and the jobs.
struct Record {
    std::mutex mutex;
    // Filled without the mutex, so the tests rely on start() calls not overlapping.
    std::vector<size_t> started;  // start() calls, in order
    std::set<size_t> ran;
    std::set<size_t> stopped;
    int running = 0;
    int mostAtOnce = 0;

    void enter(size_t i) {
        std::lock_guard lock(mutex);
        ran.insert(i);
        // Counts the entering job before comparing, so a lone job gives a peak of 1, not 0.
        mostAtOnce = std::max(mostAtOnce, ++running);
    }
    void leave(size_t i, bool wasStopped) {
        std::lock_guard lock(mutex);
        --running;
        if (wasStopped) stopped.insert(i);
    }
};

// Blocks until the job is stopped, as a long minimap2 would.
void waitUntilStopped(JobControl& control) {
    std::mutex mutex;
    std::condition_variable woken;
    bool stop = false;
    control.onStop([&] {
        std::lock_guard lock(mutex);
        stop = true;
        woken.notify_all();
    });
    std::unique_lock lock(mutex);
    // The flag covers a stop that came before this wait, whose notification nobody heard, and
    // wakeups without a stop.
    woken.wait(lock, [&] { return stop; });
    // Unlocked first, so a handler still waiting for this mutex can finish; forget() then comes
    // before the locals it refers to are gone.
    lock.unlock();
    control.forget();
}

TEST(PairJobs, RunsEveryPairStartedInOrderAtMostJobsAtOnce) {
    for (unsigned jobs : {1u, 2u, 3u, 8u}) {
        Record record;
        const std::set<size_t> skipped{1, 4};
        int status = runPairJobs(
            7, jobs,
            [&](size_t i) {
                record.started.push_back(i);
                // A skipped pair still counts as started: 1 and 4 appear in started but not in
                // ran.
                return skipped.count(i) ? kSkipPair : 0;
            },
            [&](size_t i, JobControl& control) {
                record.enter(i);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                record.leave(i, control.stopped());
                return 0;
            });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(record.started, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6})) << jobs;
        EXPECT_EQ(record.ran, (std::set<size_t>{0, 2, 3, 5, 6})) << jobs;
        EXPECT_LE(record.mostAtOnce, static_cast<int>(jobs));
        EXPECT_TRUE(record.stopped.empty());
    }
}

// Pair 0 fails once pairs 1 and 2 run: they are stopped, none starts after.
TEST(PairJobs, AFailureStopsThePairsAfterItAndStartsNoMore) {
    Record record;
    std::atomic<int> laterRunning{0};
    int status = runPairJobs(
        6, 3,
        [&](size_t i) {
            record.started.push_back(i);
            return 0;
        },
        [&](size_t i, JobControl& control) {
            record.enter(i);
            // Holds the failure back until both later jobs have entered. This needs three jobs at
            // once; with two, pair 0 would spin forever.
            if (i == 0) {
                while (laterRunning < 2) std::this_thread::yield();
                record.leave(i, control.stopped());
                return 4;
            }
            // Pair 0 may fail from here on, so the stop can come before the handler is registered,
            // and onStop has to serve that case too.
            ++laterRunning;
            waitUntilStopped(control);
            record.leave(i, control.stopped());
            return 5;  // what a killed minimap2 gives, left out
        });
    EXPECT_EQ(status, 4);
    EXPECT_EQ(record.started, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(record.stopped, (std::set<size_t>{1, 2}));
}

// Pair 1 fails first; pair 0, still running, is let finish, and its own
// failure is the one reported, as one after another it would have come first.
TEST(PairJobs, AnEarlierPairRunsOnAndItsFailureCountsFirst) {
    // With 0 the earlier pair succeeds and the 5 of pair 1 is reported; with 6 its own code wins
    // although it comes later in time.
    for (int earlier : {0, 6}) {
        Record record;
        std::atomic<bool> secondEnded{false};
        int status = runPairJobs(
            4, 2,
            [&](size_t i) {
                record.started.push_back(i);
                return 0;
            },
            [&](size_t i, JobControl& control) {
                record.enter(i);
                if (i == 1) {
                    record.leave(i, control.stopped());
                    secondEnded = true;
                    return 5;
                }
                while (!secondEnded) std::this_thread::yield();
                // Time for the failure to be taken in; a slow machine only makes the check weaker.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                record.leave(i, control.stopped());
                return earlier;
            });
        EXPECT_EQ(status, earlier != 0 ? earlier : 5);
        EXPECT_EQ(record.started, (std::vector<size_t>{0, 1}));
        EXPECT_TRUE(record.stopped.empty());
    }
}

TEST(PairJobs, APairFailedBeforeItStartsEndsTheRunAfterTheOnesBefore) {
    Record record;
    int status = runPairJobs(
        5, 3,
        [&](size_t i) {
            record.started.push_back(i);
            // Pair 2 fails without a job: 0 and 1 finish unstopped, 3 and 4 are not started, and
            // the call gives 6.
            return i == 2 ? 6 : 0;
        },
        [&](size_t i, JobControl& control) {
            record.enter(i);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            record.leave(i, control.stopped());
            return 0;
        });
    EXPECT_EQ(status, 6);
    EXPECT_EQ(record.started, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(record.ran, (std::set<size_t>{0, 1}));
    EXPECT_TRUE(record.stopped.empty());
}

TEST(PairJobs, AnExceptionOfAJobComesOutOfTheCall) {
    // An exception that escapes a thread's function ends the program, so one thrown on a worker
    // must be carried over to the caller.
    EXPECT_THROW(runPairJobs(
                     3, 2, [](size_t) { return 0; },
                     [](size_t i, JobControl&) -> int {
                         if (i == 1) throw std::runtime_error("no memory");
                         return 0;
                     }),
                 std::runtime_error);
}

TEST(ChildProcess, StopFromAnotherThreadEndsTheChildBeingWaitedFor) {
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.start({"/bin/sleep", "30"}, "/dev/null", error)) << error;
    JobControl control;
    control.onStop([&] { child.stop(); });
    std::thread stopper([&] { control.stop(); });
    std::string problem;
    EXPECT_FALSE(child.wait(problem));
    // Joined before forget(), so the handler is no longer using child when it is dropped.
    stopper.join();
    control.forget();
    EXPECT_NE(problem.find("ended by signal 15"), std::string::npos) << problem;
    child.stop();  // reaped already: signals nobody
}

}  // namespace
}  // namespace trelvik::align
