#include "input/hit_staging.h"

#include <bit>

namespace trelvik {

// The hits reader holds a toplevel to kMaxToplevelNodes (2^30) anchors, so
// the capacity stops at 2^31 and its doubling never wraps.
void AnchorSet::grow() { rehash(capacity_ == 0 ? 16 : capacity_ * 2); }

void AnchorSet::reserve(size_t count) {
    if (count * 2 <= capacity_) return;
    rehash(static_cast<uint32_t>(std::bit_ceil(std::max<size_t>(count * 2, 16))));
}

void AnchorSet::rehash(uint32_t capacity) {
    auto slots = std::make_unique<int32_t[]>(capacity);  // zero: free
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

}  // namespace trelvik
