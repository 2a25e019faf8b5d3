// minimap2 PAF records (with CIGAR) to hits-file lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "align/cigar_blocks.h"
#include "align/convert_stats.h"
#include "align/genomes.h"

namespace trelvik::align {

struct ConverterOptions {
    // Species numbers of the query and the target; 0 or less: found from
    // the sequence names.
    int32_t querySpecies = 0;
    int32_t targetSpecies = 0;
    BlockLimits limits;
    int32_t minLength = 60;   // blocks with a shorter side are dropped
    // Blocks whose identical letters are fewer than this share of their
    // longer side are dropped (0 to 1; taken to six decimals).
    double minIdentity = kDefaultMinIdentity;
    double maxRatio = 2.2;    // only counted: such hits are written
    std::string sourceName;   // the PAF file, for messages
};

// Converts PAF lines one at a time. Side 1 of every hit is the target of the
// alignment (forward strand), side 2 the query (strand of the alignment).
class PafConverter {
public:
    PafConverter(const Genomes& genomes, ConverterOptions options);

    // False when the options name an unknown species (see error()).
    bool ready() const { return error_.empty(); }

    // Converts one PAF line (without its line end), appending the hit lines,
    // each with its line end, to `out`. Empty lines are skipped. False with
    // error() set ("file:line: ...") for a line that cannot be converted.
    bool addLine(std::string_view line, long lineNumber, std::string& out);

    // The counts so far, with the distinct letters aligned and covered.
    ConvertStats stats() const;
    const std::string& error() const { return error_; }
    const ConverterOptions& options() const { return options_; }

private:
    bool resolve(std::string_view name, bool query, int32_t speciesIndex, long lineNumber, ToplevelRef& ref,
                 int64_t pafLength);
    bool fail(long lineNumber, const std::string& message);

    const Genomes& genomes_;
    ConverterOptions options_;
    NameIndex names_;
    int32_t queryIndex_ = -1;
    int32_t targetIndex_ = -1;
    std::unordered_map<std::string, ToplevelRef> queryCache_;
    std::unordered_map<std::string, ToplevelRef> targetCache_;
    std::vector<CigarOp> ops_;
    int64_t identityMillionths_ = 0;  // options_.minIdentity, exact in integers
    ConvertStats stats_;
    LetterSet alignedTarget_;
    LetterSet alignedQuery_;
    LetterSet coveredTarget_;
    LetterSet coveredQuery_;
    std::string error_;
};

}  // namespace trelvik::align
