// Pairwise MAF (LAST's lastal, lastz) to the PAF lines with CIGAR that the
// hits converter reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trelvik::align {

// Reads MAF a line at a time. A block ("a" line, then two "s" lines: the
// reference or target first, the query second) becomes one PAF line: the
// coordinates on the forward strand, the strand the query's row is on, the
// identical letters (column 10) counted from the rows as the converter
// counts them (the same base, A, C, G or T in either case), the columns
// (column 11), mapping quality 255 (none given), and the CIGAR of the
// columns as cg:Z (M aligned, I a letter of the query only, D of the target
// only). Comment lines and the other lines of a block (q, i, e, p) are passed over.
class MafToPaf {
public:
    // Appends the PAF line of a block that this line completes, with its
    // line end, to `paf`. False with `error` set for a line
    // that is not MAF as LAST and lastz write it.
    bool addLine(std::string_view line, long lineNumber, std::string& paf, std::string& error);
    // False with `error` set when the text ended inside a block.
    bool finish(std::string& error) const;
    // The line where the block of the last PAF line began.
    long blockLine() const { return blockLine_; }

private:
    struct Row {
        std::string name;
        int64_t start = 0;  // on its strand
        int64_t size = 0;
        int64_t sourceSize = 0;
        bool reverse = false;
        std::string text;
    };
    bool fail(const std::string& message, std::string& error) const;
    void writePaf(std::string& paf);

    Row rows_[2];
    int rowCount_ = 0;
    bool inBlock_ = false;
    long blockLine_ = 0;
    std::string cigar_;
};

}  // namespace trelvik::align
