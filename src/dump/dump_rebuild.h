#pragma once

#include <cstdint>
#include <vector>

#include "dump/dump_files.h"
#include "graph/graph.h"

namespace trelvik {

// Compares the dump's species file with the configured species; false after
// the messages of every difference.
bool checkDumpSpecies(const DumpFiles& files, const std::vector<Species>& table);

// Compares the number of sections recorded in the dump with `sectionCount`;
// false after a message. A dump written before the count was recorded passes.
bool checkDumpSections(const DumpFiles& files, int32_t sectionCount);

// Empties a species' graph: toplevels, node maps, edges, number lookup.
void clearSpeciesGraph(Species& species);

// Reloads the toplevels and nodes (without edges) of `species`, index s,
// from a dump of `sectionCount` sections. False after a message.
bool rebuildSpecies(Species& species, int32_t s, const DumpFiles& files, int32_t sectionCount);

}  // namespace trelvik
