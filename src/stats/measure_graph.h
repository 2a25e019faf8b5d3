#pragma once

#include <string>

#include "graph/graph.h"
#include "parallel/process_group.h"

namespace trelvik {

// Measures the part of the graph this process owns: on process 0, the lines
// that give the figures combined over the group; elsewhere, nothing.
std::string measureGraph(const Graph& graph, const ProcessGroup& group);

}  // namespace trelvik
