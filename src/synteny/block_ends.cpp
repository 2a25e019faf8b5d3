// Where blocks end: joined across the origin of a circular sequence, and
// their breakpoints told apart as contig ends, repeats and rearrangements.
#include <algorithm>
#include <numeric>
#include <tuple>

#include "synteny/block_chains.h"
#include "synteny/blocks.h"

namespace trelvik::view {

namespace {

const ViewToplevel& toplevelOf(const ViewGraph& graph, int32_t species, int32_t toplevel) {
    return graph.species[static_cast<size_t>(species)].toplevels[static_cast<size_t>(toplevel)];
}

int64_t toleranceOf(const BlockSettings& settings) {
    return std::min(std::max<int64_t>(settings.minLength, 1) / 2, std::max<int64_t>(settings.maxGap, 0));
}

// A's range of a block, or B's: the genome the blocks are read along.
struct Sides {
    int32_t species, toplevel;
    int64_t start, end;
};
Sides sideOf(const SyntenyBlock& block, int side) {
    return side == 0 ? Sides{block.speciesA, block.toplevelA, block.startA, block.endA}
                     : Sides{block.speciesB, block.toplevelB, block.startB, block.endB};
}

}  // namespace

void joinAcrossOrigins(const ViewGraph& graph, std::vector<SyntenyBlock>& blocks, const BlockSettings& settings) {
    const int64_t tolerance = toleranceOf(settings), maxGap = std::max<int64_t>(settings.maxGap, 0);
    const int64_t enough = std::max<int64_t>(settings.minLength, 1) / 2;
    auto reachesOrigin = [&](int32_t species, int32_t toplevel, int64_t start, int64_t end) {
        const ViewToplevel& sequence = toplevelOf(graph, species, toplevel);
        return sequence.circular && (start <= maxGap + tolerance || end >= sequence.length - maxGap - tolerance);
    };
    // Blocks near an origin, by pair; a link joins a block to the one after it.
    std::vector<size_t> near;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const SyntenyBlock& block = blocks[k];
        if (reachesOrigin(block.speciesA, block.toplevelA, block.startA, block.endA) ||
            reachesOrigin(block.speciesB, block.toplevelB, block.startB, block.endB))
            near.push_back(k);
    }
    if (near.empty()) return;
    std::stable_sort(near.begin(), near.end(), [&](size_t l, size_t r) {
        return std::tie(blocks[l].speciesA, blocks[l].speciesB) < std::tie(blocks[r].speciesA, blocks[r].speciesB);
    });
    struct Link {
        bool crossesA;
        int64_t gaps;
        size_t from, to;
        int64_t gapA, gapB;
    };
    std::vector<Link> links;
    for (size_t first = 0; first < near.size();) {
        const SyntenyBlock& some = blocks[near[first]];
        size_t last = first;
        while (last < near.size() && blocks[near[last]].speciesA == some.speciesA &&
               blocks[near[last]].speciesB == some.speciesB)
            ++last;
        // Every block of the pair, for the letters a gap holds.
        Coverage onA, onB;
        for (const SyntenyBlock& block : blocks) {
            if (block.speciesA != some.speciesA || block.speciesB != some.speciesB) continue;
            onA.add(block.toplevelA, block.startA, block.endA);
            onB.add(block.toplevelB, block.startB, block.endB);
        }
        onA.build();
        onB.build();
        auto held = [&](const Coverage& on, int32_t toplevel, int64_t from, int64_t gap, int64_t length) {
            if (gap < enough) return false;
            const SidePieces pieces = piecesOf(from % length, (from + gap) % length, length);
            int64_t letters = 0;
            for (int p = 0; p < pieces.count; ++p)
                letters += on.letters(toplevel, pieces.piece[p].first, pieces.piece[p].second);
            return letters >= enough;
        };
        for (size_t i = first; i < last; ++i) {
            for (size_t j = first; j < last; ++j) {
                const SyntenyBlock& x = blocks[near[i]];
                const SyntenyBlock& y = blocks[near[j]];
                if (i == j || x.toplevelA != y.toplevelA || x.toplevelB != y.toplevelB || x.strand != y.strand ||
                    x.strand == 0)
                    continue;
                const ViewToplevel& a = toplevelOf(graph, x.speciesA, x.toplevelA);
                const ViewToplevel& b = toplevelOf(graph, x.speciesB, x.toplevelB);
                const int64_t gapA = stepTo(x.endA, y.startA, a.length, a.circular, tolerance);
                const int64_t fromB = x.strand > 0 ? x.endB : y.endB, toB = x.strand > 0 ? y.startB : x.startB;
                const int64_t gapB = stepTo(fromB, toB, b.length, b.circular, tolerance);
                if (gapA < -tolerance || gapA > maxGap || gapB < -tolerance || gapB > maxGap) continue;
                const bool crossesA = gapA != y.startA - x.endA, crossesB = gapB != toB - fromB;
                // Blocks that meet without going round were parted for a reason.
                if (!crossesA && !crossesB) continue;
                if (held(onA, x.toplevelA, x.endA, gapA, a.length) || held(onB, x.toplevelB, fromB, gapB, b.length))
                    continue;
                links.push_back({crossesA, std::max<int64_t>(gapA, 0) + std::max<int64_t>(gapB, 0), near[i], near[j],
                                 gapA, gapB});
            }
        }
        first = last;
    }
    // The nearest first; a join round B's origin keeps A's side plain. No
    // block joins two after it or closes a ring.
    std::sort(links.begin(), links.end(), [](const Link& l, const Link& r) {
        return std::tie(l.crossesA, l.gaps, l.from, l.to) < std::tie(r.crossesA, r.gaps, r.from, r.to);
    });
    std::vector<int64_t> next(blocks.size(), -1), before(blocks.size(), -1);
    std::vector<const Link*> linkAfter(blocks.size(), nullptr);
    std::vector<size_t> root(blocks.size());
    std::iota(root.begin(), root.end(), size_t{0});
    auto find = [&](size_t k) {
        while (root[k] != k) k = root[k] = root[root[k]];
        return k;
    };
    for (const Link& link : links) {
        if (next[link.from] >= 0 || before[link.to] >= 0 || find(link.from) == find(link.to)) continue;
        next[link.from] = static_cast<int64_t>(link.to);
        before[link.to] = static_cast<int64_t>(link.from);
        linkAfter[link.from] = &link;
        root[find(link.from)] = find(link.to);
    }
    std::vector<char> gone(blocks.size(), 0);
    for (size_t head = 0; head < blocks.size(); ++head) {
        if (before[head] >= 0 || next[head] < 0) continue;
        SyntenyBlock joined = blocks[head];
        const ViewToplevel& a = toplevelOf(graph, joined.speciesA, joined.toplevelA);
        const ViewToplevel& b = toplevelOf(graph, joined.speciesB, joined.toplevelB);
        int64_t spanA = joined.endA - joined.startA, spanB = joined.endB - joined.startB;
        size_t at = head;
        for (; next[at] >= 0; at = static_cast<size_t>(next[at])) {
            const Link& link = *linkAfter[at];
            const SyntenyBlock& y = blocks[static_cast<size_t>(next[at])];
            spanA += link.gapA + (y.endA - y.startA);
            spanB += link.gapB + (y.endB - y.startB);
            joined.edges += y.edges;
            joined.letters += y.letters;
            gone[static_cast<size_t>(next[at])] = 1;
        }
        const SyntenyBlock& tail = blocks[at];
        auto endFrom = [](int64_t start, int64_t span, int64_t length) {
            if (span >= length) return start == 0 ? length : start;
            const int64_t end = (start + span) % length;
            return end == 0 ? length : end;
        };
        joined.endA = a.circular ? endFrom(joined.startA, spanA, a.length) : tail.endA;
        if (joined.strand > 0) {
            joined.endB = b.circular ? endFrom(joined.startB, spanB, b.length) : tail.endB;
        } else {
            // Opposite strands: B's side runs from the last block's start to the first's end.
            joined.startB = tail.startB;
            if (b.circular && spanB >= b.length) joined.startB = joined.endB;
        }
        joined.letters = std::min(joined.letters, a.length);
        blocks[head] = joined;
    }
    size_t kept = 0;
    for (size_t k = 0; k < blocks.size(); ++k) {
        if (!gone[k]) blocks[kept++] = blocks[k];
    }
    blocks.resize(kept);
}

