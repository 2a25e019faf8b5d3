#include "align/convert_stats.h"

#include <cstdio>

namespace trelvik::align {

ConvertStats& ConvertStats::operator+=(const ConvertStats& o) {
    alignments += o.alignments;
    blocks += o.blocks;
    blocksWritten += o.blocksWritten;
    blocksShort += o.blocksShort;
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
    return *this;
}

namespace {
std::string percent(int64_t part, int64_t whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", whole > 0 ? 100.0 * static_cast<double>(part) / whole : 0.0);
    return text;
}
}  // namespace

void printStats(std::ostream& out, const ConvertStats& s, int32_t minLength, double maxRatio,
                const std::string& indent) {
    out << indent << "alignments read: " << s.alignments << "; blocks cut from them: " << s.blocks << '\n';
    out << indent << "blocks written as hits: " << s.blocksWritten << "; dropped: " << s.blocksShort
        << " with a side shorter than " << minLength;
    if (s.blocksMirror + s.blocksDiagonal > 0) {
        out << ", " << s.blocksMirror << " second copies of a pair within a species, " << s.blocksDiagonal
            << " on the diagonal";
    }
    out << '\n';
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%g", maxRatio);
    out << indent << "hits over maxratio " << ratio << " (written; trelvik drops them): " << s.blocksOverRatio
        << '\n';
    out << indent << "bases covered by the hits: target " << s.coveredTarget << " of " << s.alignedTarget
        << " aligned (" << percent(s.coveredTarget, s.alignedTarget) << "), query " << s.coveredQuery << " of "
        << s.alignedQuery << " (" << percent(s.coveredQuery, s.alignedQuery) << ")\n";
    out << indent << "in no block: " << s.indelTarget << " target + " << s.indelQuery
        << " query letters of indels (long ones, and short ones at a cut)\n";
    out << indent << "identity of the written hits: " << percent(s.identical, s.columns)
        << " of their aligned columns\n";
}

}  // namespace trelvik::align
