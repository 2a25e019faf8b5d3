// What parsing a block of hits lines gives the process that stages its
// sides, and its form as 32-bit words for passing it to another process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "input/hit_staging.h"

namespace trelvik {

// One side of a used hit, on its way to the process owning its toplevel.
// `need` is how many sides of its hit this toplevel still takes, itself
// included, so that the limits are checked before either side is added.
struct SideRecord {
    uint32_t toplevel = 0;  // index into the reader's row of all toplevels
    int32_t line = 0;       // within its block, from 1
    int32_t need = 1;
    StagedEdge staged;
};
static_assert(sizeof(SideRecord) % sizeof(int32_t) == 0 && std::is_trivially_copyable_v<SideRecord>);
constexpr size_t kSideWords = sizeof(SideRecord) / sizeof(int32_t);

// What parsing one block found, as the staging process needs it.
struct ParsedBlock {
    int64_t lines = 0;
    int64_t hits = 0;  // used hits with a side on the receiving process
    std::vector<int32_t> longLines;
    // The first hit past a limit: its line (0: none), which limit, and the
    // numbers of its message. Parsing stops there.
    enum Limit : int32_t { reversePosition, regionOffset };
    int32_t failLine = 0;
    int32_t failLimit = reversePosition;
    int32_t failLength = 0;    // reversePosition: L; regionOffset: the side, 1 or 2
    int32_t failPosition = 0;  // reversePosition: p; regionOffset: the side's 0-based start
    // By toplevel modulo the number of lists, each in line order: the
    // staging threads take whole lists and never pass over other sides.
    std::vector<std::vector<SideRecord>> sides;
};

void clearBlock(ParsedBlock& block);

// A block's facts and its sides for one process, appended as 32-bit words.
void packBlock(const ParsedBlock& block, std::vector<int32_t>& words);
// Reads what packBlock wrote at `at`, leaving `at` past it.
void unpackBlock(const int32_t*& at, ParsedBlock& block);

}  // namespace trelvik
