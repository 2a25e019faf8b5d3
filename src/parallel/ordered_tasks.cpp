#include "parallel/ordered_tasks.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "io/report_line.h"

namespace trelvik {

unsigned availableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // A process bound to some cores (taskset, a batch system) sees only those.
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(CPU_COUNT(&cores), 1);
    return std::max(std::thread::hardware_concurrency(), 1u);
}

unsigned processThreads(bool several, unsigned wanted) {
    if (wanted > 0) return wanted;
    return several ? 1 : availableCores();
}

namespace {

bool runOneAfterAnother(size_t count, const std::function<void(size_t)>& begin,
                        const std::function<bool(size_t)>& task, const std::function<bool(size_t, bool)>& finish) {
    for (size_t i = 0; i < count; ++i) {
        begin(i);
        if (!finish(i, task(i))) return false;
    }
    return true;
}

}  // namespace

bool runOrderedTasks(size_t count, unsigned threads, const std::function<void(size_t)>& begin,
                     const std::function<bool(size_t)>& task, const std::function<bool(size_t, bool)>& finish) {
    if (threads <= 1 || count < 2) return runOneAfterAnother(count, begin, task, finish);

    struct Outcome {
        std::ostringstream lines;
        std::exception_ptr error;
        bool ok = false;
        bool done = false;
    };
    std::vector<Outcome> outcomes(count);
    // The caller's report lines may be caught; its tasks' lines go there too.
    std::ostream& out = reportTarget != nullptr ? *reportTarget : std::cout;
    std::mutex mutex;
    std::condition_variable ended;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};

    auto work = [&] {
        for (size_t i = next++; i < count && !stop; i = next++) {
            Outcome& outcome = outcomes[i];
            reportTarget = &outcome.lines;
            try {
                outcome.ok = task(i);
            } catch (...) {
                outcome.error = std::current_exception();
            }
            reportTarget = nullptr;
            std::lock_guard lock(mutex);
            outcome.done = true;
            ended.notify_all();
        }
    };
    std::vector<std::thread> workers;
    // However this call is left, no worker outlives what it works on.
    struct Joiner {
        std::atomic<bool>& stop;
        std::vector<std::thread>& workers;
        ~Joiner() {
            stop = true;
            for (std::thread& worker : workers) worker.join();
        }
    } joiner{stop, workers};
    for (unsigned k = 0; k < threads; ++k) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the system gives no more threads: the ones started do the work
        }
    }
    if (workers.empty()) return runOneAfterAnother(count, begin, task, finish);

    for (size_t i = 0; i < count; ++i) {
        begin(i);
        {
            std::unique_lock lock(mutex);
            ended.wait(lock, [&] { return outcomes[i].done; });
        }
        out << outcomes[i].lines.str() << std::flush;
        if (outcomes[i].error) std::rethrow_exception(outcomes[i].error);
        if (!finish(i, outcomes[i].ok)) return false;
    }
    return true;
}

void runTasks(size_t count, unsigned threads, const std::function<void(size_t)>& task) {
    if (threads <= 1 || count < 2) {
        for (size_t i = 0; i < count; ++i) task(i);
        return;
    }
    // Nobody waits for a single task here: with thousands of small tasks
    // (one per toplevel), waking the caller after each one cost more than
    // the tasks. The caller works too; report lines are kept per thread
    // with their task's index and printed in index order at the end.
    // With no more tasks than threads, task k runs on thread k (the caller
    // takes task 0), so that work split into parts the same way stage after
    // stage frees its memory in the allocator arena that gave it.
    struct Reported {
        size_t index;
        std::string lines;
    };
    struct Worker {
        std::vector<Reported> reported;
        size_t failedAt = SIZE_MAX;
        std::exception_ptr error;
    };
    const bool onePerThread = count <= threads;
    const unsigned helpers = static_cast<unsigned>(std::min<size_t>(threads, count) - 1);
    std::vector<Worker> states(helpers + 1);
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::ostream* const outer = reportTarget;
    auto work = [&](size_t own) {
        Worker& state = states[own];
        std::ostringstream lines;
        std::ostream* const before = reportTarget;
        reportTarget = &lines;
        auto run = [&](size_t i) {
            try {
                task(i);
            } catch (...) {
                state.failedAt = i;
                state.error = std::current_exception();
                stop = true;
            }
            if (lines.tellp() > 0) {
                state.reported.push_back(Reported{i, lines.str()});
                lines.str("");
            }
        };
        if (onePerThread) {
            run(own);
        } else {
            // A task once taken always runs, so every task before a failing
            // one has run and printed its lines.
            for (size_t i = 0; !stop && (i = next++) < count;) run(i);
        }
        reportTarget = before;
    };
    {
        std::vector<std::thread> workers;
        // However this block is left, no worker outlives what it works on.
        struct Joiner {
            std::vector<std::thread>& workers;
            ~Joiner() {
                for (std::thread& worker : workers) worker.join();
            }
        } joiner{workers};
        for (unsigned k = 0; k < helpers; ++k) {
            try {
                workers.emplace_back(work, k + 1);
            } catch (const std::system_error&) {
                break;  // the system gives no more threads: the ones started do the work
            }
        }
        work(0);
        // Tasks of threads that could not be started.
        if (onePerThread)
            for (size_t k = workers.size() + 1; k < count; ++k) work(k);
    }
    // As if run one after another: lines up to the first failing task, then its exception.
    size_t failedAt = SIZE_MAX;
    std::exception_ptr error;
    std::vector<Reported> reported;
    for (Worker& state : states) {
        if (state.failedAt < failedAt) {
            failedAt = state.failedAt;
            error = state.error;
        }
        for (Reported& r : state.reported) reported.push_back(std::move(r));
    }
    std::sort(reported.begin(), reported.end(), [](const Reported& a, const Reported& b) { return a.index < b.index; });
    std::ostream& out = outer != nullptr ? *outer : std::cout;
    for (const Reported& r : reported) {
        if (r.index > failedAt) break;
        out << r.lines;
    }
    out << std::flush;
    if (error) std::rethrow_exception(error);
}

std::vector<size_t> splitByWeight(size_t count, size_t parts, const std::function<size_t(size_t)>& weight) {
    parts = std::max<size_t>(parts, 1);
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) total += weight(i);
    std::vector<size_t> bounds{0};
    size_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += weight(i);
        if (bounds.size() < parts && sum * parts >= total * bounds.size()) bounds.push_back(i + 1);
    }
    while (bounds.size() <= parts) bounds.push_back(count);
    return bounds;
}

}  // namespace trelvik
