// Chaining the edges of a species pair: edges as points along both genomes,
// chain scores by dynamic programming and chains traced back. Used by the
// synteny blocks only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace trelvik::view::chaining {

// An edge as a point of a chain in one direction: x along A, y along B read
// the way the strand runs (minus the forward end for opposite strands), so that a chain
// rises in both. Without distinct strands each edge is tried both ways.
struct Item {
    uint64_t group = 0;  // toplevel of A, toplevel of B, direction
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int32_t edge = 0;     // which edge of the pair; or which piece, when pieces are chained
    int32_t letters = 0;  // what the item adds to a chain
};

inline uint64_t groupOf(int32_t toplevelA, int32_t toplevelB, bool reverse) {
    return static_cast<uint64_t>(toplevelA) << 32 | static_cast<uint64_t>(toplevelB) << 1 | (reverse ? 1u : 0u);
}
inline int32_t groupA(uint64_t group) {
    return static_cast<int32_t>(group >> 32);
}
inline int32_t groupB(uint64_t group) {
    return static_cast<int32_t>((group >> 1) & 0x7fffffffu);
}
inline bool groupReverse(uint64_t group) {
    return (group & 1u) != 0;
}
// The pair of sequences of a group, whichever the direction.
inline uint64_t sequencesOf(uint64_t group) {
    return group >> 1;
}

// The forward-strand range on B of y0..y1.
inline std::pair<int64_t, int64_t> forwardB(int64_t y0, int64_t y1, bool reverse) {
    return reverse ? std::pair<int64_t, int64_t>{-y1, -y0} : std::pair<int64_t, int64_t>{y0, y1};
}

// Predecessors looked at per item; minimap2 looks at a few dozen too. The
// collinear one is near in sorted order unless a repeat piles items up.
constexpr int kLookback = 100;

// Linking costs a letter per 64 unaligned letters on each side, and every
// letter counted twice where the two overlap: a chain takes the nearest
// predecessor on its diagonal, and two small edges far apart do not make a
// block.
inline int64_t linkCost(int64_t gapX, int64_t gapY) {
    return (std::max<int64_t>(gapX, 0) + std::max<int64_t>(gapY, 0)) / 64 + std::max<int64_t>({-gapX, -gapY, 0});
}

// Two edges this close to one diagonal that overlap pair the same letters
// the same way (a second alignment reaching into the first): however much
// they overlap, that is no disorder.
constexpr int64_t kSameDiagonal = 100;

// Chain scores by dynamic programming over items sorted by group, x0, y0:
// an item follows the predecessor of its group that gives the best score,
// when both gaps are at most maxGap, any overlap at most `tolerance` (or on
// the same diagonal), and `linkable` agrees; else it begins a chain.
template <typename Linkable>
void scoreChains(const std::vector<Item>& items, int64_t maxGap, int64_t tolerance, const Linkable& linkable,
                 std::vector<int64_t>& score, std::vector<int32_t>& pred) {
    score.assign(items.size(), 0);
    pred.assign(items.size(), -1);
    // The furthest any item of the group up to each one reaches on A: once
    // that is more than maxGap short of an item, nothing before can precede it.
    std::vector<int32_t> reached(items.size());
    size_t groupStart = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (items[groupStart].group != item.group) groupStart = i;
        reached[i] = i == groupStart ? item.x1 : std::max(reached[i - 1], item.x1);
        int64_t best = item.letters;
        int32_t from = -1;
        int looked = 0;
        for (size_t j = i; j-- > groupStart && looked < kLookback;) {
            if (int64_t{item.x0} - reached[j] > maxGap) break;
            const Item& before = items[j];
            ++looked;
            const int64_t gapX = int64_t{item.x0} - before.x1, gapY = int64_t{item.y0} - before.y1;
            if (gapX > maxGap || gapY > maxGap) continue;
            if ((gapX < -tolerance || gapY < -tolerance) && std::abs(gapX - gapY) > kSameDiagonal) continue;
            if (item.x1 <= before.x1 || item.y1 <= before.y1) continue;
            const int64_t linked = score[j] + item.letters - linkCost(gapX, gapY);
            if (linked > best && linkable(before, item)) {
                best = linked;
                from = static_cast<int32_t>(j);
            }
        }
        score[i] = best;
        pred[i] = from;
    }
}

// Chains traced back from the best-scoring ends of each pair of sequences,
// each edge (`Item::edge`) in the first chain that reaches it: members as
// item indexes in rising x, chain c being members[starts[c] .. starts[c + 1]).
// A chain cut short by an edge taken before counts only what it has left,
// and waits behind the chains that are now better: an end scoring high
// only through a stretch another chain took would else stand alone as a
// chain, beside the chain it could have joined.
inline void traceChains(const std::vector<Item>& items, const std::vector<int64_t>& score, const std::vector<int32_t>& pred,
                 size_t edgeCount, std::vector<int32_t>& members, std::vector<int32_t>& starts) {
    members.clear();
    starts.assign(1, 0);
    std::vector<char> used(edgeCount, 0);
    auto isUsed = [&](int32_t at) { return used[static_cast<size_t>(items[static_cast<size_t>(at)].edge)] != 0; };
    // Score and index in one key, ties going to the first: score in the
    // high half (clamped; a score is at most the letters of a sequence),
    // the complement of the index within the pair of sequences below.
    auto key = [](int64_t value, size_t index) {
        return static_cast<uint64_t>(std::clamp<int64_t>(value, 0, UINT32_MAX)) << 32 |
               (UINT32_MAX - static_cast<uint32_t>(index));
    };
    // Ends in falling order of their keys; a chain cut short waits in a
    // heap, which stays small.
    std::vector<uint64_t> order, heap;
    for (size_t first = 0; first < items.size();) {
        size_t last = first;
        while (last < items.size() && sequencesOf(items[last].group) == sequencesOf(items[first].group)) ++last;
        order.clear();
        heap.clear();
        for (size_t i = first; i < last; ++i) order.push_back(key(score[i], i - first));
        std::sort(order.begin(), order.end(), std::greater<>());
        size_t next = 0;
        while (next < order.size() || !heap.empty()) {
            uint64_t top = 0;
            if (!heap.empty() && (next == order.size() || heap.front() > order[next])) {
                std::pop_heap(heap.begin(), heap.end());
                top = heap.back();
                heap.pop_back();
            } else {
                top = order[next++];
            }
            const auto end = static_cast<int32_t>(first + (UINT32_MAX - static_cast<uint32_t>(top)));
            const auto value = static_cast<int64_t>(top >> 32);
            if (isUsed(end)) continue;
            int32_t stop = end;
            while (stop >= 0 && !isUsed(stop)) stop = pred[static_cast<size_t>(stop)];
            if (stop >= 0) {
                const int64_t left = std::max<int64_t>(score[static_cast<size_t>(end)] - score[static_cast<size_t>(stop)],
                                                       items[static_cast<size_t>(end)].letters);
                if (left < value) {
                    heap.push_back(key(left, static_cast<size_t>(end) - first));
                    std::push_heap(heap.begin(), heap.end());
                    continue;
                }
            }
            const size_t before = members.size();
            for (int32_t at = end; at != stop; at = pred[static_cast<size_t>(at)]) {
                used[static_cast<size_t>(items[static_cast<size_t>(at)].edge)] = 1;
                members.push_back(at);
            }
            std::reverse(members.begin() + static_cast<ptrdiff_t>(before), members.end());
            starts.push_back(static_cast<int32_t>(members.size()));
        }
        first = last;
    }
}

}  // namespace trelvik::view::chaining
