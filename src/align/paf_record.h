// One line of minimap2's PAF output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trelvik::align {

// The twelve fixed columns and the CIGAR (tag cg:Z). Coordinates are 0-based,
// ends exclusive, both on the forward strand, as PAF gives them.
struct PafRecord {
    std::string_view queryName;
    int64_t queryLength = 0;
    int64_t queryStart = 0;
    int64_t queryEnd = 0;
    bool reverse = false;  // strand '-': the query's reverse complement is aligned
    std::string_view targetName;
    int64_t targetLength = 0;
    int64_t targetStart = 0;
    int64_t targetEnd = 0;
    int64_t matches = 0;      // column 10: identical letters of the alignment
    int64_t blockLength = 0;  // column 11: alignment columns, gaps included
    int32_t mappingQuality = 0;
    std::string_view cigar;  // empty when the line has no cg:Z tag
    bool primary = true;     // false for a secondary alignment (tag tp:A:S)
};

// Splits a PAF line into `record` (views into `line`). False with `error`
// set when a column is missing or not a number, a strand is neither '+' nor
// '-' (an unmapped query's '*' too: a hits file cannot say what it lacks,
// and a line that says nothing must not pass unseen), or a range lies
// outside its sequence.
bool parsePafLine(std::string_view line, PafRecord& record, std::string& error);

}  // namespace trelvik::align
