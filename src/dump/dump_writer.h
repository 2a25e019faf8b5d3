#pragma once

#include "dump/dump_files.h"
#include "graph/graph.h"
#include "parallel/process_group.h"

namespace trelvik {

// Writes this process's sections of the dump (and, on process 0, the species
// file), putting every node's edges into the edge order of the outputs.
// A file that cannot be written is reported ("Cannot dump to") and the run
// goes on.
void writeDump(Graph& graph, const ProcessGroup& group, const DumpFiles& files, bool distinct);

}  // namespace trelvik
