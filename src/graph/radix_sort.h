// A stable sort of records by a 32-bit key, for the two sorts that run over
// every edge of a graph (staged edges by anchor, queue records by near
// anchor): least significant byte first, all four bytes counted in one pass,
// and bytes that every record shares skipped.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace trelvik {

// Anchors as unsigned keys in the same order.
inline uint32_t ascendingAnchorKey(int32_t anchor) { return static_cast<uint32_t>(anchor) ^ 0x80000000u; }
inline uint32_t descendingAnchorKey(int32_t anchor) { return ~ascendingAnchorKey(anchor); }

// Sorts [first, last) by key(record), ascending, keeping the order of equal
// keys; `scratch` is working space that may be kept between calls.
template <typename Record, typename Allocator, typename Key>
void radixSortByKey(Record* first, Record* last, std::vector<Record, Allocator>& scratch, Key key) {
    const size_t n = static_cast<size_t>(last - first);
    if (n < 64) {
        std::stable_sort(first, last, [&](const Record& a, const Record& b) { return key(a) < key(b); });
        return;
    }
    size_t counts[4][256] = {};
    for (const Record* r = first; r != last; ++r) {
        const uint32_t k = key(*r);
        ++counts[0][k & 0xffu];
        ++counts[1][(k >> 8) & 0xffu];
        ++counts[2][(k >> 16) & 0xffu];
        ++counts[3][k >> 24];
    }
    if (scratch.size() < n) scratch.resize(n);
    Record* from = first;
    Record* to = scratch.data();
    for (int pass = 0; pass < 4; ++pass) {
        size_t* count = counts[pass];
        if (std::any_of(count, count + 256, [n](size_t c) { return c == n; })) continue;
        size_t next[256];
        size_t sum = 0;
        for (size_t i = 0; i < 256; ++i) {
            next[i] = sum;
            sum += count[i];
        }
        const int shift = 8 * pass;
        for (const Record* r = from; r != from + n; ++r) to[next[(key(*r) >> shift) & 0xffu]++] = *r;
        std::swap(from, to);
    }
    if (from != first) std::copy(from, from + n, first);
}

}  // namespace trelvik
