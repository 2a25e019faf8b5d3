// What the hits reader gathers per owned toplevel before the node map is
// built in one go: every edge with its node's anchor and the start of its
// region, and the set of anchors seen so far.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graph/graph.h"

namespace trelvik {

// Last letter of a region; wraps like signed 32-bit arithmetic on absurd input.
inline int32_t regionEnd(int32_t start, int32_t length) {
    return static_cast<int32_t>(int64_t{start} + length - 1);
}

// One edge waiting for its node. The region's end is start + fromLength - 1,
// fromLength being the exact hit length.
struct StagedEdge {
    int32_t anchor = 0;
    int32_t start = 0;
    Edge edge;
};
static_assert(sizeof(StagedEdge) == 28);

// Open-addressing set of anchors. 0 marks a free slot, so 0 is never stored:
// the hits reader drops hits whose anchor would be 0.
class AnchorSet {
public:
    // True when `anchor` was not in the set yet.
    bool insert(int32_t anchor) {
        if ((size_ + 1) * 2 > capacity_) grow();
        uint32_t mask = capacity_ - 1;
        for (uint32_t i = slotOf(anchor);; i = (i + 1) & mask) {
            if (slots_[i] == anchor) return false;
            if (slots_[i] == 0) {
                slots_[i] = anchor;
                ++size_;
                return true;
            }
        }
    }
    size_t size() const { return size_; }
    // Room for `count` anchors in all without growing on the way.
    void reserve(size_t count);
    void release() {
        slots_.reset();
        capacity_ = 0;
        size_ = 0;
        shift_ = 32;
    }

private:
    uint32_t slotOf(int32_t anchor) const {
        return (static_cast<uint32_t>(anchor) * 0x9E3779B1u) >> shift_;
    }
    void grow();
    void rehash(uint32_t capacity);

    std::unique_ptr<int32_t[]> slots_;
    uint32_t capacity_ = 0;  // a power of two
    uint32_t shift_ = 32;    // 32 - log2(capacity_)
    size_t size_ = 0;
};

// One cache line each: the staging of a random toplevel is looked up for
// every side read, and a record across two lines costs two misses.
// The anchors of the first `counted` edges are in the set: the set takes
// the others in bulk, toplevel by toplevel, while it stays in cache, instead
// of one random miss per side.
struct alignas(64) ToplevelStaging {
    std::vector<StagedEdge> edges;
    AnchorSet anchors;
    size_t counted = 0;

    // Puts the anchors of the edges staged since the last call into the
    // set; returns how many of them were new.
    int64_t countAnchors() {
        const size_t before = anchors.size();
        anchors.reserve(before + (edges.size() - counted));
        for (size_t i = counted; i < edges.size(); ++i) anchors.insert(edges[i].anchor);
        counted = edges.size();
        return static_cast<int64_t>(anchors.size() - before);
    }
};
static_assert(sizeof(ToplevelStaging) == 64);

// Turns the staged edges of one toplevel into its NodeMap: nodes in key order,
// each with its edges in the order they were staged after any it already had,
// spans as adding the edges one by one gives. Frees the staging; `scratch`
// is working space that may be kept from one toplevel to the next.
void buildNodeMap(Toplevel& toplevel, ToplevelStaging& staging, std::vector<StagedEdge>& scratch);

}  // namespace trelvik
