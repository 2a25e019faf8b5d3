#include "view/blocks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <ostream>
#include <tuple>

#include "parallel/ordered_tasks.h"
#include "view/svg_canvas.h"

namespace trelvik::view {

namespace {

// An edge as a point of a chain in one direction: x along A, y along B read
// the way the strand runs (minus the forward end for opposite strands), so that a chain
// rises in both. Without distinct strands each edge is tried both ways.
struct Item {
    uint64_t group = 0;  // toplevel of A, toplevel of B, direction
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int32_t edge = 0;     // which edge of the pair; or which piece, when pieces are chained
    int32_t letters = 0;  // what the item adds to a chain
};

uint64_t groupOf(int32_t toplevelA, int32_t toplevelB, bool reverse) {
    return static_cast<uint64_t>(toplevelA) << 32 | static_cast<uint64_t>(toplevelB) << 1 | (reverse ? 1u : 0u);
}
int32_t groupA(uint64_t group) {
    return static_cast<int32_t>(group >> 32);
}
int32_t groupB(uint64_t group) {
    return static_cast<int32_t>((group >> 1) & 0x7fffffffu);
}
bool groupReverse(uint64_t group) {
    return (group & 1u) != 0;
}
// The pair of sequences of a group, whichever the direction.
uint64_t sequencesOf(uint64_t group) {
    return group >> 1;
}

// The forward-strand range on B of y0..y1.
std::pair<int64_t, int64_t> forwardB(int64_t y0, int64_t y1, bool reverse) {
    return reverse ? std::pair<int64_t, int64_t>{-y1, -y0} : std::pair<int64_t, int64_t>{y0, y1};
}

// Predecessors looked at per item; minimap2 looks at a few dozen too. The
// collinear one is near in sorted order unless a repeat piles items up.
constexpr int kLookback = 100;

// Linking costs a letter per 64 unaligned letters on each side, and every
// letter counted twice where the two overlap: a chain takes the nearest
// predecessor on its diagonal, and two small edges far apart do not make a
// block.
int64_t linkCost(int64_t gapX, int64_t gapY) {
    return (std::max<int64_t>(gapX, 0) + std::max<int64_t>(gapY, 0)) / 64 + std::max<int64_t>({-gapX, -gapY, 0});
}

// Two edges this close to one diagonal that overlap pair the same letters
// the same way (a second alignment reaching into the first): however much
// they overlap, that is no disorder.
constexpr int64_t kSameDiagonal = 100;

// Letters of many ranges inside a window, each range counted for what it
// has there: sum of clip(x - start) less sum of clip(x - end) up to each end of the window,
// from the sorted starts and ends and their running sums.
class Coverage {
public:
    void add(int32_t toplevel, int64_t start, int64_t end) {
        starts_.push_back(key(toplevel, start));
        ends_.push_back(key(toplevel, end));
    }
    void build() {
        std::sort(starts_.begin(), starts_.end());
        std::sort(ends_.begin(), ends_.end());
        sums(starts_, startSums_);
        sums(ends_, endSums_);
    }
    int64_t letters(int32_t toplevel, int64_t low, int64_t high) const {
        if (high <= low) return 0;
        return upTo(toplevel, high) - upTo(toplevel, low);
    }

private:
    static uint64_t key(int32_t toplevel, int64_t position) {
        return static_cast<uint64_t>(toplevel) << 32 | static_cast<uint64_t>(position);
    }
    static void sums(const std::vector<uint64_t>& keys, std::vector<int64_t>& out) {
        out.assign(keys.size() + 1, 0);
        for (size_t k = 0; k < keys.size(); ++k) out[k + 1] = out[k] + static_cast<int64_t>(keys[k] & 0xffffffffu);
    }
    // Sum over ranges on the toplevel of (x - p) for the points p below x.
    static int64_t below(const std::vector<uint64_t>& keys, const std::vector<int64_t>& sums, int32_t toplevel,
                         int64_t x) {
        const auto first = std::lower_bound(keys.begin(), keys.end(), key(toplevel, 0));
        const auto last = std::lower_bound(first, keys.end(), key(toplevel, x));
        const auto from = first - keys.begin(), to = last - keys.begin();
        return (to - from) * x - (sums[static_cast<size_t>(to)] - sums[static_cast<size_t>(from)]);
    }
    int64_t upTo(int32_t toplevel, int64_t x) const {
        return below(starts_, startSums_, toplevel, x) - below(ends_, endSums_, toplevel, x);
    }