MultiplyAligned::MultiplyAligned(const ViewGraph& graph, int32_t a, int32_t b) : graph_(graph), species_{a, b} {
    const ViewSpecies& from = graph.species[static_cast<size_t>(a)];
    const ViewSpecies& to = graph.species[static_cast<size_t>(b)];
    const size_t nodes = std::min(from.nodes.size(), from.edgeStart.empty() ? 0 : from.edgeStart.size() - 1);
    // Each hit as its pair of sequences and strand, and its diagonal (the
    // anti-diagonal for opposite strands): hits overlapping on nearly one
    // diagonal pair the same letters the same way (a second alignment, a
    // short tandem repeat), one place however often it is aligned.
    struct Hit {
        uint64_t group;
        int64_t diagonal;
        int32_t start[2], end[2];
    };
    std::vector<Hit> hits;
    for (size_t i = 0; i < nodes; ++i) {
        for (int64_t e = from.edgeStart[i]; e < from.edgeStart[i + 1]; ++e) {
            const ViewEdge& edge = from.edges[static_cast<size_t>(e)];
            if (edge.toSpecies != b) continue;
            const ViewNode& other = to.nodes[static_cast<size_t>(edge.toNode)];
            const bool opposite = from.nodes[i].orientation * other.orientation < 0;
            const int32_t endA = edge.fromStart + std::max<int32_t>(edge.fromLength, 0);
            const int32_t endB = edge.toStart + std::max<int32_t>(edge.toLength, 0);
            hits.push_back({chaining::groupOf(from.nodes[i].toplevel, other.toplevel, opposite),
                            opposite ? int64_t{edge.toStart} + endA : int64_t{edge.toStart} - edge.fromStart,
                            {edge.fromStart, edge.toStart},
                            {endA, endB}});
        }
    }
    std::sort(hits.begin(), hits.end(),
              [](const Hit& l, const Hit& r) { return std::tie(l.group, l.diagonal) < std::tie(r.group, r.diagonal); });
    // Starts and ends of each place's letters on one side as sequence, place
    // and kind in one key; an end sorts before a start at the same place, so
    // that ranges that only touch do not overlap.
    auto key = [](int32_t toplevel, int64_t at, bool start) {
        return static_cast<uint64_t>(toplevel) << 33 | static_cast<uint64_t>(at) << 1 | (start ? 1u : 0u);
    };
    std::vector<uint64_t> points[2];
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (size_t first = 0; first < hits.size();) {
        size_t last = first + 1;
        while (last < hits.size() && hits[last].group == hits[first].group &&
               hits[last].diagonal - hits[last - 1].diagonal <= chaining::kSameDiagonal)
            ++last;
        for (int side = 0; side < 2; ++side) {
            const int32_t toplevel = side == 0 ? chaining::groupA(hits[first].group) : chaining::groupB(hits[first].group);
            ranges.clear();
            for (size_t h = first; h < last; ++h) ranges.emplace_back(hits[h].start[side], hits[h].end[side]);
            std::sort(ranges.begin(), ranges.end());
            for (size_t r = 0; r < ranges.size();) {
                int32_t end = ranges[r].second;
                size_t next = r + 1;
                while (next < ranges.size() && ranges[next].first < end) end = std::max(end, ranges[next++].second);
                points[side].push_back(key(toplevel, ranges[r].first, true));
                points[side].push_back(key(toplevel, end, false));
                r = next;
            }
        }
        first = last;
    }
    hits = {};
    for (int side = 0; side < 2; ++side) {
        std::sort(points[side].begin(), points[side].end());
        int depth = 0;
        int64_t start = 0;
        for (const uint64_t point : points[side]) {
            const auto toplevel = static_cast<int32_t>(point >> 33);
            const auto at = static_cast<int64_t>((point >> 1) & 0xffffffffu);
            if ((point & 1u) != 0) {
                if (++depth == 2) start = at;
            } else if (--depth == 1 && at > start) {
                sides_[side].add(toplevel, start, at);
            }
        }
        sides_[side].build();
        points[side] = {};
    }
}

