#pragma once

#include "graph/graph.h"
#include "parallel/process_group.h"

namespace trelvik {

// Measures the part of the graph this process owns; process 0 prints the
// figures combined over the group.
void measureGraph(const Graph& graph, const ProcessGroup& group);

}  // namespace trelvik