    std::vector<uint64_t> starts_, ends_;
    std::vector<int64_t> startSums_, endSums_;
};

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
void traceChains(const std::vector<Item>& items, const std::vector<int64_t>& score, const std::vector<int32_t>& pred,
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

// Letters of A that items cover, each once; items in rising x0.
template <typename Ranges>
int64_t coveredLetters(size_t count, const Ranges& range) {
    int64_t letters = 0, reached = INT64_MIN;
    for (size_t k = 0; k < count; ++k) {
        const auto [x0, x1] = range(k);
        const int64_t from = std::max<int64_t>(x0, reached);
        if (x1 > from) letters += x1 - from;
        reached = std::max<int64_t>(reached, x1);
    }
    return letters;
}

// The union of ranges added so far, and how much of a range it covers.
class SpanUnion {
public:
    void add(int32_t toplevel, int64_t start, int64_t end) {
        uint64_t from = key(toplevel, start), to = key(toplevel, end);
        auto at = spans_.upper_bound(from);
        if (at != spans_.begin() && std::prev(at)->second >= from) --at;
        while (at != spans_.end() && at->first <= to) {
            from = std::min(from, at->first);
            to = std::max(to, at->second);
            at = spans_.erase(at);
        }
        spans_.emplace(from, to);
    }
    int64_t covered(int32_t toplevel, int64_t start, int64_t end) const {
        const uint64_t from = key(toplevel, start), to = key(toplevel, end);
        auto at = spans_.upper_bound(from);
        if (at != spans_.begin()) --at;
        int64_t letters = 0;
        for (; at != spans_.end() && at->first < to; ++at) {
            const uint64_t low = std::max(from, at->first), high = std::min(to, at->second);
            if (high > low) letters += static_cast<int64_t>(high - low);
        }
        return letters;
    }

private:
    static uint64_t key(int32_t toplevel, int64_t position) {
        return static_cast<uint64_t>(toplevel) << 32 | static_cast<uint64_t>(position);
    }
    std::map<uint64_t, uint64_t> spans_;  // start -> end, disjoint
};

// What a chain spans on either genome.
struct ChainSpan {
    int32_t toplevelA = 0, toplevelB = 0;
    int64_t startA = 0, endA = 0, startB = 0, endB = 0;
    int64_t letters = 0;
    int32_t chain = 0;
    int8_t strand = 0;  // 0: a lone edge of unknown strand
};

// A run of a chain's edges that no gap with another block's letters cuts:
// chained[first .. first + count).
struct Piece {
    int32_t first = 0, count = 0;
};

// Items in the order of chains' members, so that what follows reads them
// one after the other.
std::vector<Item> gathered(const std::vector<Item>& items, const std::vector<int32_t>& members) {
    std::vector<Item> out;
    out.reserve(members.size());
    for (int32_t m : members) out.push_back(items[static_cast<size_t>(m)]);
    return out;
}

// The extent of items on A and, forward, on B.
struct Extent {
    int64_t startA = INT64_MAX, endA = INT64_MIN, startB = INT64_MAX, endB = INT64_MIN;
    void add(const Item& item) {
        const auto [start, end] = forwardB(item.y0, item.y1, groupReverse(item.group));
        startA = std::min<int64_t>(startA, item.x0);
        endA = std::max<int64_t>(endA, item.x1);
        startB = std::min(startB, start);
        endB = std::max(endB, end);
    }
};

class PairBlocks {
public:
    PairBlocks(const ViewGraph& graph, int32_t a, int32_t b, const BlockSettings& settings)
        : graph_(graph), a_(a), b_(b), maxGap_(std::max<int64_t>(settings.maxGap, 0)),
          minLength_(std::max<int64_t>(settings.minLength, 1)),
          // Hits of one alignment may overlap a little where it was cut,
          // and neighbouring alignments where both reach into a repeat.
          tolerance_(std::min(minLength_ / 2, maxGap_)) {}

    std::vector<SyntenyBlock> run() {
        collect();
        sortItems();
        dropSparseSequencePairs();
        if (items_.empty()) return {};
        setAsideHeldEdges();
        {
            std::vector<int64_t> score;
            std::vector<int32_t> pred, members;
            scoreChains(items_, maxGap_, tolerance_, [](const Item&, const Item&) { return true; }, score, pred);
            traceChains(items_, score, pred, edgeCount_, members, chainStarts_);
            chained_ = gathered(items_, members);
        }
        items_ = {};
        markMaterial();
        cutAtForeignLetters();
        chainStarts_ = {};
        placeHeldEdges();
        return joinPieces();
    }

private:
    void collect() {
        const ViewSpecies& from = graph_.species[static_cast<size_t>(a_)];
        const ViewSpecies& to = graph_.species[static_cast<size_t>(b_)];
        const size_t nodes = std::min(from.nodes.size(), from.edgeStart.empty() ? 0 : from.edgeStart.size() - 1);
        const size_t edges = nodes > 0 ? static_cast<size_t>(from.edgeStart[nodes]) : 0;
        // Reserved at once: growing by doubling would touch every page twice.
        size_t count = 0;
        for (size_t e = 0; e < edges; ++e) count += from.edges[e].toSpecies == b_ ? 1 : 0;
        items_.resize(graph_.distinct ? count : 2 * count);
        size_t filled = 0;
        // The nodes at the other ends lie all over B's: each is fetched some edges ahead.
        constexpr size_t kAhead = 16;
        for (size_t i = 0; i < nodes; ++i) {
            const ViewNode& node = from.nodes[i];
            for (int64_t e = from.edgeStart[i]; e < from.edgeStart[i + 1]; ++e) {
                if (static_cast<size_t>(e) + kAhead < edges) {
                    const ViewEdge& later = from.edges[static_cast<size_t>(e) + kAhead];
                    if (later.toSpecies == b_) __builtin_prefetch(&to.nodes[static_cast<size_t>(later.toNode)]);
                }
                const ViewEdge& edge = from.edges[static_cast<size_t>(e)];
                if (edge.toSpecies != b_) continue;
                const ViewNode& other = to.nodes[static_cast<size_t>(edge.toNode)];
                // A hit without regions still marks its place.
                const int32_t lengthA = std::max<int32_t>(edge.fromLength, 1),
                              lengthB = std::max<int32_t>(edge.toLength, 1);
                Item item;
                item.x0 = edge.fromStart;
                item.x1 = edge.fromStart + lengthA;
                item.edge = static_cast<int32_t>(edgeCount_++);
                item.letters = std::min(lengthA, lengthB);
                longest_ = std::max<int64_t>(longest_, lengthA);
                const int strand = node.orientation * other.orientation;
                if (strand >= 0) {
                    item.group = groupOf(node.toplevel, other.toplevel, false);
                    item.y0 = edge.toStart;
                    item.y1 = edge.toStart + lengthB;
                    items_[filled++] = item;
                }
                if (strand <= 0) {
                    item.group = groupOf(node.toplevel, other.toplevel, true);
                    item.y0 = -(edge.toStart + lengthB);
                    item.y1 = -edge.toStart;
                    items_[filled++] = item;
                }
                unknown_ = unknown_ || strand == 0;
            }
        }
        items_.resize(filled);
    }

    // Items come in the order of A's nodes, by sequence: each sequence's are
    // sorted on their own, small sorts that stay in cache.
    void sortItems() {
        for (size_t first = 0; first < items_.size();) {
            size_t last = first + 1;
            while (last < items_.size() && groupA(items_[last].group) == groupA(items_[first].group)) ++last;
            std::sort(items_.begin() + static_cast<ptrdiff_t>(first), items_.begin() + static_cast<ptrdiff_t>(last),
                      [](const Item& l, const Item& r) {
                          return std::tie(l.group, l.x0, l.y0, l.x1, l.edge) < std::tie(r.group, r.x0, r.y0, r.x1, r.edge);
                      });
            first = last;
        }
    }

    // A pair of sequences whose edges hold fewer letters of A than a block
    // has gives no block, and nothing of it breaks another block: it is
    // left out at once (most of them when hits are scattered).
    void dropSparseSequencePairs() {
        size_t kept = 0;
        for (size_t first = 0; first < items_.size();) {
            size_t last = first;
            int64_t letters = 0;
            for (; last < items_.size() && sequencesOf(items_[last].group) == sequencesOf(items_[first].group); ++last) {
                if (!unknown_ || !groupReverse(items_[last].group)) letters += int64_t{items_[last].x1} - items_[last].x0;
            }
            if (letters >= minLength_) {
                if (kept != first)
                    std::copy(items_.begin() + static_cast<ptrdiff_t>(first), items_.begin() + static_cast<ptrdiff_t>(last),
                              items_.begin() + static_cast<ptrdiff_t>(kept));
                kept += last - first;
            }
            first = last;
        }
        items_.resize(kept);
    }

    // An edge whose regions lie within another's on both genomes (a second
    // alignment of the same letters, a repeat's copy inside a longer hit)
    // adds nothing to a chain, and would stand beside it as a block of its
    // own: it goes with the edge that holds it.
    void setAsideHeldEdges() {
        constexpr int kLooked = 16;
        heldBy_.assign(edgeCount_, -1);
        for (size_t i = 0; i < items_.size(); ++i) {
            const Item& item = items_[i];
            if (heldBy_[static_cast<size_t>(item.edge)] >= 0) continue;
            int looked = 0;
            for (size_t j = i; j-- > 0 && looked < kLooked;) {
                const Item& holder = items_[j];
                if (holder.group != item.group || int64_t{item.x0} - holder.x0 > longest_) break;
                if (heldBy_[static_cast<size_t>(holder.edge)] >= 0 || holder.edge == item.edge) continue;
                ++looked;
                if (int64_t{holder.x1} - holder.x0 < int64_t{item.x1} - item.x0) continue;
                if (int64_t{item.x1} <= int64_t{holder.x1} + tolerance_ &&
                    int64_t{item.y0} >= int64_t{holder.y0} - tolerance_ &&
                    int64_t{item.y1} <= int64_t{holder.y1} + tolerance_) {
                    heldBy_[static_cast<size_t>(item.edge)] = holder.edge;
                    held_.push_back(item);
                    break;
                }
            }
        }
        if (!held_.empty())
            std::erase_if(items_, [&](const Item& item) { return heldBy_[static_cast<size_t>(item.edge)] >= 0; });
    }

    // Letters of A in chain c's edges, each once.
    int64_t chainLetters(size_t c) const {
        const size_t first = static_cast<size_t>(chainStarts_[c]);
        return coveredLetters(static_cast<size_t>(chainStarts_[c + 1]) - first, [&](size_t k) {
            const Item& item = chained_[first + k];
            return std::pair<int64_t, int64_t>{item.x0, item.x1};
        });
    }

    // The letters of chains long enough to be blocks, on either genome:
    // what a gap must not hold to be bridged.
    void markMaterial() {
        for (size_t c = 0; c + 1 < chainStarts_.size(); ++c) {
            if (chainLetters(c) < minLength_) continue;
            for (int32_t m = chainStarts_[c]; m < chainStarts_[c + 1]; ++m) {
                const Item& item = chained_[static_cast<size_t>(m)];
                const auto [start, end] = forwardB(item.y0, item.y1, groupReverse(item.group));
                onA_.add(groupA(item.group), item.x0, item.x1);
                onB_.add(groupB(item.group), start, end);
            }
        }
        onA_.build();
        onB_.build();
    }

    // Whether a gap between x1 and x0 on A, and y1 and y0 along B, holds
    // enough letters of other blocks to be a breakpoint.
    bool foreignLetters(uint64_t group, int64_t x1, int64_t x0, int64_t y1, int64_t y0) const {
        const int64_t enough = minLength_ / 2;
        if (x0 - x1 >= enough && onA_.letters(groupA(group), x1, x0) >= enough) return true;
        if (y0 - y1 < enough) return false;
        const auto [start, end] = forwardB(y1, y0, groupReverse(group));
        return onB_.letters(groupB(group), start, end) >= enough;
    }

    void cutAtForeignLetters() {
        for (size_t c = 0; c + 1 < chainStarts_.size(); ++c) {
            const int32_t last = chainStarts_[c + 1];
            int32_t pieceStart = chainStarts_[c];
            int64_t reachX = INT64_MIN, reachY = INT64_MIN;
            for (int32_t m = pieceStart; m < last; ++m) {
                const Item& item = chained_[static_cast<size_t>(m)];
                if (m > pieceStart && foreignLetters(item.group, reachX, item.x0, reachY, item.y0)) {
                    pieces_.push_back({pieceStart, m - pieceStart});
                    pieceStart = m;
                }
                reachX = std::max<int64_t>(reachX, item.x1);
                reachY = std::max<int64_t>(reachY, item.y1);
            }
            pieces_.push_back({pieceStart, last - pieceStart});
        }
    }

    // Each held edge joins the piece of the edge holding it, once pieces
    // are known: held_ by piece, piece p's being held_[heldStart_[p] ..
    // heldStart_[p + 1]).
    void placeHeldEdges() {
        heldStart_.assign(pieces_.size() + 1, 0);
        if (held_.empty()) return;
        std::vector<int32_t> pieceOf(edgeCount_, -1);
        for (size_t p = 0; p < pieces_.size(); ++p) {
            for (int32_t k = 0; k < pieces_[p].count; ++k)
                pieceOf[static_cast<size_t>(chained_[static_cast<size_t>(pieces_[p].first + k)].edge)] =
                    static_cast<int32_t>(p);
        }
        std::vector<int32_t> pieceOfHeld;
        for (const Item& item : held_) {
            int32_t holder = heldBy_[static_cast<size_t>(item.edge)];
            while (heldBy_[static_cast<size_t>(holder)] >= 0) holder = heldBy_[static_cast<size_t>(holder)];
            pieceOfHeld.push_back(pieceOf[static_cast<size_t>(holder)]);
            ++heldStart_[static_cast<size_t>(pieceOfHeld.back()) + 1];
        }
        std::partial_sum(heldStart_.begin(), heldStart_.end(), heldStart_.begin());
        std::vector<Item> byPiece(held_.size());
        std::vector<int32_t> next(heldStart_.begin(), heldStart_.end() - 1);
        for (size_t h = 0; h < held_.size(); ++h)
            byPiece[static_cast<size_t>(next[static_cast<size_t>(pieceOfHeld[h])]++)] = held_[h];
        held_ = std::move(byPiece);
    }

    // Pieces of neighbouring chains that carry on from each other across a
    // gap holding no other block's letters are one block: chaining edge by
    // edge can part them where two paths were equally good (a copy next to
    // its source), and two of them may then have been cut.
    std::vector<SyntenyBlock> joinPieces() {
        std::vector<Item> ends;
        ends.reserve(pieces_.size());
        for (size_t p = 0; p < pieces_.size(); ++p) {
            const Piece& piece = pieces_[p];
            const Item& first = chained_[static_cast<size_t>(piece.first)];
            Item end;
            end.group = first.group;
            end.x0 = first.x0;
            end.x1 = INT32_MIN;
            end.y0 = INT32_MAX;
            end.y1 = INT32_MIN;
            for (int32_t k = 0; k < piece.count; ++k) {
                const Item& item = chained_[static_cast<size_t>(piece.first + k)];
                end.x1 = std::max(end.x1, item.x1);
                end.y0 = std::min(end.y0, item.y0);
                end.y1 = std::max(end.y1, item.y1);
            }
            end.edge = static_cast<int32_t>(p);
            end.letters = static_cast<int32_t>(std::min<int64_t>(
                INT32_MAX, coveredLetters(static_cast<size_t>(piece.count), [&](size_t k) {
                    const Item& item = chained_[static_cast<size_t>(piece.first) + k];
                    return std::pair<int64_t, int64_t>{item.x0, item.x1};
                })));
            ends.push_back(end);
            // A lone edge of unknown strand may join a piece running either way.
            if (unknown_ && piece.count == 1) {
                end.group ^= 1u;
                std::tie(end.y0, end.y1) = std::pair<int32_t, int32_t>{-end.y1, -end.y0};
                ends.push_back(end);
            }
        }
        // Chains, and so pieces, came out by pair of sequences.
        for (size_t first = 0; first < ends.size();) {
            size_t last = first + 1;
            while (last < ends.size() && sequencesOf(ends[last].group) == sequencesOf(ends[first].group)) ++last;
            std::sort(ends.begin() + static_cast<ptrdiff_t>(first), ends.begin() + static_cast<ptrdiff_t>(last),
                      [](const Item& l, const Item& r) {
                          return std::tie(l.group, l.x0, l.y0, l.edge) < std::tie(r.group, r.x0, r.y0, r.edge);
                      });
            first = last;
        }
        std::vector<int32_t> members, starts;
        {
            std::vector<int64_t> score;
            std::vector<int32_t> pred;
            scoreChains(ends, maxGap_, tolerance_,
                        [&](const Item& before, const Item& item) {
                            return !foreignLetters(item.group, before.x1, item.x0, before.y1, item.y0);
                        },
                        score, pred);
            traceChains(ends, score, pred, pieces_.size(), members, starts);
        }
        onA_ = {};
        onB_ = {};

        // The edges of each chain one after the other, then those it holds;
        // of chains with a quarter of a block's letters or more, which alone
        // may be or hold a block (the rest are scattered hits).
        std::vector<Item> edges, held;
        std::vector<size_t> edgeStart{0}, heldStart{0};
        for (size_t c = 0; c + 1 < starts.size(); ++c) {
            int64_t letters = 0;
            for (int32_t m = starts[c]; m < starts[c + 1]; ++m)
                letters += ends[static_cast<size_t>(members[static_cast<size_t>(m)])].letters;
            if (4 * letters < minLength_) continue;
            for (int32_t m = starts[c]; m < starts[c + 1]; ++m) {
                const size_t p = static_cast<size_t>(ends[static_cast<size_t>(members[static_cast<size_t>(m)])].edge);
                const Piece& piece = pieces_[p];
                edges.insert(edges.end(), chained_.begin() + piece.first, chained_.begin() + piece.first + piece.count);
                held.insert(held.end(), held_.begin() + heldStart_[p], held_.begin() + heldStart_[p + 1]);
            }
            edgeStart.push_back(edges.size());
            heldStart.push_back(held.size());
        }
        const size_t chains = edgeStart.size() - 1;
        chained_ = {};
        held_ = {};

        // What each chain spans, and the letters it may bring to a block.
        std::vector<ChainSpan> spans(chains);
        std::vector<int64_t> most(chains, 0);
        for (size_t c = 0; c < chains; ++c) {
            ChainSpan& span = spans[c];
            const Item& first = edges[edgeStart[c]];
            span.chain = static_cast<int32_t>(c);
            span.toplevelA = groupA(first.group);
            span.toplevelB = groupB(first.group);
            span.strand = static_cast<int8_t>(unknown_ && edgeStart[c + 1] - edgeStart[c] == 1 ? 0
                                              : groupReverse(first.group)                     ? -1
                                                                                              : 1);
            Extent extent;
            for (size_t k = edgeStart[c]; k < edgeStart[c + 1]; ++k) {
                extent.add(edges[k]);
                most[c] += int64_t{edges[k].x1} - edges[k].x0;
            }
            for (size_t k = heldStart[c]; k < heldStart[c + 1]; ++k) most[c] += int64_t{held[k].x1} - held[k].x0;
            span.startA = extent.startA;
            span.endA = extent.endA;
            span.startB = extent.startB;
            span.endB = extent.endB;
            span.letters = coveredLetters(edgeStart[c + 1] - edgeStart[c], [&](size_t k) {
                const Item& item = edges[edgeStart[c] + k];
                return std::pair<int64_t, int64_t>{item.x0, item.x1};
            });
        }
        const std::vector<int32_t> holder = holdersOf(std::move(spans), edges, edgeStart);

        // Each chain with the chains it holds, the holder first: its strand
        // is the block's. Only those that may reach the least length are
        // made into blocks.
        std::vector<int64_t> reach(chains, 0);
        std::vector<int32_t> groupStart(chains + 1, 0);
        for (size_t c = 0; c < chains; ++c) {
            reach[static_cast<size_t>(holder[c])] += most[c];
            ++groupStart[static_cast<size_t>(holder[c]) + 1];
        }
        std::partial_sum(groupStart.begin(), groupStart.end(), groupStart.begin());
        std::vector<int32_t> grouped(chains), next(groupStart.begin(), groupStart.end() - 1);
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t c = 0; c < chains; ++c) {
                if ((holder[c] == static_cast<int32_t>(c)) == (pass == 0))
                    grouped[static_cast<size_t>(next[static_cast<size_t>(holder[c])]++)] = static_cast<int32_t>(c);
            }
        }
        std::vector<SyntenyBlock> blocks;
        std::vector<std::pair<int64_t, int64_t>> ranges;
        for (size_t c = 0; c < chains; ++c) {
            if (holder[c] != static_cast<int32_t>(c) || reach[c] < minLength_) continue;
            SyntenyBlock block;
            block.speciesA = a_;
            block.speciesB = b_;
            Extent extent;
            ranges.clear();
            auto add = [&](const Item& item) {
                extent.add(item);
                ranges.emplace_back(item.x0, item.x1);
                ++block.edges;
            };
            for (int32_t g = groupStart[c]; g < groupStart[c + 1]; ++g) {
                const auto member = static_cast<size_t>(grouped[static_cast<size_t>(g)]);
                for (size_t k = edgeStart[member]; k < edgeStart[member + 1]; ++k) add(edges[k]);
                for (size_t k = heldStart[member]; k < heldStart[member + 1]; ++k) add(held[k]);
            }
            std::sort(ranges.begin(), ranges.end());
            block.letters = coveredLetters(ranges.size(), [&](size_t k) { return ranges[k]; });
            if (block.letters < minLength_) continue;
            const uint64_t group = edges[edgeStart[c]].group;
            block.toplevelA = groupA(group);
            block.toplevelB = groupB(group);
            block.startA = extent.startA;
            block.endA = extent.endA;
            block.startB = extent.startB;
            block.endB = extent.endB;
            block.strand = static_cast<int8_t>(unknown_ && block.edges == 1 ? 0 : groupReverse(group) ? -1 : 1);
            blocks.push_back(block);
        }
        dropRepeatCopies(blocks);
        std::sort(blocks.begin(), blocks.end(), [](const SyntenyBlock& l, const SyntenyBlock& r) {
            return std::tie(l.toplevelA, l.startA, l.endA, l.toplevelB, l.startB, l.endB) <
                   std::tie(r.toplevelA, r.startA, r.endA, r.toplevelB, r.startB, r.endB);
        });
        return blocks;
    }

