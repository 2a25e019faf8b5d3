#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// A star file to write from the graph, and what came of it.
struct StarFileJob {
    const Species* species = nullptr;
    int32_t s = 0;
    std::string name;      // named in messages
    std::string writeTo;   // the file written, when not `name`
    int64_t written = -1;  // edges written, or -1 after its messages
    std::string messages;  // its report lines, for the caller to print in the order of the jobs
};

// writeStarFileFromGraph for every job, each file made in pieces of about
// `pieceBytes` (whole toplevels) side by side on up to `threads` threads,
// which also run `beside`, when given, as the first of their tasks.
constexpr size_t kStarPieceBytes = size_t{1} << 20;
void writeStarFilesFromGraph(std::vector<StarFileJob>& jobs, const TargetIndex& targets, unsigned threads,
                             size_t pieceBytes = kStarPieceBytes, const std::function<void()>& beside = {});

}  // namespace trelvik
