// The C library's heap set up for a run's large, randomly touched arrays.
#pragma once

#include <cstddef>

namespace trelvik {

// Sets up the C library's heap for the run: freed memory is kept for reuse
// and only very large arrays get mappings of their own. Call before the
// first allocation of note.
void tuneHeap();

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
