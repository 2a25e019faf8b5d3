// The C library's heap set up for a run's large, randomly touched arrays.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>

namespace trelvik {

// Sets up the C library's heap for the run: freed memory is kept for reuse
// and only very large arrays get mappings of their own. Call before the
// first allocation of note.
void tuneHeap();

// Hands the pages of freed heap memory back to the system. The heap keeps
// what is freed for reuse, but a stage that frees much and then needs one
// large array (a separate mapping) would otherwise hold both.
void releaseFreedHeap();

// releaseFreedHeap on a thread of its own while the caller goes on with
// work that needs no large array, when `aside` (a process that may use more
// than one thread); else at once. wait(), or the end of the object, joins.
class HeapRelease {
public:
    explicit HeapRelease(bool aside);
    ~HeapRelease() { wait(); }
    HeapRelease(const HeapRelease&) = delete;
    HeapRelease& operator=(const HeapRelease&) = delete;
    void wait();

private:
    std::thread thread_;
};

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
