#include "graph/edge_order.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trelvik {

namespace {

// Edges of a node placed by counting at most: the count grows with the
// square of the edges.
constexpr size_t kCounted = 64;

// The place of key i among n unique keys: how many are below it. The keys
// are padded with the largest value to a multiple of four.
size_t keysBelow(const int32_t* keys, size_t n, size_t i) {
#if defined(__SSE2__)
    const __m128i key = _mm_set1_epi32(keys[i]);
    __m128i below = _mm_setzero_si128();
    for (size_t j = 0; j < n; j += 4) {
        const __m128i other = _mm_load_si128(reinterpret_cast<const __m128i*>(keys + j));
        below = _mm_sub_epi32(below, _mm_cmplt_epi32(other, key));  // a true lane is -1
    }
    below = _mm_add_epi32(below, _mm_shuffle_epi32(below, 0x4E));
    below = _mm_add_epi32(below, _mm_shuffle_epi32(below, 0xB1));
    return static_cast<size_t>(_mm_cvtsi128_si32(below));
#else
    size_t below = 0;
    for (size_t j = 0; j < n; ++j) below += keys[j] < keys[i] ? 1 : 0;
    return below;
#endif
}

}  // namespace

void sortEdges(std::span<Edge> edges) {
    auto less = [](const Edge& a, const Edge& b) { return edgeOrderLess(a, b); };
    if (std::is_sorted(edges.begin(), edges.end(), less)) return;
    const size_t n = edges.size();
    if (n > kCounted) {
        std::sort(edges.begin(), edges.end(), less);
        return;
    }
    // First by fromLength alone, keeping the order in which the edges came
    // (queued edges arrive sorted by target, which is what the later keys
    // of the order mostly follow): each edge's place is the count of edges
    // before it, found without branches whose outcome cannot be guessed.
    // Then an insertion sort puts the few that remain out of order in place.
    alignas(16) int32_t keys[kCounted];
    const size_t padded = (n + 3) / 4 * 4;
    for (size_t i = 0; i < n; ++i)
        keys[i] = static_cast<int32_t>(static_cast<uint32_t>(edges[i].fromLength + 32768) << 8 | i);  // below 2^24
    for (size_t i = n; i < padded; ++i) keys[i] = INT32_MAX;
    Edge placed[kCounted];
    for (size_t i = 0; i < n; ++i) placed[keysBelow(keys, padded, i)] = edges[i];
    for (size_t i = 1; i < n; ++i) {
        if (!less(placed[i], placed[i - 1])) continue;
        const Edge moving = placed[i];
        size_t j = i;
        for (; j > 0 && less(moving, placed[j - 1]); --j) placed[j] = placed[j - 1];
        placed[j] = moving;
    }
    std::copy(placed, placed + n, edges.begin());
}

}  // namespace trelvik
