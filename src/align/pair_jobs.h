// Species pairs aligned side by side: started in pair order, a few at a
// time, with the exit status that aligning them one after another gives.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>

namespace trelvik::align {

// What a running pair is told from outside: to stop, because a pair before
// it failed and one after another it would never have started.
class JobControl {
public:
    bool stopped() const;
    // `action` (say, signalling the pair's minimap2) runs when the pair is
    // stopped, or at once if it already is. Until forget() returns.
    void onStop(std::function<void()> action);
    // No action any more; once this returns, none is running.
    void forget();
    void stop();

private:
    mutable std::mutex mutex_;
    bool stopped_ = false;
    std::function<void()> action_;
};

// What start() returns for a pair left alone (its hits file exists).
inline constexpr int kSkipPair = -1;

// Runs job(i) for the pairs i = 0 .. count - 1, at most `jobs` at once,
// started in order of i. start(i) runs on the calling thread just before
// pair i would start: 0 starts it, kSkipPair passes over it, and an exit
// status (over 0) fails it unstarted. A job returns 0 or the exit status of
// its failure. Once pair i has failed no further pair starts; running pairs
// after i are stopped and what they return is left out, while those before
// i finish, since one after another they would have finished first.
// Returns the status of the first pair in order that failed, or 0; an
// exception from a job counts as its failure and is rethrown.
int runPairJobs(size_t count, unsigned jobs, const std::function<int(size_t)>& start,
                const std::function<int(size_t, JobControl&)>& job);

}  // namespace trelvik::align
