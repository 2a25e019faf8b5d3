#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/graph.h"

namespace trelvik {

// Own-queue records grouped by their near toplevel (toSpecies, toToplevel),
// one bucket per toplevel of the run and the greatest toplevel first: the
// leading keys of the order the own queue is sorted in.
class NearToplevelBuckets {
public:
    explicit NearToplevelBuckets(const std::vector<Species>& table) : first_(table.size() + 1, 0) {
        for (size_t s = 0; s < table.size(); ++s) first_[s + 1] = first_[s] + table[s].toplevels.size();
    }

    size_t count() const { return first_.back(); }

    // The bucket of a near toplevel, or count() for one the run does not have.
    size_t of(int32_t species, int32_t toplevel) const {
        if (species < 0 || static_cast<size_t>(species) + 1 >= first_.size() || toplevel < 0) return count();
        const size_t s = static_cast<size_t>(species);
        const size_t flat = first_[s] + static_cast<size_t>(toplevel);
        return flat < first_[s + 1] ? count() - 1 - flat : count();
    }

private:
    std::vector<size_t> first_;  // flat number of each species' first toplevel
};

}  // namespace trelvik
