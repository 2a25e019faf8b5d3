// Finds the node numbers of edge targets for the star files.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graph/graph.h"
#include "parallel/heap_tuning.h"

namespace trelvik {

// One open-addressing hash table per toplevel over the keys of its node map.
// Edges name targets all over the graph, so each search is a fresh miss in
// memory; a search in the table costs one such miss (against about a dozen
// for a binary search of the node map), and since the slot of an edge can be
// computed without reading anything, edges are resolved in bulk with the
// slots of later edges being fetched while earlier ones are finished.
class TargetIndex {
public:
    // Built on up to `threads` threads.
    explicit TargetIndex(const std::vector<Species>& table, unsigned threads = 1);

    struct Target {
        int32_t number = 0;
        bool found = false;  // false: no such species, toplevel or node
    };

    // The target node of every edge, in edge order.
    void findAll(std::span<const Edge> edges, std::vector<Target>& targets) const;

private:
    struct Slot {
        int32_t key;
        uint32_t place;  // position in the node map; kEmpty when unused
    };
    static constexpr uint32_t kEmpty = UINT32_MAX;

    struct Range {
        size_t firstSlot = 0;
        uint32_t mask = 0;  // slots - 1, a power of two less one
        int32_t firstNumber = 0;
        const Node* nodes = nullptr;  // set when the numbers do not simply count up from firstNumber
    };

    // A search whose slot has been requested but not read yet.
    struct Pending {
        const Range* range = nullptr;  // null: no such species or toplevel, or no nodes
        uint32_t slot = 0;
        int32_t anchor = 0;
    };

    // Where the search for `key` starts: the top bits of a multiplicative hash.
    static uint32_t firstSlot(const Range& range, int32_t key) {
        return (static_cast<uint32_t>(key) * 0x9E3779B1u) >> std::countl_zero(range.mask);
    }

    Pending locate(const Edge& edge) const;
    Target finish(const Pending& pending) const;

    std::vector<Slot, UninitializedAllocator<Slot>> slots_;
    std::vector<Range> ranges_;
    std::vector<size_t> speciesFirst_;  // in ranges_, one past the last species too
};

}  // namespace trelvik
