#pragma once

#include <cstddef>
#include <cstdint>

#include "graph/debug_trace.h"
#include "graph/format_limits.h"
#include "graph/graph.h"
#include "parallel/process_group.h"
#include "parallel/run_clock.h"
#include "settings/settings.h"

namespace trelvik {

// One line of a hits file.
struct Hit {
    int32_t speciesNo1 = 0;
    int32_t toplevelNo1 = 0;
    int32_t position1 = 0;
    int16_t length1 = 0;
    int32_t speciesNo2 = 0;
    int32_t toplevelNo2 = 0;
    int32_t position2 = 0;
    int16_t length2 = 0;
    int16_t hitStrand = 0;
    int32_t unused = 0;
    float ratio = 0;
};

// What the hits files held, over all files; 64-bit, since the power of a
// large file passes the 32-bit range.
struct ReadTotals {
    int32_t fileCount = 0;
    int64_t lineCount = 0;
    int64_t hitCount = 0;
    int64_t nodeCount = 0;
    int64_t edgeCount = 0;
    int64_t power = 0;

    ReadTotals& operator+=(const ReadTotals& more) {
        fileCount += more.fileCount;
        lineCount += more.lineCount;
        hitCount += more.hitCount;
        nodeCount += more.nodeCount;
        edgeCount += more.edgeCount;
        power += more.power;
        return *this;
    }
};

// Reads the hits list (settings.hits) and every hits file into the initial
// graph on the toplevels `group.rank` owns, adding to `totals`. Process 0
// counts the hits per species pair into `hitCounts` when given one (sized
// for the graph's species). False after printing a message when a file
// cannot be read; the files read before stay in the graph.
// The counts a toplevel may reach while hits are read, and the size of the
// blocks of whole lines the hits files are parsed in (tests set small ones).
struct HitsLimits {
    int64_t toplevelEdges = kMaxToplevelEdges;
    int64_t toplevelNodes = kMaxToplevelNodes;
    size_t blockBytes = size_t{4} << 20;
};

bool readHits(const Settings& settings, const ProcessGroup& group, const RunClock& clock, Graph& graph,
              ReadTotals& totals, HceMatrix* hitCounts, DebugTrace& trace, const HitsLimits& limits = {});

}  // namespace trelvik
