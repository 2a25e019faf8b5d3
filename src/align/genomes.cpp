/*
 * Looks up species by number and toplevels by identifier. NameIndex stores positions in the
 * vectors, so it must be built again after species or toplevels are added, removed or reordered.
 */
#include "align/genomes.h"

namespace trelvik::align {

int32_t Genomes::speciesIndex(int32_t number) const {
    for (size_t i = 0; i < species.size(); ++i) {
        if (species[i].number == number) return static_cast<int32_t>(i);
    }
    return -1;
}

NameIndex::NameIndex(const Genomes& genomes) {
    for (size_t sp = 0; sp < genomes.species.size(); ++sp) {
        const auto& toplevels = genomes.species[sp].toplevels;
        for (size_t tl = 0; tl < toplevels.size(); ++tl) {
            byId_[toplevels[tl].id].push_back(ToplevelRef{static_cast<int32_t>(sp), static_cast<int32_t>(tl)});
        }
    }
}

const std::vector<ToplevelRef>& NameIndex::find(const std::string& identifier) const {
    auto it = byId_.find(identifier);
    // The reference points into the index and must not outlive it.
    return it == byId_.end() ? none_ : it->second;
}

}  // namespace trelvik::align
