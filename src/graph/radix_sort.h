// A stable sort of records by a 32-bit key, for the two sorts that run over
// every edge of a graph (staged edges by anchor, queue records by near
// anchor). Keys are taken relative to the smallest, so that the digits
// cover only the range in use: a toplevel's anchors span twice its length,
// so one of up to 2 Mb sorts in two passes of at most 11 bits.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "parallel/heap_tuning.h"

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
    uint32_t low = UINT32_MAX;
    uint32_t high = 0;
    for (const Record* r = first; r != last; ++r) {
        const uint32_t k = key(*r);
        low = std::min(low, k);
        high = std::max(high, k);
    }
    if (low == high) return;
    constexpr int kMostBits = 11;
    const int bits = std::bit_width(high - low);
    const int passes = (bits + kMostBits - 1) / kMostBits;
    const int width = (bits + passes - 1) / passes;
    const size_t buckets = size_t{1} << width;
    const uint32_t mask = static_cast<uint32_t>(buckets - 1);
    // Only the buckets in use are cleared: a small toplevel's sort should
    // not pay for the widest digits.
    size_t counts[3][size_t{1} << kMostBits];
    for (int pass = 0; pass < passes; ++pass) std::fill_n(counts[pass], buckets, size_t{0});
    const auto count = [&]<int kPasses>() {
        for (const Record* r = first; r != last; ++r) {
            const uint32_t k = key(*r) - low;
            for (int pass = 0; pass < kPasses; ++pass) ++counts[pass][(k >> (width * pass)) & mask];
        }
    };
    if (passes == 1)
        count.template operator()<1>();
    else if (passes == 2)
        count.template operator()<2>();
    else
        count.template operator()<3>();
    if (scratch.size() < n) {
        scratch.reserve(n);
        populatePages(scratch.data(), n * sizeof(Record));
        scratch.resize(n);
    }
    Record* from = first;
    Record* to = scratch.data();
    for (int pass = 0; pass < passes; ++pass) {
        size_t* next = counts[pass];
        if (std::any_of(next, next + buckets, [n](size_t c) { return c == n; })) continue;
        size_t sum = 0;
        for (size_t i = 0; i < buckets; ++i) sum += std::exchange(next[i], sum);
        const int shift = width * pass;
        for (const Record* r = from; r != from + n; ++r) to[next[((key(*r) - low) >> shift) & mask]++] = *r;
        std::swap(from, to);
    }
    if (from != first) std::copy(from, from + n, first);
}

}  // namespace trelvik
