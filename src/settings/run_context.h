// The one process-wide record of settings, species table, run totals and
// shared streams, plus the settings module's own values.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "graph/graph.h"

namespace trelvik {

inline constexpr const char* kVersion = "2.16";
inline constexpr const char* kWhiteSpace = " \t\r\n";
inline constexpr const char* kGenBankLocus = "LOCUS";
inline constexpr const char* kGenBankOrigin = "ORIGIN";
inline constexpr const char* kCommentMark = "//";

struct DebugProbe {
    int32_t position = 0;
    int32_t species = 0;
    int32_t toplevel = 0;
};

// speciesCount + 1 rows of speciesCount counters; the last row is TOTAL.
using HceMatrix = std::vector<std::vector<int64_t>>;

struct RunContext {
    bool mpiEnabled = true;
    int32_t processCount = 1;
    int32_t processRank = 0;
    int32_t common = 32;
    int32_t minlen = 60;
    float maxratio = 2.2f;
    bool distinct = true;
    int32_t speciesCount = 0;
    std::vector<Species> speciesTable;
    std::map<int32_t, int32_t> speciesByNumber;
    std::string fastapath;
    std::string hits;
    std::string dump;
    std::string hubname;
    std::string starname;
    double startTime = 0;
    int64_t power = 0;
    int64_t lineCount = 0;
    int64_t hitCount = 0;
    int64_t nodeCount = 0;
    int64_t edgeCount = 0;
    int32_t fileCount = 0;
    std::vector<DebugProbe> debugProbes;
    std::ofstream debugStream;
    int32_t idWidth = 0;
    int32_t usedump = 0;
    std::string hcecount;
    bool statonly = false;
    HceMatrix hceCounts;
    int32_t portion = 1000;
    // Threads for a process's side-by-side work; 0: the machine's cores.
    unsigned threads = 0;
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
};

struct Settings {
    std::string configFile = "config.ini";
    bool splitlog = true;
    std::string logname = "trvk_log";
    std::string logext = ".txt";
    std::string errname = "trvk_err";
    std::string errext = ".log";
    GivenOnCommandLine givenOnCommandLine;
    // Line number of the first species line whose organism ID holds white
    // space (0: none); such an ID cannot be read back from a dump.
    int32_t blankOrganismIdLine = 0;
};

inline constexpr const char* kDefaultFastaPath = "fasta\\";
inline constexpr const char* kDefaultHitsList = "hits\\file.lst";

// The process-wide instances. Tests reset them by assigning fresh records.
extern RunContext context;
extern Settings settings;

}  // namespace trelvik
