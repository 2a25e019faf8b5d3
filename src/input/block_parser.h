// The lines of one block of a hits file turned into the sides of their
// hits, for the processes that own the sides' toplevels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/debug_trace.h"
#include "input/hits_reader.h"
#include "input/parsed_block.h"
#include "input/species_numbers.h"
#include "input/toplevel_row.h"
#include "settings/settings.h"

namespace trelvik {

// One block as the parser leaves it: one ParsedBlock per destination process.
struct BlockOutput {
    std::vector<ParsedBlock> to;
};

class BlockParser {
public:
    // The process parsing, and whether the processes of its group parse
    // their share of blocks and pass the sides on (`shared`).
    struct Group {
        int32_t rank = 0;
        int32_t processes = 1;
        bool shared = false;
    };
    BlockParser(const Settings& settings, Group group, size_t speciesCount, const SpeciesNumbers& species,
                const ToplevelRow& row, DebugTrace& trace);

    // Parses `text` into `output`, `lists` side lists per destination (a
    // side goes to the list of its toplevel's place in the row modulo
    // `lists`), counting the hits of each species pair into `pairCounts`
    // (species x species) when given. Stops at the first hit past a limit.
    void parse(const std::vector<char>& text, BlockOutput& output, std::vector<int64_t>* pairCounts,
               size_t lists) const;

private:
    bool traced(const Hit& hit, int32_t sp1, int32_t tl1, int32_t sp2, int32_t tl2) const;

    const int32_t minlen_;
    const float maxratio_;
    const int32_t common_;
    const bool distinct_;
    const int32_t rank_;
    const int32_t processes_;
    const bool shared_;
    const size_t speciesCount_;
    const SpeciesNumbers& species_;
    const ToplevelRow& row_;
    DebugTrace& trace_;
};

}  // namespace trelvik
