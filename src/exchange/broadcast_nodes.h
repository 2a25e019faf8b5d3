#pragma once

#include "graph/graph.h"
#include "parallel/process_group.h"

namespace trelvik {

// Numbers every node per species and, in a group, gives every process a copy
// of every node, `portion` nodes to a broadcast. False after printing a
// message when a node cannot be inserted.
bool broadcastNodes(Graph& graph, const ProcessGroup& group, int32_t portion);

}  // namespace trelvik