    // The chain that holds each chain (itself when none does): a larger one
    // of the same sequences and strand whose edges along the smaller one's
    // A side reach at least half of it on B, the smaller one lying at least
    // half within the larger on A. The edges of a tandem repeat, aligned at
    // a few offsets, overlap the block around them by more than chaining
    // lets an edge step back, and would stand as a block of their own.
    std::vector<int32_t> holdersOf(std::vector<ChainSpan> spans, const std::vector<Item>& edges,
                                   const std::vector<size_t>& edgeStart) const {
        constexpr ptrdiff_t kNeighbours = 16;
        std::vector<int32_t> holder(spans.size());
        std::iota(holder.begin(), holder.end(), 0);
        // Spans came out by pair of sequences: each pair's are sorted on their own.
        for (size_t first = 0; first < spans.size();) {
            size_t last = first + 1;
            while (last < spans.size() && spans[last].toplevelA == spans[first].toplevelA &&
                   spans[last].toplevelB == spans[first].toplevelB)
                ++last;
            std::sort(spans.begin() + static_cast<ptrdiff_t>(first), spans.begin() + static_cast<ptrdiff_t>(last),
                      [](const ChainSpan& l, const ChainSpan& r) {
                          return std::tie(l.startA, l.chain) < std::tie(r.startA, r.chain);
                      });
            first = last;
        }
        auto larger = [](const ChainSpan& l, const ChainSpan& r) {
            return std::pair(l.letters, -l.chain) > std::pair(r.letters, -r.chain);
        };
        auto overlap = [](int64_t start, int64_t end, int64_t otherStart, int64_t otherEnd) {
            return std::max<int64_t>(0, std::min(end, otherEnd) - std::max(start, otherStart));
        };
        const auto count = static_cast<ptrdiff_t>(spans.size());
        for (ptrdiff_t p = 0; p < count; ++p) {
            const ChainSpan& small = spans[static_cast<size_t>(p)];
            const ChainSpan* best = &small;
            for (ptrdiff_t q = std::max<ptrdiff_t>(0, p - kNeighbours); q < std::min(count, p + kNeighbours + 1); ++q) {
                const ChainSpan& big = spans[static_cast<size_t>(q)];
                // A holder too short to be half a block makes none with what it holds.
                if (!larger(big, *best) || 2 * big.letters < minLength_ || big.toplevelA != small.toplevelA ||
                    big.toplevelB != small.toplevelB || (big.strand != small.strand && small.strand != 0))
                    continue;
                if (2 * overlap(small.startA, small.endA, big.startA, big.endA) < small.endA - small.startA ||
                    2 * overlap(small.startB, small.endB, big.startB, big.endB) < small.endB - small.startB)
                    continue;
                // Where the larger chain's edges beside the smaller one lie on B.
                const auto first = edges.begin() + static_cast<ptrdiff_t>(edgeStart[static_cast<size_t>(big.chain)]);
                const auto last = edges.begin() + static_cast<ptrdiff_t>(edgeStart[static_cast<size_t>(big.chain) + 1]);
                Extent beside;
                for (auto at = std::lower_bound(first, last, small.startA - longest_,
                                                [](const Item& item, int64_t x) { return item.x0 < x; });
                     at != last && at->x0 < small.endA; ++at) {
                    if (at->x1 > small.startA) beside.add(*at);
                }
                if (beside.startB < beside.endB &&
                    2 * overlap(small.startB, small.endB, beside.startB, beside.endB) >= small.endB - small.startB)
                    best = &big;
            }
            holder[static_cast<size_t>(small.chain)] = best->chain;
        }
        // Held by a chain that is held in turn: by the last holder.
        for (size_t c = 0; c < holder.size(); ++c) {
            int32_t at = holder[c];
            while (holder[static_cast<size_t>(at)] != at) at = holder[static_cast<size_t>(at)];
            holder[c] = at;
        }
        return holder;
    }

