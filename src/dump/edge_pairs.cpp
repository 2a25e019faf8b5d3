/*
 * Turns each edge into a signed hash of its two ends and adds it to a species-by-species table,
 * where an edge and its reciprocal cancel. addSpecies fills one species' row and notes its first
 * node whose ranges disagree with its edges. unpaired reads the table, so it must wait until the
 * rows of all species have been added up.
 */
#include "dump/edge_pairs.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <tuple>

namespace trelvik {

namespace {

// One end of an edge: the node (species, toplevel, anchor) and the region.
struct End {
    int64_t species;
    int64_t toplevel;
    int64_t anchor;
    int64_t start;
    int64_t length;
    auto key() const { return std::tie(species, toplevel, anchor, start, length); }
};

uint64_t mix(uint64_t hash, int64_t value) {
    hash ^= static_cast<uint64_t>(value) + 0x9e3779b97f4a7c15u;
    hash *= 0xff51afd7ed558ccdu;
    return hash ^ (hash >> 32);
}

// The order of the ends matters, since each value is mixed into the hash of those before it; both
// edges of a pair must pass them alike.
uint64_t pairHash(const End& a, const End& b) {
    uint64_t hash = 0x2545f4914f6cdd1du;
    for (const End* end : {&a, &b})
        for (int64_t value : {end->species, end->toplevel, end->anchor, end->start, end->length}) hash = mix(hash, value);
    hash ^= hash >> 29;
    hash *= 0xbf58476d1ce4e5b9u;
    return hash ^ (hash >> 31);
}

}  // namespace

bool nodeRangesMatchEdges(const Node& node, std::span<const Edge> edges) {
    if (edges.empty()) return true;
    const int64_t anchor = std::llabs(int64_t{node.key});
    int64_t left = INT64_MAX, right = INT64_MIN, begin = INT64_MIN, end = INT64_MAX;
    // With anchor 130, an edge at offset -30 of length 50 covers 100 to 149 and one at -10 of
    // length 60 covers 120 to 179, giving left 100, right 179, begin 120, end 149.
    for (const Edge& e : edges) {
        const int64_t start = anchor + e.fromOffset;
        const int64_t last = start + e.fromLength - 1;
        left = std::min(left, start);
        right = std::max(right, last);
        begin = std::max(begin, start);
        end = std::min(end, last);
    }
    return left == node.left && right == node.right && begin == node.begin && end == node.end;
}

void EdgePairSums::addSpecies(int32_t s, const Species& species) {
    // Only row s and unmatched_[s] are written, which lets threads add different species without
    // locking.
    int64_t* const row = sums_.data() + static_cast<size_t>(s) * count_;
    NodePlace& unmatched = unmatched_[static_cast<size_t>(s)];
    for (size_t t = 0; t < species.toplevels.size(); ++t) {
        const NodeMap& map = species.toplevels[t].nodes;
        for (const Node& node : map.nodes) {
            if (unmatched.toplevel < 0 && !nodeRangesMatchEdges(node, map.edgesOf(node)))
                unmatched = {static_cast<int32_t>(t), node.key};
            for (const Edge& e : map.edgesOf(node)) {
                if (e.toSpecies < 0 || static_cast<size_t>(e.toSpecies) >= count_) {
                    row[s] += 1;  // pairs with nothing
                    continue;
                }
                const End own{s, static_cast<int64_t>(t), node.key, std::llabs(int64_t{node.key}) + e.fromOffset,
                              e.fromLength};
                const End other{e.toSpecies, e.toToplevel, e.toAnchor, std::llabs(int64_t{e.toAnchor}) + e.toOffset,
                                e.toLength};
                // Unsigned, so that the sums wrap instead of overflowing.
                uint64_t& cell = reinterpret_cast<uint64_t&>(row[e.toSpecies]);
                // The smaller end goes first on both sides, so the two hashes are equal and only
                // the sign differs. An edge whose two ends are equal is its own reciprocal and
                // adds nothing.
                if (own.key() < other.key())
                    cell += pairHash(own, other);
                else if (other.key() < own.key())
                    cell -= pairHash(other, own);
            }
        }
    }
}

std::vector<std::pair<int32_t, int32_t>> EdgePairSums::unpaired() const {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (size_t a = 0; a < count_; ++a) {
        for (size_t b = a; b < count_; ++b) {
            // Reciprocals between two species lie in mirrored cells: with three species, pair (0,
            // 1) adds cells 1 and 3. Within one species both share the diagonal cell, which is
            // counted once.
            const uint64_t total = static_cast<uint64_t>(sums_[a * count_ + b]) +
                                   (a == b ? 0u : static_cast<uint64_t>(sums_[b * count_ + a]));
            if (total != 0) pairs.emplace_back(static_cast<int32_t>(a), static_cast<int32_t>(b));
        }
    }
    return pairs;
}

}  // namespace trelvik
