// Sorts of records by a 32-bit key, for the two sorts that run over every
// edge of a graph (staged edges by anchor, queue records by near anchor). Keys are taken relative to the smallest, so that the digits
// cover only the range in use: a toplevel's anchors span twice its length,
// so one of up to 2 Mb sorts in two passes of at most 11 bits.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "parallel/heap_tuning.h"

namespace trelvik {

// Anchors as unsigned keys in the same order.
inline uint32_t ascendingAnchorKey(int32_t anchor) { return static_cast<uint32_t>(anchor) ^ 0x80000000u; }
inline uint32_t descendingAnchorKey(int32_t anchor) { return ~ascendingAnchorKey(anchor); }

namespace radix_detail {

// The least and the greatest key of [first, last).
template <typename Record, typename Key>
std::pair<uint32_t, uint32_t> keyRange(const Record* first, const Record* last, Key& key) {
    uint32_t low = UINT32_MAX;
    uint32_t high = 0;
    for (const Record* r = first; r != last; ++r) {
        const uint32_t k = key(*r);
        low = std::min(low, k);
        high = std::max(high, k);
    }
    return {low, high};
}

}  // namespace radix_detail

// Sorts [first, last) by key(record), ascending, keeping the order of equal
// keys; `scratch` is working space that may be kept between calls.
template <typename Record, typename Allocator, typename Key>
void radixSortByKey(Record* first, Record* last, std::vector<Record, Allocator>& scratch, Key key) {
    const size_t n = static_cast<size_t>(last - first);
    if (n < 64) {
        std::stable_sort(first, last, [&](const Record& a, const Record& b) { return key(a) < key(b); });
        return;
    }
    // Plain variables: clang does not let the lambdas below capture bindings.
    const std::pair<uint32_t, uint32_t> range = radix_detail::keyRange(first, last, key);
    const uint32_t low = range.first;
    const uint32_t high = range.second;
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

// Sorts [first, last) by key(record), ascending, with working space for at
// most `most` records: a range larger than that is first split in place
// into 32 parts by the top bits of its keys, each part sorted in turn.
// Equal keys end in no particular order, for records whose full order is
// settled after.
template <typename Record, typename Allocator, typename Key>
void radixSortInPieces(Record* first, Record* last, std::vector<Record, Allocator>& scratch, size_t most, Key key) {
    const size_t n = static_cast<size_t>(last - first);
    if (n <= most) {
        radixSortByKey(first, last, scratch, key);
        return;
    }
    // Plain variables: clang does not let the lambdas below capture bindings.
    const std::pair<uint32_t, uint32_t> range = radix_detail::keyRange(first, last, key);
    const uint32_t low = range.first;
    const uint32_t high = range.second;
    if (low == high) return;
    constexpr int kSplitBits = 5;
    const int shift = std::max(static_cast<int>(std::bit_width(high - low)) - kSplitBits, 0);
    const auto part = [&](const Record& r) { return (key(r) - low) >> shift; };
    // Few parts: the places records are swapped to are a few streams that
    // stay in cache, where a full digit's thousands would not.
    size_t next[size_t{1} << kSplitBits] = {};
    size_t end[size_t{1} << kSplitBits] = {};
    for (const Record* r = first; r != last; ++r) ++end[part(*r)];
    size_t sum = 0;
    for (size_t p = 0; p < std::size(end); ++p) {
        next[p] = sum;
        sum += end[p];
        end[p] = sum;
    }
    for (size_t p = 0; p < std::size(end); ++p) {
        while (next[p] < end[p]) {
            const size_t to = part(first[next[p]]);
            if (to == p)
                ++next[p];
            else
                std::swap(first[next[p]], first[next[to]++]);
        }
    }
    for (size_t p = 0, from = 0; p < std::size(end); from = end[p++])
        if (end[p] - from > 1) radixSortInPieces(first + from, first + end[p], scratch, most, key);
}

}  // namespace trelvik
