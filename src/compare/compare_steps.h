// The steps of trelvik-compare after the configuration: which program each
// runs with which arguments, what it reads and what it writes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "compare/compare_options.h"
#include "settings/settings.h"

namespace trelvik::compare {

struct Command {
    std::string program;  // "trelvik-align", "trelvik" or "trelvik-view"
    std::vector<std::string> args;
};

// What a step reads besides its programs and the configuration: the genome
// files; also the hits; also the graph.
enum class Reads { genomes, hits, graph };

struct Step {
    std::string key;  // its stamp and its log file
    std::string title;
    Reads reads;
    std::vector<Command> commands = {};
    std::vector<std::string> outputs = {};  // as this process sees them
    int failure = kViewFailed;
    // A folder of its outputs alone, where files of genomes no longer
    // compared are removed.
    std::string folder = {};
};

// Where the programs run and write.
struct StepPlace {
    bool generated;         // the configuration is DIR/config.ini, and the programs run in DIR
    std::string out;        // DIR, absolute
    std::string configArg;  // the configuration as the programs are given it
};

inline size_t pairsOf(size_t genomes) { return genomes * (genomes - (genomes == 0 ? 0 : 1)) / 2; }

// Every step, in order, for the species `ids` of `settings`.
std::vector<Step> planSteps(const CompareOptions& options, const std::vector<std::string>& ids,
                            const Settings& settings, const StepPlace& place);

}  // namespace trelvik::compare
