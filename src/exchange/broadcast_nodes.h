#pragma once

#include <cstdint>

#include "graph/format_limits.h"
#include "graph/graph.h"
#include "parallel/process_group.h"

namespace trelvik {

// Numbers every node per species and, in a group, gives every process a copy
// of every node, at most `portion` nodes to a broadcast. False after printing
// a message when a node cannot be inserted or a species has more than
// maxSpeciesNodes nodes (every process alike; tests set a small limit).
bool broadcastNodes(Graph& graph, const ProcessGroup& group, int32_t portion,
                    int64_t maxSpeciesNodes = kMaxSpeciesNodes);

}  // namespace trelvik
