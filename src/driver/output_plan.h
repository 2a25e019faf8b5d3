// Every file a run will write or replace, known from its settings and its
// process count before it writes a byte, and the checks that keep a
// configuration from hurting: no two outputs are one file, no output stands
// where another needs a folder, and no file of the user's is replaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace trelvik {

// What a file under an output's name must be for the run to replace it.
enum class OutputKind {
    dumpSpecies,
    dumpSections,
    dumpToplevels,
    dumpNodes,
    dumpManifest,
    commitJournal,
    lock,
    star,
    hub,
    hceCounts,
    log,
    debugTrace,
    // The partial file of another output: the run's own, made anew.
    partial,
};

struct PlannedOutput {
    std::string path;  // as the run names it
    std::string key;   // the configuration key that names it
    // What of that key it is, said after "KEY names it": "for species hsa",
    // "as its lock"; or empty.
    std::string what;
    OutputKind kind;
};

// The outputs of a run of `processCount` processes (logs numbered by rank
// when `mpi` and split), with the partial file of each that has one.
std::vector<PlannedOutput> planOutputs(const Settings& settings, int32_t processCount, bool mpi);

// `path` with its folder made absolute and free of links, "." and "..":
// two names of one file give one text. The last part is kept as it is,
// since a rename replaces a link there rather than its target.
std::string canonicalOutputName(const std::string& path);

// A file under `path` that the run may replace as an earlier output of
// `kind`: nothing there, a folder or a device (left to the writers), or a
// file that starts as outputs of that kind do.
bool replaceableOutput(const std::string& path, OutputKind kind);

// The first problem of the plan as one line (ending "; this run wrote
// nothing."), or empty; the messages name the settings' configuration file.
std::string checkOutputPlan(const std::vector<PlannedOutput>& plan, const Settings& settings);

// An output the run locks: every planned file but partial files (made anew
// by the run that holds their output), lock files and devices.
bool lockedOutput(const PlannedOutput& output);

}  // namespace trelvik
