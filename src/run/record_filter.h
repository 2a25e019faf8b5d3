// Which records of a run a command keeps: one toplevel, or a stretch of
// it, of some species.
#pragma once

#include <cstdint>
#include <string>

namespace trelvik::view {

// Which nodes, or which edges by their from side, are written. A region is
// one toplevel, or a stretch of it; nodes whose element range overlaps it
// are kept.
struct RecordFilter {
    int32_t fromSpecies = -1;  // -1: any
    int32_t toSpecies = -1;    // edges only; -1: any
    std::string toplevel;      // sequence name or toplevel identifier; empty: any
    int64_t start = 0;         // 0-based, half-open, on that toplevel
    int64_t end = INT64_MAX;
};

// "ID" or "ID:START-END" with 1-based inclusive positions as in genome
// browsers (commas allowed): chr2:1,001-2,000 keeps bases 1001 to 2000.
// False with `error` set when the text is not one.
bool parseRegion(const std::string& text, RecordFilter& filter, std::string& error);

}  // namespace trelvik::view