    // A block both of whose sides lie within larger blocks pairs two places
    // that each have their own partner: copies of a repeat, aligned across
    // as well as with each other. A rearranged or copied stretch has no
    // other partner on at least one genome.
    static void dropRepeatCopies(std::vector<SyntenyBlock>& blocks) {
        std::sort(blocks.begin(), blocks.end(), [](const SyntenyBlock& l, const SyntenyBlock& r) {
            return std::tie(r.letters, l.toplevelA, l.startA) < std::tie(l.letters, r.toplevelA, r.startA);
        });
        SpanUnion onA, onB;
        std::erase_if(blocks, [&](const SyntenyBlock& block) {
            const int64_t lengthA = block.endA - block.startA, lengthB = block.endB - block.startB;
            if (onA.covered(block.toplevelA, block.startA, block.endA) * 10 >= lengthA * 9 &&
                onB.covered(block.toplevelB, block.startB, block.endB) * 10 >= lengthB * 9)
                return true;
            onA.add(block.toplevelA, block.startA, block.endA);
            onB.add(block.toplevelB, block.startB, block.endB);
            return false;
        });
    }

    const ViewGraph& graph_;
    int32_t a_, b_;
    int64_t maxGap_, minLength_, tolerance_;
    std::vector<Item> items_;  // the pair's edges as items, sorted
    size_t edgeCount_ = 0;
    int64_t longest_ = 1;
    bool unknown_ = false;  // edges whose strand the run did not keep
    // Chains of the first chaining, their items one chain after the other:
    // chain c's are chained_[chainStarts_[c] .. chainStarts_[c + 1]).
    std::vector<Item> chained_;
    std::vector<int32_t> chainStarts_;
    Coverage onA_, onB_;
    std::vector<Piece> pieces_;
    // Edges held within another's regions: the holder's edge by edge (-1
    // for none), and the held ones by piece.
    std::vector<int32_t> heldBy_;
    std::vector<Item> held_;
    std::vector<int32_t> heldStart_;
};

}  // namespace

