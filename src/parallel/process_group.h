// Which process of the run this is, and how much parallel work it may do.
#pragma once

#include <cstdint>

namespace trelvik {

struct ProcessGroup {
    // An MPI group of several processes shares the run.
    bool mpi = false;
    int32_t count = 1;
    int32_t rank = 0;
    // Threads for this process's side-by-side work; 1 in a group unless the
    // settings ask for more, since its processes already share the machines.
    unsigned threads = 1;

    // The one test for work that passes messages between processes.
    bool several() const { return mpi && count > 1; }
    bool root() const { return rank == 0; }
};

}  // namespace trelvik
