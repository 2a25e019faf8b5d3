// What a conversion read and wrote, for the summary on standard error.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace trelvik::align {

struct ConvertStats {
    int64_t alignments = 0;         // PAF records read
    int64_t blocks = 0;             // blocks cut from the alignments
    int64_t blocksWritten = 0;
    int64_t blocksShort = 0;        // dropped: a side shorter than the minimum length
    int64_t blocksMirror = 0;       // dropped: the second copy of a pair within a species
    int64_t blocksDiagonal = 0;     // dropped: a region aligned with itself
    int64_t blocksOverRatio = 0;    // written, but over maxratio: trelvik drops them
    // Letters of the alignments (less the blocks dropped as second copies
    // or on the diagonal; target and query sides), of the
    // written hits, and of the indels left out at cuts.
    int64_t alignedTarget = 0;
    int64_t alignedQuery = 0;
    int64_t coveredTarget = 0;
    int64_t coveredQuery = 0;
    int64_t indelTarget = 0;
    int64_t indelQuery = 0;
    int64_t identical = 0;  // identical letter pairs in the written hits
    int64_t columns = 0;    // aligned columns in the written hits

    ConvertStats& operator+=(const ConvertStats& other);
};

// The summary: alignments read and dropped, blocks written and dropped by
// reason, letters covered. `minLength` and `maxRatio` name the thresholds.
void printStats(std::ostream& out, const ConvertStats& stats, int32_t minLength, double maxRatio,
                const std::string& indent);

}  // namespace trelvik::align
