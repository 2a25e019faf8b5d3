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

// Set of anchors: open addressing while few, where 0 marks a free slot, so
// 0 is never stored (the hits reader drops hits whose anchor would be 0).
// Once told its toplevel's length, the set turns into one bit per anchor
// within it when the slots would take as much room: dense toplevels then
// test a bit in a small table instead of probing a large one. An anchor
// outside the length (a hit past the toplevel's end) turns it back for good.
class AnchorSet {
public:
    // Anchors of a toplevel of `length` letters lie within ±(length + 1).
    void setLength(int32_t length) {
        if (size_ == 0 && !dense() && length >= 0) low_ = static_cast<int32_t>(-(int64_t{length} + 1));
    }
    // True when `anchor` was not in the set yet.
    bool insert(int32_t anchor) {
        if (!dense() && (size_ + 1) * 2 > capacity_) grow();
        if (dense()) {
            const auto at = static_cast<uint64_t>(int64_t{anchor} - low_);
            if (at < bitCount()) {
                uint32_t& word = reinterpret_cast<uint32_t&>(slots_[at / 32]);
                const uint32_t bit = uint32_t{1} << (at % 32);
                if ((word & bit) != 0) return false;
                word |= bit;
                ++size_;
                return true;
            }
            leaveBitmap();  // with room for this one
        }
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
    // Dense: slots_ holds capacity_ words of bits, bit i for anchor low_ + i.
    bool dense() const { return shift_ == 0; }
    uint64_t bitCount() const { return 2 * static_cast<uint64_t>(-int64_t{low_}) + 1; }
    uint32_t slotOf(int32_t anchor) const {
        return (static_cast<uint32_t>(anchor) * 0x9E3779B1u) >> shift_;
    }
    void grow();
    void rehash(uint32_t capacity);
    void leaveBitmap();

    std::unique_ptr<int32_t[]> slots_;
    uint32_t capacity_ = 0;  // sparse: slots, a power of two; dense: words
    uint32_t shift_ = 32;    // sparse: 32 - log2(capacity_); dense: 0
    uint32_t size_ = 0;
    int32_t low_ = 0;        // the lowest anchor of the bitmap; 0: never dense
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

// Makes room for more staged edges, half more at a time: a quarter copied
// every edge four times over (staging 10-20% slower), doubling leaves more
// room unused (statonly peak +3 bytes per edge against +1.3). A large new
// block has its pages mapped in one call before the edges move in, rather
// than a trap at each page's first touch. Chunks that are never copied cost
// more CPU (the node maps no longer reuse the pages that growth frees), and
// so did growth by realloc (a moved array faults in fresh pages as it copies).
void growStaging(std::vector<StagedEdge>& edges);

// Turns the staged edges of one toplevel into its NodeMap: nodes in key order,
// each with its edges in the order they were staged after any it already had,
// spans as adding the edges one by one gives. Frees the staging; `scratch`
// is working space that may be kept from one toplevel to the next.
void buildNodeMap(Toplevel& toplevel, ToplevelStaging& staging, std::vector<StagedEdge>& scratch);

}  // namespace trelvik
