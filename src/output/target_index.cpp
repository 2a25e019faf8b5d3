/*
 * Resolves edge targets to node numbers in bulk. The constructor lays the hash tables of all
 * toplevels end to end in one slot array, and speciesFirst_ leads from a species to its run of
 * ranges. A search comes in two halves: locate computes the starting slot without reading the slot
 * array, and finish probes from there. findAll runs other edges between the two halves, so that
 * requested memory has time to arrive.
 */
#include "output/target_index.h"

#include <algorithm>
#include <bit>

#include "parallel/heap_tuning.h"
#include "parallel/ordered_tasks.h"

namespace trelvik {

namespace {

// Slots for a toplevel: a power of two at least twice its node count, so
// that most searches end at their first slot.
size_t slotsFor(size_t nodes) { return nodes == 0 ? 0 : std::bit_ceil(nodes * 2); }

}  // namespace

// Ranges may keep pointers into the node arrays of `table`, so it must stay in place and unchanged
// while the index is used.
TargetIndex::TargetIndex(const std::vector<Species>& table, unsigned threads) {
    std::vector<const Toplevel*> toplevels;
    speciesFirst_.reserve(table.size() + 1);
    for (const Species& species : table) {
        speciesFirst_.push_back(toplevels.size());
        for (const Toplevel& toplevel : species.toplevels) toplevels.push_back(&toplevel);
    }
    speciesFirst_.push_back(toplevels.size());
    ranges_.resize(toplevels.size());
    size_t total = 0;
    for (size_t i = 0; i < toplevels.size(); ++i) {
        ranges_[i].firstSlot = total;
        total += slotsFor(toplevels[i]->nodes.size());
    }
    // Reserving first fixes the address: resize stays within the capacity and keeps the memory
    // given to populatePages.
    slots_.reserve(total);
    populatePages(slots_.data(), total * sizeof(Slot));
    slots_.resize(total);
    // Each toplevel's table is its own, so runs of toplevels are filled side by side.
    const size_t parts = threads <= 1 ? 1 : size_t{threads} * 4;
    const std::vector<size_t> bounds =
        splitByWeight(toplevels.size(), parts, [&](size_t i) { return slotsFor(toplevels[i]->nodes.size()) + 1; });
    runTasks(parts, threads, [&](size_t part) {
        for (size_t i = bounds[part]; i < bounds[part + 1]; ++i) {
            const std::vector<Node>& nodes = toplevels[i]->nodes.nodes;
            const size_t size = slotsFor(nodes.size());
            Range& range = ranges_[i];
            range.mask = size == 0 ? 0 : static_cast<uint32_t>(size - 1);
            range.firstNumber = nodes.empty() ? 0 : nodes.front().anchor;
            range.nodes = nullptr;
            Slot* const slots = slots_.data() + range.firstSlot;
            std::fill(slots, slots + size, Slot{0, kEmpty});
            for (size_t k = 0; k < nodes.size(); ++k) {
                // Keys are unique within a map, so each goes into the first free slot.
                uint32_t at = firstSlot(range, nodes[k].key);
                while (slots[at].place != kEmpty) at = (at + 1) & range.mask;
                slots[at] = Slot{nodes[k].key, static_cast<uint32_t>(k)};
                // Numbers that count up need no node array: anchors 5, 6, 7 give place 2 the
                // number 5 + 2. With 5, 6, 9 the last is not 7, so the array is kept for lookups.
                // 64 bits keep the sum from overflowing.
                if (int64_t{nodes[k].anchor} != int64_t{range.firstNumber} + static_cast<int64_t>(k))
                    range.nodes = nodes.data();
            }
        }
    });
}

TargetIndex::Pending TargetIndex::locate(const Edge& edge) const {
    Pending pending;
    pending.anchor = edge.toAnchor;
    const int32_t species = edge.toSpecies;
    const int32_t toplevel = edge.toToplevel;
    // With 2 species speciesFirst_ has 3 entries, so species 2 is refused and the entry after a
    // valid species can be read.
    if (species < 0 || static_cast<size_t>(species) + 1 >= speciesFirst_.size()) return pending;
    const size_t first = speciesFirst_[static_cast<size_t>(species)];
    if (toplevel < 0 || static_cast<size_t>(toplevel) >= speciesFirst_[static_cast<size_t>(species) + 1] - first)
        return pending;
    const Range& range = ranges_[first + static_cast<size_t>(toplevel)];
    // A zero mask would also make firstSlot shift 32 bits by 32, which is undefined.
    if (range.mask == 0) return pending;  // no nodes
    pending.range = &range;
    pending.slot = firstSlot(range, edge.toAnchor);
    return pending;
}

TargetIndex::Target TargetIndex::finish(const Pending& pending) const {
    Target target;
    if (pending.range == nullptr) return target;
    const Range& range = *pending.range;
    const Slot* const slots = slots_.data() + range.firstSlot;
    // At least half the slots are empty, so the walk ends even for a missing key; the mask wraps
    // it round to slot 0.
    for (uint32_t at = pending.slot;; at = (at + 1) & range.mask) {
        const Slot& slot = slots[at];
        if (slot.place == kEmpty) return target;
        if (slot.key == pending.anchor) {
            target.number = range.nodes == nullptr ? range.firstNumber + static_cast<int32_t>(slot.place)
                                                   : range.nodes[slot.place].anchor;
            target.found = true;
            return target;
        }
    }
}

void TargetIndex::findAll(std::span<const Edge> edges, std::vector<Target>& targets) const {
    targets.resize(edges.size());
    // Each edge's slot is requested this many edges before it is read.
    constexpr size_t kAhead = 16;
    Pending pending[kAhead];
    // An entry is finished before its place is reused, and 16 extra rounds empty the ring. With 3
    // edges, rounds 0 to 2 fill it and rounds 16 to 18 write targets 0 to 2.
    for (size_t i = 0; i < edges.size() + kAhead; ++i) {
        Pending& next = pending[i % kAhead];
        if (i >= kAhead) targets[i - kAhead] = finish(next);
        if (i < edges.size()) {
            next = locate(edges[i]);
            if (next.range != nullptr) __builtin_prefetch(slots_.data() + next.range->firstSlot + next.slot);
        }
    }
}

}  // namespace trelvik
