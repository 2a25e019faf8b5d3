// The C library's heap set up for a run's large, randomly touched arrays.
#pragma once

#include <cstddef>

namespace trelvik {

// Starts this program once more, with the same arguments, with its heap on
// transparent huge pages and freed memory kept for reuse, unless the
// environment already chooses the heap's huge pages (GLIBC_TUNABLES naming
// glibc.malloc.hugetlb, as after that restart). Returns only when the
// program goes on as it was started.
void restartWithHugePageHeap(char** argv);

// Hands the pages of freed heap memory back to the system. The heap keeps
// what is freed for reuse, but a stage that frees much and then needs one
// large array (a separate mapping) would otherwise hold both.
void releaseFreedHeap();

// Maps in the pages of [start, start + bytes) for writing, split among up to
// `threads` threads. The first write to fresh memory is slow (the system
// zeroes and maps each page), and one thread filling a large array pays
// all of it alone. The contents are left unspecified.
void prefaultPages(void* start, size_t bytes, unsigned threads);

}  // namespace trelvik
