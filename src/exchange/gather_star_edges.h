#pragma once

#include <cstddef>

#include "graph/graph.h"
#include "parallel/process_group.h"

namespace trelvik {

// The process that writes a species' star file (rank = species index modulo
// the process count) receives the edges of that species' toplevels from
// their owners, in their dumped order, so that it writes the file from memory
// instead of reading the dump back. Every other process gives up the edges
// it sent, which nothing later reads. Called by every process of a group,
// after the dump is written.
// `edgesPerMessage` bounds each message (tests make it small).
void gatherStarEdges(Graph& graph, const ProcessGroup& group, size_t edgesPerMessage = size_t{1} << 22);

}  // namespace trelvik