std::vector<SyntenyBlock> findBlocks(const ViewGraph& graph, int32_t a, int32_t b, const BlockSettings& settings) {
    return PairBlocks(graph, a, b, settings).run();
}

std::vector<SyntenyBlock> findAllBlocks(const ViewGraph& graph, const std::vector<std::pair<int32_t, int32_t>>& pairs,
                                        const BlockSettings& settings, unsigned threads) {
    std::vector<std::vector<SyntenyBlock>> found(pairs.size());
    runTasks(pairs.size(), taskThreads(pairs.size(), threads),
             [&](size_t p) { found[p] = findBlocks(graph, pairs[p].first, pairs[p].second, settings); });
    std::vector<SyntenyBlock> blocks;
    for (auto& some : found) blocks.insert(blocks.end(), some.begin(), some.end());
    std::stable_sort(blocks.begin(), blocks.end(), [](const SyntenyBlock& l, const SyntenyBlock& r) {
        return std::tie(l.speciesA, l.toplevelA, l.startA, l.endA) <
               std::tie(r.speciesA, r.toplevelA, r.startA, r.endA);
    });
    return blocks;
}

namespace {

// Lines gathered and written in large pieces.
class Lines {
public:
    explicit Lines(std::ostream& out) : out_(out) {}
    ~Lines() { flush(); }
    Lines& text(std::string_view value) {
        buffer_.append(value);
        return *this;
    }
    Lines& number(int64_t value) {
        char digits[24];
        buffer_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        return *this;
    }
    Lines& tab() {
        buffer_.push_back('\t');
        return *this;
    }
    void endLine() {
        buffer_.push_back('\n');
        if (buffer_.size() >= (size_t{1} << 16)) flush();
    }
    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

private:
    std::ostream& out_;
    std::string buffer_;
};

const char* strandMark(int strand) {
    return strand > 0 ? "+" : strand < 0 ? "-" : ".";
}

const std::string& sequenceName(const ViewGraph& graph, int32_t species, int32_t toplevel) {
    return graph.species[static_cast<size_t>(species)].toplevels[static_cast<size_t>(toplevel)].shownName();
}

}  // namespace

