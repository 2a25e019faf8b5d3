#include "parallel/heap_tuning.h"

#include "parallel/ordered_tasks.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace trelvik {

void tuneHeap() {
    // Staging and queueing free and allocate large amounts, stage after
    // stage: keeping freed memory (up to the largest heap allocation glibc
    // allows) lets later stages reuse pages already touched, since the first
    // touch of a page costs more than filling it. Huge pages are not asked
    // for: on virtual machines that hand freed memory back to the host, each
    // fresh huge page costs more than the TLB misses it saves (a run 3-18%
    // slower); GLIBC_TUNABLES=glibc.malloc.hugetlb=1 turns them on. Settings
    // given in GLIBC_TUNABLES stay as given.
    const char* given = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = given != nullptr ? given : "";
    if (tunables.find("glibc.malloc.mmap_threshold") == std::string::npos) mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // -1: never trimmed on its own (releaseFreedHeap trims when asked).
    if (tunables.find("glibc.malloc.trim_threshold") == std::string::npos) mallopt(M_TRIM_THRESHOLD, -1);
}

namespace {

// The whole pages of [start + used, start + held): the allocator's records
// of the neighbouring blocks share the pages at either end.
std::pair<uintptr_t, uintptr_t> wholePages(const void* start, size_t used, size_t held) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<uintptr_t>(start);
    return {(begin + used + page - 1) / page * page, (begin + held) / page * page};
}

}  // namespace

void releaseFreedHeap() { malloc_trim(0); }

void releaseTail(const void* start, size_t used, size_t held) {
    auto [first, last] = wholePages(start, used, held);
    constexpr uintptr_t kPiece = uintptr_t{32} << 20;
    for (; first < last; first += kPiece)
        madvise(reinterpret_cast<void*>(first), std::min(kPiece, last - first), MADV_DONTNEED);
}

void TailRelease::add(const void* start, size_t used, size_t held) {
    const auto [first, last] = wholePages(start, used, held);
    if (first < last) ranges_.emplace_back(first, last - first);
}

void TailRelease::release() {
    if (ranges_.empty()) return;
    // The process's own descriptor, for the call that takes many ranges;
    // kernels without it (or without this advice there) get one call each.
    static const int self = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
    std::vector<iovec> pieces;
    for (const auto& [start, bytes] : ranges_) pieces.push_back({reinterpret_cast<void*>(start), bytes});
    size_t done = 0;
    constexpr size_t kMost = 1024;  // the kernel's limit on ranges per call
    while (self >= 0 && done < pieces.size()) {
        const size_t count = std::min(kMost, pieces.size() - done);
        size_t bytes = 0;
        for (size_t i = done; i < done + count; ++i) bytes += pieces[i].iov_len;
        const long given = syscall(SYS_process_madvise, self, pieces.data() + done, count, MADV_DONTNEED, 0);
        // A short call leaves the rest to the one-by-one way.
        if (given < 0 || static_cast<size_t>(given) != bytes) break;
        done += count;
    }
    for (size_t i = done; i < pieces.size(); ++i) releaseTail(pieces[i].iov_base, 0, pieces[i].iov_len);
    ranges_.clear();
}

namespace {

std::atomic<unsigned> processThreadCount{1};

}  // namespace

void setProcessThreads(unsigned threads) { processThreadCount.store(threads, std::memory_order_relaxed); }

void populatePages(void* start, size_t bytes) {
    if (processThreadCount.load(std::memory_order_relaxed) > kPopulateThreads) return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<uintptr_t>(start) + page - 1) / page * page;
    const auto last = (reinterpret_cast<uintptr_t>(start) + bytes) / page * page;
    if (last <= first || last - first < kPopulateFloor) return;
    // Pages already mapped are only walked over. Older kernels refuse the
    // advice, and the pages then fault in one by one as before.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

void prefaultPages(void* start, size_t bytes, unsigned threads) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<uintptr_t>(start) + page - 1) / page * page;
    const auto last = (reinterpret_cast<uintptr_t>(start) + bytes) / page * page;
    if (last <= first || last - first < (size_t{64} << 20)) return;
    // More threads at once wait for each other in the kernel (8 threads, a
    // 570 MB queue: 0.07-0.13 s to map it against 0.05 s for 4).
    threads = std::min(threads, kPrefaultThreads);
    if (threads < 2) {
        populatePages(start, bytes);
        return;
    }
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
