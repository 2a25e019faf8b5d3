// The command line of trelvik-compare.
#pragma once

#include <string>
#include <vector>

namespace trelvik::compare {

// Exit statuses.
inline constexpr int kDone = 0;
inline constexpr int kRefused = 1;        // command line refused
inline constexpr int kBadInput = 2;       // a genome file or the configuration cannot be used
inline constexpr int kBadOutput = 3;      // the output folder cannot be written, or another run works there
inline constexpr int kNoProgram = 4;      // a program beside it is missing or cannot be started
inline constexpr int kAlignFailed = 5;    // trelvik-align failed
inline constexpr int kGraphFailed = 6;    // trelvik failed
inline constexpr int kViewFailed = 7;     // trelvik-view failed
inline constexpr int kViewTooOld = 8;     // trelvik-view does not know a command yet

struct CompareOptions {
    std::vector<std::string> genomes;
    std::string config;  // --config: a configuration of one's own instead of genome files
    std::string output;
    std::string preset;  // empty: trelvik-align's default
    std::string aligner;  // likewise
    std::string jobs;
    std::vector<std::string> minimap2Options;  // after "--"
    std::string minLength;                     // of blocks; empty: trelvik-view's default
    std::string maxGap;
    bool help = false;
    bool version = false;
};

// False with `error` set when the command line cannot be used.
bool parseCompareArguments(const std::vector<std::string>& args, CompareOptions& options, std::string& error);

extern const char* const kCompareUsage;

}  // namespace trelvik::compare