void writeBlocks(const ViewGraph& graph, const std::vector<SyntenyBlock>& blocks, std::ostream& out) {
    Lines lines(out);
    lines.text("#species_a\tsequence_a\tstart_a\tend_a\tspecies_b\tsequence_b\tstart_b\tend_b\tstrand\tedges\tletters");
    lines.endLine();
    for (const SyntenyBlock& block : blocks) {
        lines.text(graph.species[static_cast<size_t>(block.speciesA)].organismId).tab();
        lines.text(sequenceName(graph, block.speciesA, block.toplevelA)).tab();
        lines.number(block.startA).tab().number(block.endA).tab();
        lines.text(graph.species[static_cast<size_t>(block.speciesB)].organismId).tab();
        lines.text(sequenceName(graph, block.speciesB, block.toplevelB)).tab();
        lines.number(block.startB).tab().number(block.endB).tab();
        lines.text(strandMark(block.strand)).tab().number(block.edges).tab().number(block.letters);
        lines.endLine();
    }
}

void writeBlockBed(const ViewGraph& graph, const std::vector<SyntenyBlock>& blocks, int32_t species,
                   std::ostream& out) {
    struct Side {
        int32_t toplevel;
        int64_t start, end;
        size_t block;
        bool first;
    };
    std::vector<Side> sides;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const SyntenyBlock& block = blocks[k];
        if (block.speciesA == species) sides.push_back({block.toplevelA, block.startA, block.endA, k, true});
        if (block.speciesB == species) sides.push_back({block.toplevelB, block.startB, block.endB, k, false});
    }
    std::sort(sides.begin(), sides.end(), [](const Side& l, const Side& r) {
        return std::tie(l.toplevel, l.start, l.end, l.block) < std::tie(r.toplevel, r.start, r.end, r.block);
    });
    Lines lines(out);
    for (const Side& side : sides) {
        const SyntenyBlock& block = blocks[side.block];
        const int32_t other = side.first ? block.speciesB : block.speciesA;
        const int32_t otherToplevel = side.first ? block.toplevelB : block.toplevelA;
        lines.text(sequenceName(graph, species, side.toplevel)).tab().number(side.start).tab().number(side.end).tab();
        lines.text(graph.species[static_cast<size_t>(other)].organismId).text(":");
        lines.text(sequenceName(graph, other, otherToplevel)).text(":");
        lines.number((side.first ? block.startB : block.startA) + 1).text("-");
        lines.number(side.first ? block.endB : block.endA).tab().text("0").tab().text(strandMark(block.strand));
        lines.endLine();
    }
}

