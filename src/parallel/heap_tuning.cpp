#include "parallel/heap_tuning.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace trelvik {

namespace {

// Staged edges of thousands of toplevels are appended at random: with 4 KiB
// pages nearly every append misses the TLB, and every fresh page costs a
// fault. Huge pages take both away; keeping freed memory (up to the largest
// heap allocation glibc allows) lets later stages reuse pages already
// touched. One arena: threads' own arenas are small mapped heaps without
// huge pages that are given back and faulted in again page by page.
// glibc reads these settings only when a program starts.
constexpr const char* kHeapTunables =
    "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=1099511627776:"
    "glibc.malloc.arena_max=1";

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

}  // namespace trelvik
