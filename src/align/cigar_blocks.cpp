#include "align/cigar_blocks.h"

#include <algorithm>

namespace trelvik::align {

// On failure `ops` may hold the operations read before the bad one, so use it only after true.
bool parseCigar(std::string_view text, std::vector<CigarOp>& ops, std::string& error) {
    ops.clear();
    if (text.empty()) {
        error = "empty CIGAR";
        return false;
    }
    int64_t length = 0;
    bool haveDigits = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // Tested before the multiplication: a length of at most 2^40 times ten plus a digit
            // still fits in int64_t.
            if (length > (int64_t{1} << 40)) {
                error = "CIGAR length too large";
                return false;
            }
            length = length * 10 + (c - '0');
            haveDigits = true;
            continue;
        }
        if (c != 'M' && c != '=' && c != 'X' && c != 'I' && c != 'D') {
            error = std::string("CIGAR operation '") + c + "' is not one of M = X I D";
            return false;
        }
        if (!haveDigits || length == 0) {
            error = std::string("CIGAR operation '") + c + "' without a length";
            return false;
        }
        ops.push_back(CigarOp{length, c});
        length = 0;
        haveDigits = false;
    }
    if (haveDigits) {
        error = "CIGAR ends with a number";
        return false;
    }
    return true;
}

CigarSpan cigarSpan(const std::vector<CigarOp>& ops) {
    CigarSpan span;
    for (const CigarOp& op : ops) {
        if (op.op != 'I') span.target += op.length;
        if (op.op != 'D') span.query += op.length;
    }
    return span;
}

// Adds to `leftOut` without clearing it, so one LeftOut can total several alignments.
std::vector<AlignedBlock> cutIntoBlocks(const std::vector<CigarOp>& ops, int64_t targetStart, int64_t queryStart,
                                        const BlockLimits& limits, LeftOut& leftOut) {
    const int64_t maxLength = std::clamp<int64_t>(limits.maxLength, 1, kMaxHitLength);
    std::vector<AlignedBlock> blocks;
    AlignedBlock block;
    bool open = false;
    int64_t t = targetStart;
    int64_t q = queryStart;
    // The indel met since the last aligned column.
    int64_t gapTarget = 0;
    int64_t gapQuery = 0;

    auto close = [&]() {
        if (open) blocks.push_back(std::move(block));
        block = AlignedBlock{};
        open = false;
    };
    auto leaveGapOut = [&]() {
        leftOut.target += gapTarget;
        leftOut.query += gapQuery;
    };

    for (const CigarOp& op : ops) {
        if (op.op == 'D') {
            gapTarget += op.length;
            t += op.length;
            continue;
        }
        if (op.op == 'I') {
            gapQuery += op.length;
            q += op.length;
            continue;
        }
        // Aligned columns. First the indel before them: kept inside the
        // block when short and followed by at least one column that fits.
        if (gapTarget + gapQuery > 0) {
            // The + 1 reserves room for an aligned column, so a block cannot end in a gap. With
            // maxLength 5000 and a target side of 4990, a 10-letter D needs 5001 and cuts the
            // block, although it is short.
            bool keep = open && gapTarget + gapQuery <= limits.maxIndel &&
                        block.targetLength + gapTarget + 1 <= maxLength &&
                        block.queryLength + gapQuery + 1 <= maxLength;
            if (keep) {
                block.targetLength += gapTarget;
                block.queryLength += gapQuery;
            } else {
                close();
                leaveGapOut();
            }
            // Cleared in both cases, or the same letters would be counted again at the next
            // aligned run.
            gapTarget = gapQuery = 0;
        }
        int64_t remaining = op.length;
        while (remaining > 0) {
            if (!open) {
                block.targetStart = t;
                block.queryStart = q;
                open = true;
            }
            // At least 1, since a full block is closed at once and a kept gap leaves a column
            // free; otherwise this loop would not end. With maxLength 5000, 12000M gives blocks of
            // 5000, 5000 and 2000.
            int64_t room = std::min(maxLength - block.targetLength, maxLength - block.queryLength);
            int64_t take = std::min(remaining, room);
            if (!block.segments.empty() && block.segments.back().targetStart + block.segments.back().length == t &&
                block.segments.back().queryStart + block.segments.back().length == q) {
                block.segments.back().length += take;  // M next to = or X
            } else {
                block.segments.push_back(Segment{t, q, take});
            }
            block.targetLength += take;
            block.queryLength += take;
            t += take;
            q += take;
            remaining -= take;
            if (block.targetLength == maxLength || block.queryLength == maxLength) close();
        }
    }
    close();
    leaveGapOut();  // an indel at the very end (not made by minimap2)
    return blocks;
}

}  // namespace trelvik::align
