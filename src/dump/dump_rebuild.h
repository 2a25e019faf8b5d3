#pragma once

#include <cstdint>

#include "graph/graph.h"

namespace trelvik {

// Process 0 compares the dump's species file with the configured species.
bool checkDumpSpecies();

// Empties a species' graph: toplevels, node maps, edges, number lookup.
void clearSpeciesGraph(Species& species);

// Reloads species s's toplevels and nodes (without edges) from the dump.
bool rebuildSpecies(int32_t species);

}  // namespace trelvik