namespace {

struct Range {
    int32_t toplevel;
    int64_t start, end;
    bool operator<(const Range& other) const {
        return std::tie(toplevel, start, end) < std::tie(other.toplevel, other.start, other.end);
    }
};

// Sorted ranges merged where they overlap or touch.
std::vector<Range> merged(std::vector<Range> ranges) {
    std::sort(ranges.begin(), ranges.end());
    std::vector<Range> out;
    for (const Range& range : ranges) {
        if (!out.empty() && out.back().toplevel == range.toplevel && range.start <= out.back().end) {
            out.back().end = std::max(out.back().end, range.end);
        } else {
            out.push_back(range);
        }
    }
    return out;
}

std::vector<Range> intersected(const std::vector<Range>& left, const std::vector<Range>& right) {
    std::vector<Range> out;
    size_t l = 0, r = 0;
    while (l < left.size() && r < right.size()) {
        const Range& x = left[l];
        const Range& y = right[r];
        if (x.toplevel != y.toplevel) {
            (x.toplevel < y.toplevel ? l : r)++;
            continue;
        }
        const int64_t start = std::max(x.start, y.start), end = std::min(x.end, y.end);
        if (start < end) out.push_back({x.toplevel, start, end});
        (x.end < y.end ? l : r)++;
    }
    return out;
}

int64_t lettersOf(const std::vector<Range>& ranges) {
    int64_t letters = 0;
    for (const Range& range : ranges) letters += range.end - range.start;
    return letters;
}

// Joins between blocks next to each other along one genome (side 0: A, 1:
// B) that the other genome does not have: there the next block does not
// carry on from the last on the same sequence and strand. Blocks that carry
// on across a gap were parted by what lies in it, so that is a breakpoint
// too.
int64_t breakpointsAlong(std::vector<SyntenyBlock> blocks, int side, int64_t tolerance) {
    auto near = [&](int64_t from, int64_t to) { return to - from >= -tolerance && to - from <= tolerance; };
    if (side == 1) {
        for (SyntenyBlock& block : blocks) {
            std::swap(block.toplevelA, block.toplevelB);
            std::swap(block.startA, block.startB);
            std::swap(block.endA, block.endB);
        }
    }
    std::sort(blocks.begin(), blocks.end(), [](const SyntenyBlock& l, const SyntenyBlock& r) {
        return std::tie(l.toplevelA, l.startA, l.endA) < std::tie(r.toplevelA, r.startA, r.endA);
    });
    int64_t count = 0;
    for (size_t k = 1; k < blocks.size(); ++k) {
        const SyntenyBlock& last = blocks[k - 1];
        const SyntenyBlock& next = blocks[k];
        if (last.toplevelA != next.toplevelA) continue;
        const bool carriesOn = last.toplevelB == next.toplevelB && last.strand == next.strand &&
                               (next.strand >= 0 ? near(last.endB, next.startB) : near(next.endB, last.startB));
        count += carriesOn ? 0 : 1;
    }
    return count;
}

}  // namespace

