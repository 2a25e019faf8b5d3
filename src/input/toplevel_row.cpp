/*
 * Lays the toplevels of all species end to end and finds them by species index and toplevel
 * number. The constructor copies the facts into one table by place and another by number; find
 * reads the second and asks the species' own lookup only for numbers outside it. The species are
 * held by reference and must outlive the row, with their toplevels unchanged.
 */
#include "input/toplevel_row.h"

namespace trelvik {

ToplevelRow::ToplevelRow(const std::vector<Species>& species) : species_(species) {
    size_t total = 0;
    for (const Species& s : species) {
        // Species with 3 and 2 toplevels get bases 0 and 3, so toplevel 1 of the second is at 4.
        base_.push_back(total);
        total += s.toplevels.size();
    }
    facts_.resize(total);
    for (size_t sp = 0; sp < species.size(); ++sp) {
        for (size_t tl = 0; tl < species[sp].toplevels.size(); ++tl) {
            const Toplevel& toplevel = species[sp].toplevels[tl];
            const size_t at = base_[sp] + tl;
            facts_[at] = ToplevelFacts{static_cast<uint32_t>(at), toplevel.owner, toplevel.length};
        }
    }
    for (size_t sp = 0; sp < species.size(); ++sp) {
        numberedBase_.push_back(numbered_.size());
        const size_t numbers = species[sp].toplevels.size() + 1;  // records count from 1
        for (size_t number = 0; number < numbers; ++number) {
            const int32_t tl = species[sp].toplevelByNumber.lookup(static_cast<int32_t>(number));
            numbered_.push_back(tl < 0 || static_cast<size_t>(tl) >= species[sp].toplevels.size()
                                    ? ToplevelFacts{}
                                    : facts_[base_[sp] + static_cast<size_t>(tl)]);
        }
    }
    // A closing entry, so that the last species' count is also a difference of two neighbours.
    numberedBase_.push_back(numbered_.size());
}

bool ToplevelRow::find(int32_t species, int32_t number, ToplevelFacts& facts) const {
    if (const ToplevelFacts* slot = numberedSlot(species, number)) {
        facts = *slot;
        return facts.at != ToplevelFacts::kNone;
    }
    const Species& sp = species_[static_cast<size_t>(species)];
    const int32_t tl = sp.toplevelByNumber.lookup(number);
    if (tl < 0 || static_cast<size_t>(tl) >= sp.toplevels.size()) return false;
    facts = facts_[base_[static_cast<size_t>(species)] + static_cast<size_t>(tl)];
    return true;
}

}  // namespace trelvik
