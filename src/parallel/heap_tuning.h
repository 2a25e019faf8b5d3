// The C library's heap set up for a run's large, randomly touched arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace trelvik {

// Sets up the C library's heap for the run: freed memory is kept for reuse
// and only very large arrays get mappings of their own. Call before the
// first allocation of note.
void tuneHeap();

// Hands the pages of [start + used, start + held) back to the system while
// the memory stays allocated, so that an array grown far beyond what it
// keeps costs no copy and no walk of the heap: a later touch of those bytes
// finds fresh zeroed pages. Each thread releases its own arrays, side by
// side, where trimming the heap walks every arena on one thread.
void releaseTail(const void* start, size_t used, size_t held);

// releaseTail for many arrays, given back together when the object ends:
// every release makes each core running the process drop its cached
// mappings, and one call for a thousand small arrays does that once, where
// a call each kept 8 threads busy in the kernel for 0.06 s.
class TailRelease {
public:
    TailRelease() = default;
    ~TailRelease() { release(); }
    TailRelease(const TailRelease&) = delete;
    TailRelease& operator=(const TailRelease&) = delete;
    void add(const void* start, size_t used, size_t held);
    // Gives back what was added so far.
    void release();

private:
    std::vector<std::pair<uintptr_t, size_t>> ranges_;
};

// Work that frees memory, done on a thread of its own while the caller goes
// on, when `aside` (a process that may use more than one thread); else at
// once. The end of the object joins.
class Aside {
public:
    template <typename Work>
    Aside(Work&& work, bool aside) {
        if (aside)
            thread_ = std::thread(std::forward<Work>(work));
        else
            work();
    }
    ~Aside() { wait(); }
    void wait() {
        if (thread_.joinable()) thread_.join();
    }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

private:
    std::thread thread_;
};

// Hands the pages of freed heap memory back to the system. The heap keeps
// what is freed for reuse (its own trimming is off), but arrays freed by a
// stage that later stages will not ask for again would stay in the peak.
void releaseFreedHeap();

// Work for Aside that frees large arrays done with: one thread unmapping
// half a gigabyte held up a run for 0.05 s. The pages go back in pieces,
// each holding the address-space lock only as a reader, so that the other
// threads' page faults need not wait.
template <typename Arrays>
auto freeing(Arrays&& arrays) {
    return [held = std::forward<Arrays>(arrays)]() mutable {
        for (auto& array : held) releaseTail(array.data(), 0, array.capacity() * sizeof(array[0]));
        std::decay_t<Arrays>().swap(held);
    };
}

// Maps in the pages of [start, start + bytes) for writing, split among
// `threads` threads, at most kPrefaultThreads. The first write to fresh
// memory is slow (the system zeroes and maps each page), and one thread
// filling a large array pays all of it alone. The contents are left
// unspecified.
constexpr unsigned kPrefaultThreads = 4;
void prefaultPages(void* start, size_t bytes, unsigned threads);

// Maps in the pages of [start, start + bytes) for writing in one call, when
// they span at least kPopulateFloor bytes and the process runs at most
// kPopulateThreads threads. On virtual machines where each first touch of a
// page traps to the host, one call mapping a whole array costs far less than
// those traps (a complete run on one thread: 17% less CPU with its largest
// array mapped so). But the call holds the process's address-space lock for
// the whole array, where a first touch locks only its own region: with more
// threads, every thread growing its heap (mprotect, mmap, brk) waits for it
// and the other threads' calls queue behind that one (8 threads on 8 of 15
// cores: the reading stage 0.42 -> 0.55 s). The contents stay as they were.
constexpr size_t kPopulateFloor = size_t{64} << 10;
constexpr unsigned kPopulateThreads = 1;
void populatePages(void* start, size_t bytes);

// The threads the process runs, for populatePages; one until told.
void setProcessThreads(unsigned threads);

// An allocator whose vectors leave new elements of a trivial type as they
// are on resize, for arrays whose every element is written before it is
// read: zeroing a large array first costs a pass over all of it.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    static_assert(std::is_trivially_default_constructible_v<T>);
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

}  // namespace trelvik
