#pragma once

#include <string>
#include <vector>

#include "dump/dump_files.h"
#include "dump/dump_manifest.h"
#include "graph/graph.h"
#include "parallel/process_group.h"

namespace trelvik {

// The files of the dump this process writes: its section of every species
// and, on process 0, the species file and the section count.
std::vector<std::string> dumpFilesOf(const Graph& graph, const ProcessGroup& group, const DumpFiles& files);

// Writes those files, each under its partial name, putting every node's edges
// into the edge order of the outputs; `facts` gets the size and checksum of
// each, in the order of dumpFilesOf. False when a file could not be written
// in full (each reported: "Cannot dump to").
bool writeDump(Graph& graph, const ProcessGroup& group, const DumpFiles& files, bool distinct,
               std::vector<DumpFileFacts>* facts = nullptr);

}  // namespace trelvik
