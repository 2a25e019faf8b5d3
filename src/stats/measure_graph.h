#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "graph/graph.h"
#include "parallel/process_group.h"

namespace trelvik {

struct GraphFigures {
    std::string text;   // on process 0, the figures combined over the group; elsewhere empty
    int64_t power = 0;  // the summed edge lengths of this process's part
};

// Measures the part of the graph this process owns. A caller that knows
// the part's power has not changed since it was measured (edges moved
// between nodes, none added, dropped or resized) passes it, and the edges
// are not walked again.
GraphFigures measureGraph(const Graph& graph, const ProcessGroup& group, std::optional<int64_t> power = std::nullopt);

}  // namespace trelvik