int64_t MultiplyAligned::letters(int side, int32_t toplevel, int64_t start, int64_t end) const {
    const int64_t length = toplevelOf(graph_, species_[side], toplevel).length;
    const SidePieces pieces = piecesOf(start, end, length);
    int64_t total = 0;
    for (int p = 0; p < pieces.count; ++p)
        total += sides_[side].letters(toplevel, pieces.piece[p].first, pieces.piece[p].second);
    return total;
}

bool MultiplyAligned::repeat(const SyntenyBlock& block) const {
    const int64_t lengthA = sideLength(block.startA, block.endA, toplevelOf(graph_, block.speciesA, block.toplevelA).length);
    const int64_t lengthB = sideLength(block.startB, block.endB, toplevelOf(graph_, block.speciesB, block.toplevelB).length);
    // Three quarters: a rearranged stretch holding a few repeat copies
    // stays a rearrangement.
    return 4 * letters(0, block.toplevelA, block.startA, block.endA) >= 3 * lengthA &&
           4 * letters(1, block.toplevelB, block.startB, block.endB) >= 3 * lengthB;
}

Breakpoints breakpointsAlong(const ViewGraph& graph, std::vector<SyntenyBlock> blocks, int side,
                             const MultiplyAligned& repeats, const BlockSettings& settings) {
    const int64_t tolerance = toleranceOf(settings);
    struct Along {
        const SyntenyBlock* block;
        bool repeat;
    };
    std::vector<Along> along;
    for (const SyntenyBlock& block : blocks) along.push_back({&block, repeats.repeat(block)});
    std::sort(along.begin(), along.end(), [side](const Along& l, const Along& r) {
        const Sides x = sideOf(*l.block, side), y = sideOf(*r.block, side);
        return std::tie(x.toplevel, x.start, x.end) < std::tie(y.toplevel, y.start, y.end);
    });
    const int other = 1 - side;
    // Whether an end lies at a contig end: the letters between, less those
    // aligned to several places (a repeat an assembly breaks at), within the
    // tolerance. `forward`: the end faces the sequence's end, else its start.
    auto atContigEnd = [&](int onSide, const Sides& place, bool forward) {
        const ViewToplevel& sequence = toplevelOf(graph, place.species, place.toplevel);
        if (sequence.circular) return false;
        const int64_t from = forward ? place.end : 0, to = forward ? sequence.length : place.start;
        if (to - from <= tolerance) return true;
        return to - from - repeats.letters(onSide, place.toplevel, from, to) <= tolerance;
    };
    Breakpoints found;
    auto join = [&](const Along& last, const Along& next, bool closing) {
        const SyntenyBlock& x = *last.block;
        const SyntenyBlock& y = *next.block;
        const Sides hereX = sideOf(x, side), hereY = sideOf(y, side);
        const Sides thereX = sideOf(x, other), thereY = sideOf(y, other);
        const ViewToplevel& there = toplevelOf(graph, thereX.species, thereX.toplevel);
        const ViewToplevel& here = toplevelOf(graph, hereX.species, hereX.toplevel);
        if (thereX.toplevel == thereY.toplevel && x.strand == y.strand) {
            const int64_t step = x.strand >= 0 ? stepTo(thereX.end, thereY.start, there.length, there.circular, tolerance)
                                               : stepTo(thereY.end, thereX.start, there.length, there.circular, tolerance);
            if (step >= -tolerance && step <= tolerance) return;
        }
        ++found.all;
        // Round the origin only from the last block to the first.
        const int64_t gap = closing ? stepTo(hereX.end, hereY.start, here.length, true, tolerance)
                                    : hereY.start - hereX.end;
        // The end of a block that holds the next one is no end here.
        const bool after = gap >= -tolerance;
        // On the other genome, where the two lie on one sequence, its ends
        // did not part them.
        const bool apart = thereX.toplevel != thereY.toplevel;
        if ((after && (atContigEnd(side, hereX, true) || atContigEnd(side, hereY, false))) ||
            (apart && (atContigEnd(other, thereX, x.strand >= 0) || atContigEnd(other, thereY, y.strand < 0)))) {
            ++found.assembly;
            return;
        }
        // A gap, on this genome or (where the blocks carry on but for it) on
        // the other, that is mostly letters aligned to several places.
        auto repeatGap = [&](int onSide, int32_t toplevel, int64_t from, int64_t letters, int64_t length) {
            if (letters < tolerance || length <= 0) return false;
            const int64_t held = repeats.letters(onSide, toplevel, from % length, (from + letters) % length);
            return held >= tolerance && 2 * held >= letters;
        };
        bool repeat = last.repeat || next.repeat || repeatGap(side, hereX.toplevel, hereX.end, gap, here.length);
        if (!repeat && thereX.toplevel == thereY.toplevel && x.strand == y.strand) {
            const int64_t from = x.strand >= 0 ? thereX.end : thereY.end;
            const int64_t step = x.strand >= 0 ? stepTo(thereX.end, thereY.start, there.length, there.circular, tolerance)
                                               : stepTo(thereY.end, thereX.start, there.length, there.circular, tolerance);
            repeat = repeatGap(other, thereX.toplevel, from, step, there.length);
        }
        if (repeat) ++found.repeat;
    };
    for (size_t first = 0; first < along.size();) {
        const int32_t toplevel = sideOf(*along[first].block, side).toplevel;
        size_t last = first + 1;
        while (last < along.size() && sideOf(*along[last].block, side).toplevel == toplevel) ++last;
        for (size_t k = first + 1; k < last; ++k) join(along[k - 1], along[k], false);
        // Round the origin, the last block is followed by the first.
        const Sides some = sideOf(*along[first].block, side);
        if (last - first > 1 && toplevelOf(graph, some.species, some.toplevel).circular)
            join(along[last - 1], along[first], true);
        first = last;
    }
    return found;
}

}  // namespace trelvik::view
