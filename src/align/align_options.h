// Command lines of trelvik-paf and trelvik-align.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "align/aligners.h"
#include "align/cigar_blocks.h"

namespace trelvik::align {

inline constexpr const char* kDefaultPreset = "asm20";

struct PafOptions {
    std::string config;
    std::string paf;     // "-": standard input
    std::string output;  // empty: standard output
    int32_t querySpecies = 0;
    int32_t targetSpecies = 0;
    BlockLimits limits;
    int32_t minLength = 0;  // 0: the configuration's minlen
    double minIdentity = kDefaultMinIdentity;
    bool help = false;
    bool version = false;
};

struct AlignOptions {
    std::string config = "config.ini";
    bool self = false;     // also each species against itself
    bool redo = false;     // align again the pairs whose hits file exists
    bool keepPaf = false;  // keep the aligner's output (as PAF) beside each hits file
    Aligner aligner = Aligner::automatic;
    std::string preset = kDefaultPreset;
    bool presetGiven = false;  // -x given: minimap2's only
    int32_t threads = 0;  // minimap2 threads of all pairs at once; 0: the cores this process may use
    int32_t jobs = 0;     // pairs aligned at once; 0: the cores this process may use
    // Only pairs shardIndex, shardIndex + shardCount, ... (1-based, in the
    // pair order) and no hits list; shardCount 0: every pair and the list.
    int32_t shardIndex = 0;
    int32_t shardCount = 0;
    std::string minimap2 = "minimap2";
    std::vector<std::string> alignerOptions;  // after "--", passed on as they are
    BlockLimits limits;
    int32_t minLength = 0;
    double minIdentity = kDefaultMinIdentity;
    bool help = false;
    bool version = false;
};

// Both false with `error` set for an unknown option, a missing or invalid
// value, or missing or surplus arguments.
bool parsePafArguments(const std::vector<std::string>& args, PafOptions& options, std::string& error);
bool parseAlignArguments(const std::vector<std::string>& args, AlignOptions& options, std::string& error);

extern const char* const kPafUsage;
extern const char* const kAlignUsage;

}  // namespace trelvik::align
