// The state the input tests run the readers on.
#pragma once

#include <string>

#include "graph/graph.h"
#include "input/hits_reader.h"
#include "parallel/process_group.h"
#include "parallel/run_clock.h"
#include "settings/settings.h"
#include "support/test_support.h"

namespace trelvik::testing {

using trelvik::testing::CoutCapture;
using trelvik::testing::TempDir;

// What the input stages work on, held as the driver holds it; a fresh one
// for every case. Hits are counted per species pair when `hitCounts` is sized.
struct InputRun {
    Settings settings;
    ProcessGroup group;
    Graph graph;
    ReadTotals totals;
    HceMatrix hitCounts;
    DebugTrace trace;
    RunClock clock{false};
    HitsLimits limits;

    bool readHits() {
        return trelvik::readHits(settings, group, clock, graph, totals, hitCounts.empty() ? nullptr : &hitCounts,
                                 trace, limits);
    }
};

inline std::string fixture(const std::string& name) { return std::string(TRELVIK_TEST_DATA) + "/input/" + name; }

}  // namespace trelvik::testing
