/*
 * Runs jobs side by side under a single mutex that guards the list of running pairs and the
 * earliest failure. The calling thread alone starts, joins and erases entries; a job's thread only
 * records its result, sets done and notifies. Failures go through fail(), which keeps the lowest
 * index and stops later pairs through their JobControl, so a later pair that ends first does not
 * decide the outcome.
 */
#include "align/pair_jobs.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <list>
#include <system_error>
#include <thread>
#include <utility>

namespace trelvik::align {

bool JobControl::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

// The action runs with mutex_ held, here and in stop(), so it must not call back into this
// JobControl: the mutex is not recursive.
void JobControl::onStop(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    if (stopped_) {
        action();
        return;
    }
    action_ = std::move(action);
}

void JobControl::forget() {
    std::lock_guard lock(mutex_);
    action_ = nullptr;
}

void JobControl::stop() {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    if (action_) action_();
}

int runPairJobs(size_t count, unsigned jobs, const std::function<int(size_t)>& start,
                const std::function<int(size_t, JobControl&)>& job) {
    if (jobs < 1) jobs = 1;
    struct Running {
        size_t index = 0;
        JobControl control;
        std::thread thread;
        bool done = false;
        int status = 0;
        std::exception_ptr error;
    };
    std::mutex mutex;
    std::condition_variable ended;
    std::list<Running> running;  // a list: a job's thread holds its entry
    size_t failedAt = SIZE_MAX;
    int failedStatus = 0;
    std::exception_ptr failedError;

    auto fail = [&](size_t index, int status, std::exception_ptr error) {
        // With pair 5 failed, a failure of 3 replaces it and one of 7 is ignored; status and
        // exception are replaced together.
        if (index > failedAt) return;  // stopped, or after a pair that failed before
        failedAt = index;
        failedStatus = status;
        failedError = std::move(error);
        for (Running& r : running)
            if (r.index > index) r.control.stop();
    };
    // With `mutex` held: the pairs that have ended leave `running`.
    auto collect = [&] {
        for (auto it = running.begin(); it != running.end();) {
            if (!it->done) {
                ++it;
                continue;
            }
            // done was set under the mutex now held here, so the thread no longer needs it and the
            // join cannot deadlock. A pair run on the calling thread has nothing to join.
            if (it->thread.joinable()) it->thread.join();
            if (it->status != 0 || it->error) fail(it->index, it->status, it->error);
            it = running.erase(it);
        }
    };
    auto body = [&](Running& r) {
        int status = 0;
        std::exception_ptr error;
        try {
            status = job(r.index, r.control);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(mutex);
        r.status = status;
        r.error = error;
        r.done = true;
        ended.notify_all();
    };

    std::unique_lock lock(mutex);
    // However this call is left, no pair outlives it.
    struct Joiner {
        std::unique_lock<std::mutex>& lock;
        std::list<Running>& running;
        ~Joiner() {
            // An exception from start() arrives here with the mutex released.
            if (!lock.owns_lock()) lock.lock();
            for (Running& r : running) r.control.stop();
            // Jobs still need the mutex to record their end, so joining with it held would
            // deadlock.
            lock.unlock();
            for (Running& r : running)
                if (r.thread.joinable()) r.thread.join();
        }
    } joiner{lock, running};

    for (size_t i = 0; i < count; ++i) {
        // No ending is missed between collect() and the wait, since done changes only under the
        // mutex.
        for (collect(); failedAt == SIZE_MAX && running.size() >= jobs; collect()) ended.wait(lock);
        if (failedAt != SIZE_MAX) break;
        lock.unlock();
        const int status = start(i);
        lock.lock();
        if (status == kSkipPair) continue;
        if (status != 0) {
            fail(i, status, nullptr);
            break;
        }
        Running& r = running.emplace_back();
        r.index = i;
        try {
            r.thread = std::thread(body, std::ref(r));
        } catch (const std::system_error&) {
            // The system gives no more threads: this pair runs on this one.
            lock.unlock();
            body(r);
            lock.lock();
        }
    }
    for (collect(); !running.empty(); collect()) ended.wait(lock);
    if (failedError) std::rethrow_exception(failedError);
    return failedStatus;
}

}  // namespace trelvik::align
