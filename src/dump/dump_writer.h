#pragma once

#include "graph/graph.h"

namespace trelvik {

// The edge order of the dump and of the star files: true when a comes first.
bool outputEdgeOrder(const Edge& a, const Edge& b);

// Writes this process's sections of the dump (and, on process 0, the species file).
void writeDump();

}  // namespace trelvik
