#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dump/dump_files.h"
#include "graph/graph.h"

namespace trelvik {

// Writes the hub file `name` of all species from a dump of `sectionCount`
// sections; "HUD" with distinct strands, "HUB" without. The file goes to
// `writeTo` when given (messages still name `name`). False after a message,
// which gives the system's reason when a write fails.
bool writeHubFile(std::vector<Species>& table, const DumpFiles& dump, int32_t sectionCount, const std::string& name,
                  bool distinct, const std::string& writeTo = {});

// The same file from nodes in memory that the dump's node lines describe (as
// rebuilt, or as just built and dumped by a single process): every node of
// every species, numbered. False after a message.
bool writeHubFileFromGraph(const std::vector<Species>& table, const std::string& name, bool distinct,
                           const std::string& writeTo = {});

}  // namespace trelvik
