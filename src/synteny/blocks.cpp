#include "synteny/blocks.h"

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
#include "synteny/block_chains.h"
#include "synteny/range_letters.h"

namespace trelvik::view {

namespace {

using namespace chaining;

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

    // The edges left out as off their sequences, once run.
    int64_t leftOut() const { return leftOut_; }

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
                if (!edgeOnSequences(from, node, edge, to, other)) {
                    ++leftOut_;
                    continue;
                }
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
    int64_t leftOut_ = 0;  // edges off their sequences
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

bool edgeOnSequences(const ViewSpecies& from, const ViewNode& node, const ViewEdge& edge, const ViewSpecies& to,
                     const ViewNode& other) {
    // A hit without regions still marks its place, a letter wide.
    const int64_t lengthA = std::max<int64_t>(edge.fromLength, 1), lengthB = std::max<int64_t>(edge.toLength, 1);
    return from.toplevels[static_cast<size_t>(node.toplevel)].holds(edge.fromStart, edge.fromStart + lengthA) &&
           to.toplevels[static_cast<size_t>(other.toplevel)].holds(edge.toStart, edge.toStart + lengthB);
}

std::vector<SyntenyBlock> findBlocks(const ViewGraph& graph, int32_t a, int32_t b, const BlockSettings& settings,
                                     int64_t* leftOut) {
    PairBlocks blocks(graph, a, b, settings);
    std::vector<SyntenyBlock> found = blocks.run();
    if (leftOut != nullptr) *leftOut = blocks.leftOut();
    return found;
}

std::vector<SyntenyBlock> findAllBlocks(const ViewGraph& graph, const std::vector<std::pair<int32_t, int32_t>>& pairs,
                                        const BlockSettings& settings, unsigned threads, int64_t* leftOut) {
    std::vector<std::vector<SyntenyBlock>> found(pairs.size());
    std::vector<int64_t> left(pairs.size(), 0);
    runTasks(pairs.size(), taskThreads(pairs.size(), threads), [&](size_t p) {
        found[p] = findBlocks(graph, pairs[p].first, pairs[p].second, settings, &left[p]);
    });
    if (leftOut != nullptr) *leftOut = std::accumulate(left.begin(), left.end(), int64_t{0});
    std::vector<SyntenyBlock> blocks;
    for (auto& some : found) blocks.insert(blocks.end(), some.begin(), some.end());
    std::stable_sort(blocks.begin(), blocks.end(), [](const SyntenyBlock& l, const SyntenyBlock& r) {
        return std::tie(l.speciesA, l.toplevelA, l.startA, l.endA) <
               std::tie(r.speciesA, r.toplevelA, r.startA, r.endA);
    });
    return blocks;
}
}  // namespace trelvik::view
