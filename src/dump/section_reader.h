#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dump/dump_files.h"
#include "dump/dump_reader.h"
#include "graph/graph.h"

namespace trelvik {

// Called once per toplevel block, positioned after its node heading line;
// consumes the block's node and edge lines. False (after printing its own
// message) ends the walk with failure.
using ToplevelBlockHandler =
    std::function<bool(DumpReader& section, int32_t toplevel, int32_t sectionNumber, Toplevel& inMemory)>;

// Opens the `count` files nameOf(0), nameOf(1), ... in order into `files`.
// Opened one by one: a count far beyond the dump ends at the first missing
// file, not in an allocation for all of them. False after the message.
bool openDumpFiles(int32_t count, const std::function<std::string(int32_t)>& nameOf,
                   std::vector<DumpReader>& files);

// Walks the node files of `species` (index s) over sectionCount sections,
// checking each block's toplevel line against the in-memory toplevel. False
// after a message.
bool readSpeciesSections(Species& species, int32_t s, const DumpFiles& files, int32_t sectionCount,
                         const ToplevelBlockHandler& handler);

}  // namespace trelvik
