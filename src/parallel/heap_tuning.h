// The C library's heap set up for a run's large, randomly touched arrays.
#pragma once

namespace trelvik {

// Starts this program once more, with the same arguments, with its heap on
// transparent huge pages and freed memory kept for reuse, unless the
// environment already chooses the heap's huge pages (GLIBC_TUNABLES naming
// glibc.malloc.hugetlb, as after that restart). Returns only when the
// program goes on as it was started.
void restartWithHugePageHeap(char** argv);

}  // namespace trelvik
