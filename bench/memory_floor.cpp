// The memory floor: how fast one thread, and then all threads at once, can
// stream through memory, each reading one large array and writing another
// (as the stages do with edges and queue records). The second figure over
// the first bounds what more threads or processes can gain in a stage whose
// time goes to moving memory, whatever the program does.
//
//   memory_floor [threads] [MiB-per-thread] [rounds]
//
// Prints one line: the median GB/s (bytes read plus bytes written) of one
// thread and of all of them together, over the rounds, each round timing
// one thread and then all threads. The arrays (512 MiB a thread unless
// told) are larger than the caches of the machines this runs on, and the
// rounds are interleaved because such machines drift from minute to minute.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct Arrays {
    std::vector<uint64_t> from;
    std::vector<uint64_t> to;
};

// One pass: every word of `from` read, every word of `to` written.
void pass(Arrays& a, uint64_t round) {
    const size_t n = a.from.size();
    uint64_t* to = a.to.data();
    const uint64_t* from = a.from.data();
    for (size_t i = 0; i < n; ++i) to[i] = from[i] + round;
}

// GB/s of `count` threads passing over their arrays at once, three passes each.
double streamRate(std::vector<Arrays>& arrays, size_t count, uint64_t round) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (size_t t = 1; t < count; ++t)
        threads.emplace_back([&arrays, t, round] {
            for (uint64_t p = 0; p < 3; ++p) pass(arrays[t], round + p);
        });
    for (uint64_t p = 0; p < 3; ++p) pass(arrays[0], round + p);
    for (std::thread& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double bytes = 3.0 * 2.0 * static_cast<double>(count) * static_cast<double>(arrays[0].from.size()) * 8;
    return bytes / seconds / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    size_t threads = sched_getaffinity(0, sizeof cores, &cores) == 0 ? static_cast<size_t>(CPU_COUNT(&cores)) : 1;
    if (argc > 1) threads = static_cast<size_t>(std::strtoul(argv[1], nullptr, 10));
    const size_t mib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 512;
    const size_t rounds = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 5;
    if (threads < 1 || mib < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: memory_floor [threads] [MiB-per-thread] [rounds]\n");
        return 2;
    }
    // Every page is touched before any timing, so that no first touch is timed.
    const size_t words = mib * (size_t{1} << 20) / 8 / 2;
    std::vector<Arrays> arrays(threads);
    for (Arrays& a : arrays) {
        a.from.assign(words, 1);
        a.to.assign(words, 0);
    }
    std::vector<double> one;
    std::vector<double> all;
    for (size_t r = 0; r < rounds; ++r) {
        one.push_back(streamRate(arrays, 1, r));
        all.push_back(streamRate(arrays, threads, r));
    }
    uint64_t check = 0;
    for (const Arrays& a : arrays) check += a.to[words / 2];
    const double single = median(one);
    const double together = median(all);
    std::printf("memory floor: 1 thread %.2f GB/s, %zu threads %.2f GB/s together (%.2f times one), medians of %zu"
                " (check %llu)\n",
                single, threads, together, together / single, rounds, static_cast<unsigned long long>(check));
    return 0;
}
