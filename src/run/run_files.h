// The one place where trelvik-view reads the configuration and the dump
// through the project's own readers: what a run was told and what it wrote,
// turned into plain records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/view_records.h"

namespace trelvik::view {

struct ConfiguredSpecies {
    int32_t number = 0;
    std::string organismId;
    std::string name;
    std::string sequenceFile;
};

// The output names of a run, as its configuration file gives them (paths
// relative to the working directory, as for trelvik itself).
struct RunConfig {
    std::string configFile;
    std::string dump;          // prefix, used verbatim
    std::string starTemplate;  // first "*" replaced by the organism ID
    std::string hub;
    std::string hce;  // empty: the run wrote no counts
    std::string hits;  // the hits list
    std::string circular;  // the sequences named circular: "all", or names and organism IDs with commas
    std::vector<ConfiguredSpecies> species;
};

// InputError naming the configuration file and its line.
RunConfig readRunConfig(const std::string& configFile);

// Species, toplevels and numbered nodes of the dump, and with `edges` every
// node's edges with their hits' regions, read by the run's own dump readers
// and checked as a rebuild checks them, against the configured species.
// sections 0: the number of sections is found from the files present.
// Species are read on up to `threads` threads. InputError naming the dump
// file and line.
ViewGraph readDumpGraph(const RunConfig& config, int32_t sections, bool edges, unsigned threads = 1);

// Names every toplevel as its species' sequence file spells it. A sequence
// file that cannot be read leaves the dump's identifiers, with a warning on
// standard error; one whose records are not the dump's toplevels is an
// InputError. Species are read on up to `threads` threads.
void attachSequenceNames(ViewGraph& graph, const RunConfig& config, unsigned threads = 1);

// Marks the sequences `names` calls circular: "all", "none" (not even those
// a GenBank LOCUS line calls circular), or names and organism IDs with
// commas. False with `error` naming the first unknown name.
bool markCircular(ViewGraph& graph, const std::string& names, std::string& error);

}  // namespace trelvik::view
