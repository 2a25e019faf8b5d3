// The toplevels of all species in one row, and what a hit needs of each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/graph.h"

namespace trelvik {

// What a hit needs of a toplevel: its place in the row of all toplevels,
// its owner and its length.
struct ToplevelFacts {
    static constexpr uint32_t kNone = UINT32_MAX;
    uint32_t at = kNone;
    int32_t owner = -1;
    int32_t length = 0;
};

// Toplevels of all species in one row, species by species, with their facts
// found from a species index and a toplevel number.
class ToplevelRow {
public:
    explicit ToplevelRow(const std::vector<Species>& species);

    // Toplevels in all.
    size_t size() const { return facts_.size(); }
    // Where the toplevels of species `sp` start in the row.
    size_t base(size_t sp) const { return base_[sp]; }

    // Where the facts of a species' toplevel of the given number would be
    // found in one step, or null for a number that goes the general way.
    const ToplevelFacts* numberedSlot(int32_t species, int32_t number) const {
        const size_t first = numberedBase_[static_cast<size_t>(species)];
        const size_t count = numberedBase_[static_cast<size_t>(species) + 1] - first;
        if (number < 0 || static_cast<size_t>(number) >= count) return nullptr;
        return &numbered_[first + static_cast<size_t>(number)];
    }
    // The facts of a species' toplevel of the given number; false for none.
    bool find(int32_t species, int32_t number, ToplevelFacts& facts) const;

private:
    const std::vector<Species>& species_;
    std::vector<size_t> base_;
    std::vector<ToplevelFacts> facts_;
    // The facts again by species (from numberedBase_[sp]) and number, for
    // the numbers up to the toplevel count: a side finds them in one step,
    // which is fetched ahead for a few lines at a time.
    std::vector<size_t> numberedBase_;
    std::vector<ToplevelFacts> numbered_;
};

}  // namespace trelvik
