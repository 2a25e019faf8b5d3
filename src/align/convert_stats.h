// What a conversion read and wrote, for the summary on standard error.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace trelvik::align {

struct ConvertStats {
    int64_t alignments = 0;         // PAF records read
    int64_t blocks = 0;             // blocks cut from the alignments
    int64_t blocksWritten = 0;
    int64_t blocksShort = 0;        // dropped: a side shorter than the minimum length
    int64_t blocksLowIdentity = 0;  // dropped: too few identical letters for the longer side
    int64_t blocksMirror = 0;       // dropped: the second copy of a pair within a species
    int64_t blocksDiagonal = 0;     // dropped: a region aligned with itself
    int64_t blocksOverRatio = 0;    // written, but over maxratio: trelvik drops them
    // Distinct letters of each genome inside the alignments (less the blocks
    // dropped as second copies or on the diagonal) and inside the written
    // hits, so overlapping alignments count once; and the letters of the
    // indels left out at cuts.
    int64_t alignedTarget = 0;
    int64_t alignedQuery = 0;
    int64_t coveredTarget = 0;
    int64_t coveredQuery = 0;
    int64_t indelTarget = 0;
    int64_t indelQuery = 0;
    int64_t identical = 0;  // identical letter pairs in the written hits
    int64_t columns = 0;    // aligned columns in the written hits
    // The pair's identity: the written hits of primary alignments, over
    // their columns with the indel letters inside them as columns, as
    // BLAST counts an alignment's identity. Secondary alignments are mostly
    // other copies of a repeat, less alike than the genomes are.
    int64_t primaryIdentical = 0;
    int64_t primaryColumns = 0;

    ConvertStats& operator+=(const ConvertStats& other);
};

// Letters of toplevels that lie in any of a set of ranges, each counted once
// however many ranges hold it.
class LetterSet {
public:
    // [start, end) of a toplevel, named by species and toplevel index.
    void add(int32_t species, int32_t toplevel, int64_t start, int64_t end);
    int64_t count() const;

private:
    struct Range {
        uint64_t toplevel = 0;
        int64_t start = 0;
        int64_t end = 0;
    };
    void merge() const;

    // Merged only when counted or grown to twice its merged size, so that
    // adding stays cheap and memory follows the distinct ranges.
    mutable std::vector<Range> ranges_;
    mutable size_t mergedSize_ = 0;
};

// The summary: alignments read and dropped, blocks written and dropped by
// reason, letters covered. `minLength`, `minIdentity` and `maxRatio` name
// the thresholds.
void printStats(std::ostream& out, const ConvertStats& stats, int32_t minLength, double minIdentity,
                double maxRatio, const std::string& indent);

}  // namespace trelvik::align
