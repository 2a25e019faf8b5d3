/*
 * Stores a set of nonzero anchors in one array, slots_, used either as an open-addressing hash
 * table or as a bitmap counted from low_. Growth goes through rehash, which switches to the bitmap
 * when the range is small enough, and leaveBitmap turns it back into a table.
 */
#include "input/hit_staging.h"

#include <bit>
#include <vector>

namespace trelvik {

// The hits reader holds a toplevel to kMaxToplevelNodes (2^30) anchors, so
// the capacity stops at 2^31 and its doubling never wraps.
void AnchorSet::grow() { rehash(capacity_ == 0 ? 16 : capacity_ * 2); }

void AnchorSet::reserve(size_t count) {
    if (dense() || count * 2 <= capacity_) return;
    // Keeps the table at most half full: 100 anchors ask for 200 slots, rounded up to 256.
    rehash(static_cast<uint32_t>(std::bit_ceil(std::max<size_t>(count * 2, 16))));
}

void AnchorSet::rehash(uint32_t capacity) {
    // As many bits as slots of 32 bits would have: the bitmap, if every
    // anchor so far fits it.
    if (low_ != 0 && bitCount() <= uint64_t{capacity} * 32) {
        const auto words = static_cast<uint32_t>((bitCount() + 31) / 32);
        auto bits = std::make_unique<int32_t[]>(words);
        bool fits = true;
        for (uint32_t i = 0; i < capacity_ && fits; ++i) {
            const int32_t anchor = slots_[i];
            if (anchor == 0) continue;
            // An anchor below low_ gives a negative difference that wraps to a huge unsigned
            // value, so the single comparison below rejects both sides of the range.
            const auto at = static_cast<uint64_t>(int64_t{anchor} - low_);
            fits = at < bitCount();
            if (fits) reinterpret_cast<uint32_t&>(bits[at / 32]) |= uint32_t{1} << (at % 32);
        }
        if (fits) {
            slots_ = std::move(bits);
            capacity_ = words;
            shift_ = 0;
            return;
        }
        // Zero rules the bitmap out for later calls too; the old slots are still intact for the
        // table built next.
        low_ = 0;
    }
    auto slots = std::make_unique<int32_t[]>(capacity);  // zero: free
    // Leaves the top bits of the product as the index: 16 slots give 27 + 1 = 28, hence 4 bits.
    // This and the mask need a power of two.
    const auto shift = static_cast<uint32_t>(std::countl_zero(capacity) + 1);
    uint32_t mask = capacity - 1;
    for (uint32_t i = 0; i < capacity_; ++i) {
        int32_t anchor = slots_[i];
        if (anchor == 0) continue;
        uint32_t j = (static_cast<uint32_t>(anchor) * 0x9E3779B1u) >> shift;
        while (slots[j] != 0) j = (j + 1) & mask;
        slots[j] = anchor;
    }
    slots_ = std::move(slots);
    capacity_ = capacity;
    shift_ = shift;
}

void AnchorSet::leaveBitmap() {
    std::vector<int32_t> anchors;
    anchors.reserve(size_);
    for (uint32_t w = 0; w < capacity_; ++w) {
        for (auto word = static_cast<uint32_t>(slots_[w]); word != 0; word &= word - 1) {
            const uint64_t at = uint64_t{w} * 32 + static_cast<uint64_t>(std::countr_zero(word));
            const auto anchor = static_cast<int32_t>(int64_t{low_} + static_cast<int64_t>(at));
            // The range may span 0, which the table cannot hold because it marks a free slot.
            if (anchor != 0) anchors.push_back(anchor);
        }
    }
    // Cleared before reserve, or its rehash could choose the bitmap again.
    low_ = 0;
    release();
    reserve(anchors.size() + 1);
    for (int32_t anchor : anchors) insert(anchor);
}

}  // namespace trelvik
