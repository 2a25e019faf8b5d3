#include "parallel/heap_tuning.h"

#include "parallel/ordered_tasks.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace trelvik {

namespace {

// Staged edges of thousands of toplevels are appended at random: with 4 KiB
// pages nearly every append misses the TLB, and every fresh page costs a
// fault. Huge pages take both away; keeping freed memory (up to the largest
// heap allocation glibc allows) lets later stages reuse pages already
// touched. Threads keep their own arenas: their heaps lack huge pages, but
// with one arena shared, the allocations of thousands of toplevels by
// several threads wait on each other (a third slower on 48,800 toplevels).
// glibc reads these settings only when a program starts.
constexpr const char* kHeapTunables =
    "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=1099511627776";

}  // namespace

void restartWithHugePageHeap(char** argv) {
    const char* given = std::getenv("GLIBC_TUNABLES");
    std::string tunables = given != nullptr ? given : "";
    if (tunables.find("glibc.malloc.hugetlb") != std::string::npos) return;
    if (!tunables.empty()) tunables += ':';
    tunables += kHeapTunables;
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Not restarted: the run goes on with the heap as it is.
    if (given != nullptr)
        setenv("GLIBC_TUNABLES", given, 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

void releaseFreedHeap() { malloc_trim(0); }

void prefaultPages(void* start, size_t bytes, unsigned threads) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<uintptr_t>(start) + page - 1) / page * page;
    const auto last = (reinterpret_cast<uintptr_t>(start) + bytes) / page * page;
    if (threads < 2 || last <= first || last - first < (size_t{64} << 20)) return;
    // Parts of whole 2 MiB pages, so that no huge page is split between threads.
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    const uintptr_t span = ((last - first) / threads + kHuge - 1) / kHuge * kHuge;
    runTasks(threads, threads, [&](size_t part) {
        const uintptr_t from = first + part * span;
        const uintptr_t to = std::min(last, from + span);
        if (from >= to) return;
        auto* at = reinterpret_cast<char*>(from);
        if (madvise(at, to - from, MADV_POPULATE_WRITE) == 0) return;
        // Older kernels: one write per page does the same.
        for (uintptr_t p = from; p < to; p += page) *reinterpret_cast<volatile char*>(p) = 0;
    });
}

}  // namespace trelvik
