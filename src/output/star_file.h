#pragma once

#include <cstdint>
#include <string>

#include "dump/dump_files.h"
#include "graph/graph.h"
#include "output/target_index.h"

namespace trelvik {

// A star file's name: the template with the organism ID in place of its
// first "*" (before the template when it has none).
std::string starFilePath(const std::string& templ, const std::string& organismId);

// Writes the star file `name` of `species` (index s) from a dump of
// `sectionCount` sections: the number of edges written, or -1 after a
// message. `targets` indexes the nodes of every species as rebuilt; the star
// files of one run can share it. The file goes to `writeTo` when given
// (messages still name `name`).
int64_t writeStarFile(Species& species, int32_t s, const DumpFiles& dump, int32_t sectionCount,
                      const TargetIndex& targets, const std::string& name, const std::string& writeTo = {});

// The same file from the graph a single process has just built and dumped:
// its nodes numbered, each node's edges in the dump's order.
int64_t writeStarFileFromGraph(const Species& species, int32_t s, const TargetIndex& targets,
                               const std::string& name, const std::string& writeTo = {});

}  // namespace trelvik
