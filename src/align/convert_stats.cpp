/*
 * Adds up the counts of conversions, counts the distinct letters that ranges cover, and prints the
 * summary. LetterSet collects ranges unsorted and puts off sorting and joining them until a count
 * is asked for or the list has grown enough. printStats only formats: its figures come ready from
 * ConvertStats, and the thresholds passed to it serve as labels.
 */
#include "align/convert_stats.h"

#include <algorithm>
#include <cstdio>

namespace trelvik::align {

// A field added to ConvertStats must be added here too, or totals will miss it. The covered and
// aligned letters are plain sums, so a letter counted in both operands counts twice.
ConvertStats& ConvertStats::operator+=(const ConvertStats& o) {
    alignments += o.alignments;
    blocks += o.blocks;
    blocksWritten += o.blocksWritten;
    blocksShort += o.blocksShort;
    blocksLowIdentity += o.blocksLowIdentity;
    blocksMirror += o.blocksMirror;
    blocksDiagonal += o.blocksDiagonal;
    blocksOverRatio += o.blocksOverRatio;
    alignedTarget += o.alignedTarget;
    alignedQuery += o.alignedQuery;
    coveredTarget += o.coveredTarget;
    coveredQuery += o.coveredQuery;
    indelTarget += o.indelTarget;
    indelQuery += o.indelQuery;
    identical += o.identical;
    columns += o.columns;
    primaryIdentical += o.primaryIdentical;
    primaryColumns += o.primaryColumns;
    return *this;
}

void LetterSet::add(int32_t species, int32_t toplevel, int64_t start, int64_t end) {
    if (end <= start) return;
    // Species in the high 32 bits, toplevel in the low ones: species 2, toplevel 3 gives
    // 8589934595. The casts to uint32_t keep a negative index from spreading its sign into the
    // other half.
    const uint64_t key =
        (static_cast<uint64_t>(static_cast<uint32_t>(species)) << 32) | static_cast<uint32_t>(toplevel);
    ranges_.push_back(Range{key, start, end});
    // The first merge comes at 4096 ranges; if 1000 remain, the next comes at 6096. The doubling
    // keeps the sorting cheap per added range, even when little can be joined.
    if (ranges_.size() >= 2 * mergedSize_ + 4096) merge();
}

void LetterSet::merge() const {
    // Sorted by toplevel and start, a range can only meet the last one kept, so a single pass is
    // enough.
    std::sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) {
        return a.toplevel != b.toplevel ? a.toplevel < b.toplevel : a.start < b.start;
    });
    size_t kept = 0;
    for (const Range& r : ranges_) {
        // Ends are exclusive, so ranges that merely touch are joined as well: [0, 10) and [10, 20)
        // become [0, 20).
        if (kept > 0 && ranges_[kept - 1].toplevel == r.toplevel && r.start <= ranges_[kept - 1].end) {
            // The maximum matters for a range inside another: [20, 30) after [0, 100) must leave
            // the end at 100.
            ranges_[kept - 1].end = std::max(ranges_[kept - 1].end, r.end);
        } else {
            ranges_[kept++] = r;
        }
    }
    ranges_.resize(kept);
    mergedSize_ = kept;
}

int64_t LetterSet::count() const {
    // add only appends, so a size other than mergedSize_ means ranges not yet merged, which could
    // overlap and be counted twice.
    if (ranges_.size() != mergedSize_) merge();
    int64_t letters = 0;
    for (const Range& r : ranges_) letters += r.end - r.start;
    return letters;
}

namespace {
std::string percent(int64_t part, int64_t whole) {
    char text[32];
    // An empty whole prints as 0.0 % instead of dividing by zero.
    std::snprintf(text, sizeof text, "%.1f %%", whole > 0 ? 100.0 * static_cast<double>(part) / whole : 0.0);
    return text;
}
}  // namespace

void printStats(std::ostream& out, const ConvertStats& s, int32_t minLength, double minIdentity,
                double maxRatio, const std::string& indent) {
    out << indent << "alignments read: " << s.alignments << "; blocks cut from them: " << s.blocks << '\n';
    char share[32];
    std::snprintf(share, sizeof share, "%g", 100.0 * minIdentity);
    out << indent << "blocks written as hits: " << s.blocksWritten << "; dropped: " << s.blocksShort
        << " with a side shorter than " << minLength << ", " << s.blocksLowIdentity << " below "
        << share << " % identity";
    if (s.blocksMirror + s.blocksDiagonal > 0) {
        out << ", " << s.blocksMirror << " second copies of a pair within a species, " << s.blocksDiagonal
            << " on the diagonal";
    }
    out << '\n';
    char ratio[32];
    // %g keeps six significant digits, so a float 2.2 widened to double still prints as 2.2.
    std::snprintf(ratio, sizeof ratio, "%g", maxRatio);
    out << indent << "hits over maxratio " << ratio << " (written; trelvik drops them): " << s.blocksOverRatio
        << '\n';
    out << indent << "bases covered by the hits: target " << s.coveredTarget << " of " << s.alignedTarget
        << " aligned (" << percent(s.coveredTarget, s.alignedTarget) << "), query " << s.coveredQuery << " of "
        << s.alignedQuery << " (" << percent(s.coveredQuery, s.alignedQuery) << ")\n";
    out << indent << "in no block: " << s.indelTarget << " target + " << s.indelQuery
        << " query letters of indels (long ones, and short ones at a cut)\n";
    // The second figure is the identity that divergentPair tests.
    out << indent << "identity of the written hits: " << percent(s.identical, s.columns)
        << " of their aligned columns; of those of primary alignments, indel letters counted as columns: "
        << percent(s.primaryIdentical, s.primaryColumns) << '\n';
}

}  // namespace trelvik::align
