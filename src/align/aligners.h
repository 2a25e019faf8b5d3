// The aligners trelvik-align can run for a pair: minimap2 (PAF), LAST
// (lastdb, then lastal's MAF) and lastz (MAF), and the commands of each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trelvik::align {

// automatic: minimap2 with the preset first, and again with kDivergentPreset
// for a pair that it finds divergent (divergentPair below).
enum class Aligner { automatic, minimap2, last, lastz };

// "auto", "minimap2", "last", "lastz"; false for another name.
bool alignerFromName(std::string_view name, Aligner& aligner);
const char* alignerName(Aligner aligner);

// LAST's index of the target: its default seeds (YASS, for DNA that has
// diverged), lower-case letters (soft-masked repeats) seeding nothing, which
// leaves a quarter of the alignments of tandem repeats; lastal with its
// defaults, a match 1 and a mismatch -1, so that alignments hold 25 % of
// differences and more.
inline const std::vector<std::string> kLastdbOptions{"-c"};
inline const std::vector<std::string> kLastalOptions{"-f", "MAF"};
inline const std::vector<std::string> kLastzOptions{"--format=maf-"};

// The programs found (paths), those the aligners in use need.
struct AlignerPrograms {
    std::string minimap2;
    std::string lastdb;
    std::string lastal;
    std::string lastz;
};

// The commands of one pair, each argv[0] a path.
struct AlignerCommands {
    std::vector<std::string> index;  // run to its end first (lastdb); empty for none
    std::vector<std::string> align;  // its standard output is read
    bool maf = false;                // MAF, else PAF with CIGAR
};

// `passed` are the user's options after "--" (with those of a species
// aligned with itself before them), `indexPrefix` where lastdb writes.
AlignerCommands alignerCommands(Aligner aligner, const AlignerPrograms& programs, const std::string& preset,
                                int threads, const std::vector<std::string>& passed, const std::string& target,
                                const std::string& query, const std::string& indexPrefix);

// What the pairs table records of the commands: every argument but the
// threads and the files (LAST's two commands each after its program's name).
std::vector<std::string> recordedOptions(Aligner aligner, const std::string& preset,
                                         const std::vector<std::string>& passed);

// Options for a species aligned with itself.
std::vector<std::string> selfOptions(Aligner aligner);

// Under this identity (of the hits of primary alignments, indel letters as
// columns) or aligned share of either genome, minimap2's asm20 misses
// breakpoints on simulated pairs (at 16 % substitutions 81 % and recall
// 0.90 to 1; at 20 %, 79 % over 8 % of the letters and recall 0.02 to
// 0.07). map-ont's shorter seeds and milder mismatch score (k 15, match 2,
// mismatch 4, where asm20 has k 19, 1 and 4) keep aligning there: recall
// and precision 0.95 or more up to 20 %.
inline constexpr double kDivergentIdentity = 0.85;
inline constexpr double kDivergentShare = 0.5;
inline constexpr const char* kDivergentPreset = "map-ont";

struct ConvertStats;

// Empty when minimap2's hits of a pair (of genomes of `letters1` and
// `letters2` letters) read it well; else why it is aligned again with kDivergentPreset, such as
// "identity 80.2 % under 85 %".
std::string divergentPair(const ConvertStats& stats, int64_t letters1, int64_t letters2);

// The program whose version is recorded, and the Debian package that has it.
const char* alignerProgram(Aligner aligner);
const char* alignerPackage(Aligner aligner);

}  // namespace trelvik::align
