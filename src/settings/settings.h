// What a run is told: the command line and the configuration file, read
// once at start-up and read-only after that.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "graph/debug_trace.h"
#include "trelvik/version.h"

namespace trelvik {

inline constexpr const char* kVersion = kProjectVersion;

// One species line of the configuration.
struct SpeciesEntry {
    int32_t number = 0;
    std::string organismId;
    std::string name;
    std::string code;
    std::string sequenceFile;  // with the fastapath prefix in force when it was read
};

struct Settings {
    // Cleared by -n: the run stays one process even under a launcher.
    bool mpi = true;
    int32_t common = 32;
    int32_t minlen = 60;
    float maxratio = 2.2f;
    bool distinct = true;
    std::vector<SpeciesEntry> species;
    // Species number -> index in `species`.
    std::map<int32_t, int32_t> speciesByNumber;
    std::string fastapath;
    std::string hits;
    std::string dump;
    std::string hubname;
    std::string starname;
    std::vector<DebugProbe> debugProbes;
    int32_t usedump = 0;
    std::string hcecount;
    // Sequences trelvik-view takes as circular ("all", or names and
    // organism IDs with commas); the graph itself does not depend on it.
    std::string circular;
    bool statonly = false;
    int32_t portion = 1000;
    // Threads for a process's side-by-side work; 0: the cores the process may
    // run on (one per process in a group of several).
    unsigned threads = 0;

    std::string configFile = "config.ini";
    bool splitlog = true;
    std::string logname = "trvk_log";
    std::string logext = ".txt";
    std::string errname = "trvk_err";
    std::string errext = ".log";
};

// One flag per setting group given on the command line; the configuration
// file skips the keys of a set flag.
struct GivenOnCommandLine {
    bool log = false;
    bool fastapath = false;
    bool common = false;
    bool minlen = false;
    bool maxratio = false;
    bool hits = false;
    bool distinct = false;
    bool usedump = false;
    bool statonly = false;
    bool portion = false;
    bool threads = false;
};

// The accepted thread counts.
inline constexpr int32_t kMostThreads = 1024;

inline constexpr const char* kDefaultFastaPath = "fasta\\";
inline constexpr const char* kDefaultHitsList = "hits\\file.lst";

}  // namespace trelvik