Conservation conservation(const ViewGraph& graph, const std::vector<SyntenyBlock>& blocks,
                          const std::vector<std::pair<int32_t, int32_t>>& pairs, const BlockSettings& settings) {
    const size_t count = graph.species.size();
    Conservation summary;
    summary.inPair.assign(count, std::vector<int64_t>(count, 0));
    for (const ViewSpecies& species : graph.species) {
        int64_t length = 0;
        for (const ViewToplevel& toplevel : species.toplevels) length += toplevel.length;
        summary.length.push_back(length);
    }
    // covered[s][t]: the letters of s in blocks with t, merged.
    std::vector<std::vector<std::vector<Range>>> covered(count, std::vector<std::vector<Range>>(count));
    std::vector<std::vector<char>> compared(count, std::vector<char>(count, 0));
    for (const auto& [a, b] : pairs) {
        compared[static_cast<size_t>(a)][static_cast<size_t>(b)] = 1;
        compared[static_cast<size_t>(b)][static_cast<size_t>(a)] = 1;
    }
    for (const SyntenyBlock& block : blocks) {
        covered[static_cast<size_t>(block.speciesA)][static_cast<size_t>(block.speciesB)].push_back(
            {block.toplevelA, block.startA, block.endA});
        covered[static_cast<size_t>(block.speciesB)][static_cast<size_t>(block.speciesA)].push_back(
            {block.toplevelB, block.startB, block.endB});
    }
    for (size_t s = 0; s < count; ++s) {
        std::vector<Range> core;
        bool first = true;
        for (size_t t = 0; t < count; ++t) {
            covered[s][t] = merged(std::move(covered[s][t]));
            summary.inPair[s][t] = lettersOf(covered[s][t]);
            if (!compared[s][t] || t == s) continue;
            core = first ? covered[s][t] : intersected(core, covered[s][t]);
            first = false;
        }
        summary.core.push_back(first ? 0 : lettersOf(core));
    }
    const int64_t tolerance = std::min(std::max<int64_t>(settings.minLength, 1) / 2, settings.maxGap);
    for (const auto& [a, b] : pairs) {
        std::vector<SyntenyBlock> ofPair;
        for (const SyntenyBlock& block : blocks) {
            if (block.speciesA == a && block.speciesB == b) ofPair.push_back(block);
        }
        Conservation::Pair pair;
        pair.a = a;
        pair.b = b;
        pair.blocks = static_cast<int64_t>(ofPair.size());
        pair.breakpointsA = breakpointsAlong(ofPair, 0, tolerance);
        pair.breakpointsB = breakpointsAlong(ofPair, 1, tolerance);
        summary.pairs.push_back(pair);
    }
    return summary;
}

namespace {

std::string share(int64_t letters, int64_t length) {
    if (length <= 0) return "-";
    char text[16];
    const double value = std::round(static_cast<double>(letters) / static_cast<double>(length) * 1000) / 10;
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, end) + " %";
}

void printTable(const std::vector<std::vector<std::string>>& rows, size_t leftColumns, std::ostream& out) {
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    for (const auto& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            const std::string pad(widths[c] - row[c].size(), ' ');
            if (c > 0) line += "  ";
            line += c < leftColumns ? row[c] + pad : pad + row[c];
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << "  " << line << '\n';
    }
}

}  // namespace

void writeConservation(const ViewGraph& graph, const Conservation& summary, const BlockSettings& settings,
                       std::ostream& out) {
    const size_t count = graph.species.size();
    std::vector<char> inPairs(count, 0);
    for (const Conservation::Pair& pair : summary.pairs) {
        inPairs[static_cast<size_t>(pair.a)] = inPairs[static_cast<size_t>(pair.b)] = 1;
    }
    out << "Synteny blocks of " << summary.pairs.size() << (summary.pairs.size() == 1 ? " species pair" : " species pairs")
        << ": blocks of at least " << groupedNumber(settings.minLength) << " aligned letters, gaps up to "
        << groupedNumber(settings.maxGap) << " letters bridged\n\n";
    out << "Letters of each species in blocks with each other species, and with all of them at once (core)\n";
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"species", "length"});
    for (size_t t = 0; t < count; ++t) {
        if (inPairs[t]) rows[0].push_back("with " + graph.species[t].organismId);
    }
    rows[0].push_back("core");
    for (size_t s = 0; s < count; ++s) {
        if (!inPairs[s]) continue;
        rows.push_back({graph.species[s].organismId, groupedNumber(summary.length[s])});
        for (size_t t = 0; t < count; ++t) {
            if (!inPairs[t]) continue;
            rows.back().push_back(t == s ? "-" : share(summary.inPair[s][t], summary.length[s]));
        }
        rows.back().push_back(share(summary.core[s], summary.length[s]));
    }
    printTable(rows, 1, out);
    out << "\nBlocks and breakpoints per pair (breakpoints along a genome: joins between neighbouring blocks\n"
           "that the other genome does not have)\n";
    rows.assign(1, {"species a", "species b", "blocks", "breakpoints on a", "on b"});
    for (const Conservation::Pair& pair : summary.pairs) {
        rows.push_back({graph.species[static_cast<size_t>(pair.a)].organismId,
                        graph.species[static_cast<size_t>(pair.b)].organismId, groupedNumber(pair.blocks),
                        groupedNumber(pair.breakpointsA), groupedNumber(pair.breakpointsB)});
    }
    printTable(rows, 2, out);
}

}  // namespace trelvik::view
