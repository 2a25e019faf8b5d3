#include "synteny/multi_blocks.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <utility>

#include "parallel/ordered_tasks.h"
#include "synteny/range_letters.h"

namespace trelvik::view {

namespace {

// A matched place of a pairwise block: x on the reference, y on the other
// genome, forward strands.
struct Point {
    int64_t x = 0, y = 0;
};

// An edge of the reference to another genome, forward strands on both.
struct PairEdge {
    int32_t toplevelA = 0, toplevelB = 0;
    int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int8_t strand = 0;  // 0: the run did not keep strands apart
    int64_t letters() const { return std::min(x1 - x0, y1 - y0); }
};

// A pairwise block and the position mapping its edges give: a polyline
// through the ends of its collinear edges, x rising, y rising with the
// strand (falling for opposite strands).
struct PairBlock {
    int32_t species = 0;  // the other genome
    SyntenyBlock block;
    int sign = 1;
    std::vector<Point> points;
};

// The value at u on a polyline whose keys run one way and values with
// `sign`; beyond its ends, a slope of `sign`.
int64_t interpolate(const std::vector<Point>& points, bool byY, int sign, int64_t u) {
    auto key = [&](const Point& p) { return byY ? p.y : p.x; };
    auto value = [&](const Point& p) { return byY ? p.x : p.y; };
    const int direction = byY ? sign : 1;
    const auto past = std::partition_point(points.begin(), points.end(),
                                           [&](const Point& p) { return direction * key(p) <= direction * u; });
    if (past == points.begin()) return value(points.front()) + sign * (u - key(points.front()));
    if (past == points.end()) return value(points.back()) + sign * (u - key(points.back()));
    const Point& left = *(past - 1);
    const Point& right = *past;
    return value(left) + (value(right) - value(left)) * (u - key(left)) / (key(right) - key(left));
}

int64_t toOther(const PairBlock& pair, int64_t x) {
    return std::clamp(interpolate(pair.points, false, pair.sign, x), pair.block.startB, pair.block.endB);
}

int64_t toReference(const PairBlock& pair, int64_t y) {
    return std::clamp(interpolate(pair.points, true, pair.sign, y), pair.block.startA, pair.block.endA);
}

// The polyline of a block: of the edges inside its two ranges on its
// strand, the collinear run with the most letters (weighted longest rising
// sequence), so that repeats aligned across the block do not bend it.
std::vector<Point> chainPoints(const SyntenyBlock& block, int sign, const std::vector<PairEdge>& edges) {
    const auto first = std::lower_bound(edges.begin(), edges.end(), std::pair(block.toplevelA, block.startA),
                                        [](const PairEdge& e, const std::pair<int32_t, int64_t>& at) {
                                            return std::pair(e.toplevelA, e.x0) < at;
                                        });
    std::vector<PairEdge> inside;
    for (auto at = first; at != edges.end() && at->toplevelA == block.toplevelA && at->x0 < block.endA; ++at) {
        if (at->x1 <= block.endA && at->toplevelB == block.toplevelB && at->y0 >= block.startB &&
            at->y1 <= block.endB && (at->strand == 0 || at->strand == sign))
            inside.push_back(*at);
    }
    // Along the strand's direction on B; edges of one start on A never chain.
    auto rank = [&](const PairEdge& e) { return sign > 0 ? e.y0 : -e.y1; };
    std::vector<int64_t> ranks;
    for (const PairEdge& e : inside) ranks.push_back(rank(e));
    std::sort(ranks.begin(), ranks.end());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    // Fenwick tree of the best score (and its edge) over ranks below.
    std::vector<std::pair<int64_t, int32_t>> tree(ranks.size() + 1, {0, -1});
    std::vector<int64_t> score(inside.size());
    std::vector<int32_t> pred(inside.size(), -1);
    for (size_t i = 0; i < inside.size();) {
        size_t last = i;
        while (last < inside.size() && inside[last].x0 == inside[i].x0) ++last;
        for (size_t k = i; k < last; ++k) {
            const auto r = static_cast<size_t>(std::lower_bound(ranks.begin(), ranks.end(), rank(inside[k])) - ranks.begin());
            std::pair<int64_t, int32_t> best{0, -1};
            for (size_t at = r; at > 0; at -= at & (~at + 1)) best = std::max(best, tree[at]);
            score[k] = best.first + inside[k].letters();
            pred[k] = best.second;
        }
        for (size_t k = i; k < last; ++k) {
            const auto r = static_cast<size_t>(std::lower_bound(ranks.begin(), ranks.end(), rank(inside[k])) - ranks.begin());
            for (size_t at = r + 1; at < tree.size(); at += at & (~at + 1))
                tree[at] = std::max(tree[at], std::pair(score[k], static_cast<int32_t>(k)));
        }
        i = last;
    }
    std::vector<int32_t> chain;
    if (!inside.empty()) {
        auto end = static_cast<int32_t>(std::max_element(score.begin(), score.end()) - score.begin());
        for (int32_t at = end; at >= 0; at = pred[static_cast<size_t>(at)]) chain.push_back(at);
        std::reverse(chain.begin(), chain.end());
    }
    std::vector<Point> points;
    auto add = [&](int64_t x, int64_t y) {
        if (points.empty() || (x > points.back().x && sign * (y - points.back().y) > 0)) points.push_back({x, y});
    };
    for (int32_t k : chain) {
        const PairEdge& e = inside[static_cast<size_t>(k)];
        add(e.x0, sign > 0 ? e.y0 : e.y1);
        add(e.x1, sign > 0 ? e.y1 : e.y0);
    }
    if (points.empty()) {
        add(block.startA, sign > 0 ? block.startB : block.endB);
        add(block.endA, sign > 0 ? block.endB : block.startB);
    }
    return points;
}

// A place of a stretch of the reference in one genome; `source` is the
// pairwise block it was mapped through (-1 on the reference itself).
struct Place {
    int32_t species = 0, toplevel = 0;
    int64_t start = 0, end = 0;
    int8_t strand = 1;
    int32_t source = -1;
};

// A stretch of the reference with its places in every genome holding it,
// the reference's own first.
struct Run {
    std::vector<Place> places;
    // Begins where a copy's source ends: never joined to the run before.
    bool parted = false;
    const Place& reference() const { return places.front(); }
};

class Finder {
public:
    Finder(const ViewGraph& graph, const MultiBlockSettings& settings, unsigned threads)
        : graph_(graph), settings_(settings.blocks), threads_(threads),
          minLength_(std::max<int64_t>(settings.blocks.minLength, 1)),
          tolerance_(std::min(minLength_ / 2, std::max<int64_t>(settings.blocks.maxGap, 0))) {
        const auto count = static_cast<int32_t>(graph.species.size());
        minGenomes_ = settings.minGenomes <= 0 ? count : std::clamp(settings.minGenomes, 2, std::max(count, 2));
        taken_.resize(graph.species.size());
    }

    MultiBlocks run() {
        MultiBlocks out;
        out.minGenomes = minGenomes_;
        const auto count = static_cast<int32_t>(graph_.species.size());
        // A block missing from the first genome is looked for along the next
        // one that may hold it, among the genomes after it, and so on.
        for (int32_t reference = 0; reference + minGenomes_ <= count; ++reference) {
            std::vector<std::vector<Place>> blocks = pass(reference);
            for (std::vector<Place>& block : blocks) {
                for (const Place& place : block)
                    taken_[static_cast<size_t>(place.species)].push_back({place.toplevel, place.start, place.end});
                ++out.blockCount;
                for (Place& place : block) {
                    out.occurrences.push_back({out.blockCount, place.species, place.toplevel, place.start, place.end,
                                               place.strand, 1});
                }
            }
            for (auto& ranges : taken_) ranges = merged(std::move(ranges));
        }
        splitOverlaps(out.occurrences);
        // Copies numbered along each genome.
        std::sort(out.occurrences.begin(), out.occurrences.end(), [](const BlockOccurrence& l, const BlockOccurrence& r) {
            return std::tie(l.block, l.species, l.toplevel, l.start, l.end) <
                   std::tie(r.block, r.species, r.toplevel, r.start, r.end);
        });
        for (size_t k = 1; k < out.occurrences.size(); ++k) {
            const BlockOccurrence& before = out.occurrences[k - 1];
            BlockOccurrence& occurrence = out.occurrences[k];
            if (before.block == occurrence.block && before.species == occurrence.species)
                occurrence.copy = before.copy + 1;
        }
        return out;
    }

private:
    // Neighbouring occurrences in a genome, mapped through pairwise blocks
    // whose edges overlap where an alignment was cut, may share a few
    // letters: parted in the middle, so that each letter is in one block.
    void splitOverlaps(std::vector<BlockOccurrence>& occurrences) const {
        std::sort(occurrences.begin(), occurrences.end(), [](const BlockOccurrence& l, const BlockOccurrence& r) {
            return std::tie(l.species, l.toplevel, l.start, l.end) < std::tie(r.species, r.toplevel, r.start, r.end);
        });
        for (size_t k = 1; k < occurrences.size(); ++k) {
            BlockOccurrence& before = occurrences[k - 1];
            BlockOccurrence& after = occurrences[k];
            if (before.species != after.species || before.toplevel != after.toplevel) continue;
            const int64_t shared = before.end - after.start;
            if (shared <= 0 || shared > tolerance_ || after.end <= before.end) continue;
            const int64_t middle = after.start + shared / 2;
            if (middle <= before.start || middle >= after.end) continue;
            before.end = middle;
            after.start = middle;
        }
    }

    // The blocks found along one reference genome with the genomes after
    // it, in the reference's order; each block's places, the reference's
    // first copy first.
    std::vector<std::vector<Place>> pass(int32_t reference) {
        const auto count = static_cast<int32_t>(graph_.species.size());
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (int32_t other = reference + 1; other < count; ++other) pairs.emplace_back(reference, other);
        std::vector<SyntenyBlock> found = findAllBlocks(graph_, pairs, settings_, threads_);
        const std::vector<std::vector<PairEdge>> edges = pairEdges(reference);
        blocks_.clear();
        blocks_.reserve(found.size());
        for (const SyntenyBlock& block : found) {
            PairBlock pair;
            pair.species = block.speciesB;
            pair.block = block;
            pair.sign = block.strand < 0 ? -1 : 1;
            blocks_.push_back(std::move(pair));
        }
        runTasks(blocks_.size(), taskThreads(blocks_.size() / 64 + 1, threads_), [&](size_t k) {
            PairBlock& pair = blocks_[k];
            pair.points = chainPoints(pair.block, pair.sign, edges[static_cast<size_t>(pair.species)]);
        });
        std::vector<Run> runs = referenceRuns(reference);
        runs = mergedRuns(std::move(runs), tolerance_, tolerance_);
        std::erase_if(runs, [&](const Run& run) { return run.reference().end - run.reference().start < minLength_; });
        runs = mergedRuns(std::move(runs), minLength_, minLength_);
        return copiesJoined(std::move(runs));
    }

    // The reference's edges to each other genome, sorted along the reference.
    std::vector<std::vector<PairEdge>> pairEdges(int32_t reference) const {
        std::vector<std::vector<PairEdge>> edges(graph_.species.size());
        const ViewSpecies& from = graph_.species[static_cast<size_t>(reference)];
        const size_t nodes = std::min(from.nodes.size(), from.edgeStart.empty() ? 0 : from.edgeStart.size() - 1);
        for (size_t i = 0; i < nodes; ++i) {
            const ViewNode& node = from.nodes[i];
            for (int64_t e = from.edgeStart[i]; e < from.edgeStart[i + 1]; ++e) {
                const ViewEdge& edge = from.edges[static_cast<size_t>(e)];
                if (edge.toSpecies <= reference) continue;
                const ViewNode& other =
                    graph_.species[static_cast<size_t>(edge.toSpecies)].nodes[static_cast<size_t>(edge.toNode)];
                PairEdge pair;
                pair.toplevelA = node.toplevel;
                pair.toplevelB = other.toplevel;
                pair.x0 = edge.fromStart;
                pair.x1 = edge.fromStart + std::max<int64_t>(edge.fromLength, 1);
                pair.y0 = edge.toStart;
                pair.y1 = edge.toStart + std::max<int64_t>(edge.toLength, 1);
                pair.strand = static_cast<int8_t>(node.orientation * other.orientation);
                edges[static_cast<size_t>(edge.toSpecies)].push_back(pair);
            }
        }
        for (auto& some : edges) {
            std::sort(some.begin(), some.end(), [](const PairEdge& l, const PairEdge& r) {
                return std::tie(l.toplevelA, l.x0, l.x1, l.y0) < std::tie(r.toplevelA, r.x0, r.x1, r.y0);
            });
        }
        return edges;
    }

    // Places on the reference where a stretch ends in another genome within
    // a larger block there: a copy in the reference of letters the other
    // genome has once. Its source on the reference is parted there too, so
    // that both copies become one block.
    std::vector<Range> projectedEnds() const {
        std::vector<Range> points;
        std::vector<size_t> order(blocks_.size());
        std::iota(order.begin(), order.end(), size_t{0});
        auto onB = [&](size_t k) {
            const PairBlock& pair = blocks_[k];
            return std::tuple(pair.species, pair.block.toplevelB, pair.block.startB);
        };
        std::sort(order.begin(), order.end(), [&](size_t l, size_t r) { return onB(l) < onB(r); });
        int64_t longest = 0;
        for (const PairBlock& pair : blocks_) longest = std::max(longest, pair.block.endB - pair.block.startB);
        for (size_t o = 0; o < order.size(); ++o) {
            const PairBlock& held = blocks_[order[o]];
            for (const int64_t y : {held.block.startB, held.block.endB}) {
                // The blocks of that genome and sequence starting before y.
                for (size_t p = o + 1; p-- > 0;) {
                    const PairBlock& around = blocks_[order[p]];
                    if (around.species != held.species || around.block.toplevelB != held.block.toplevelB ||
                        around.block.startB < y - longest)
                        break;
                    if (p == o || around.block.startB > y - tolerance_ || around.block.endB < y + tolerance_) continue;
                    points.push_back({around.block.toplevelA, toReference(around, y), 0});
                }
                for (size_t p = o + 1; p < order.size(); ++p) {
                    const PairBlock& around = blocks_[order[p]];
                    if (around.species != held.species || around.block.toplevelB != held.block.toplevelB ||
                        around.block.startB > y - tolerance_)
                        break;
                    if (around.block.endB >= y + tolerance_)
                        points.push_back({around.block.toplevelA, toReference(around, y), 0});
                }
            }
        }
        return points;
    }

    // The reference cut at every end of a pairwise block (and the projected
    // ends); each piece held by enough genomes with its places, along the
    // reference.
    std::vector<Run> referenceRuns(int32_t reference) const {
        const ViewSpecies& species = graph_.species[static_cast<size_t>(reference)];
        std::vector<std::vector<int64_t>> cuts(species.toplevels.size());
        std::vector<std::vector<size_t>> starting(species.toplevels.size());
        for (size_t k = 0; k < blocks_.size(); ++k) {
            const SyntenyBlock& block = blocks_[k].block;
            cuts[static_cast<size_t>(block.toplevelA)].push_back(block.startA);
            cuts[static_cast<size_t>(block.toplevelA)].push_back(block.endA);
            starting[static_cast<size_t>(block.toplevelA)].push_back(k);
        }
        std::vector<std::vector<int64_t>> parting(species.toplevels.size());
        for (const Range& point : projectedEnds()) {
            cuts[static_cast<size_t>(point.toplevel)].push_back(point.start);
            parting[static_cast<size_t>(point.toplevel)].push_back(point.start);
        }
        // Letters taken by blocks found along an earlier genome stay theirs.
        const std::vector<Range>& taken = taken_[static_cast<size_t>(reference)];
        for (const Range& range : taken) {
            cuts[static_cast<size_t>(range.toplevel)].push_back(range.start);
            cuts[static_cast<size_t>(range.toplevel)].push_back(range.end);
        }
        std::vector<Run> runs;
        std::vector<size_t> active;
        std::vector<int32_t> holders;
        for (size_t t = 0; t < cuts.size(); ++t) {
            std::vector<int64_t>& at = cuts[t];
            std::sort(at.begin(), at.end());
            at.erase(std::unique(at.begin(), at.end()), at.end());
            std::sort(parting[t].begin(), parting[t].end());
            std::vector<size_t>& begins = starting[t];
            std::sort(begins.begin(), begins.end(),
                      [&](size_t l, size_t r) { return blocks_[l].block.startA < blocks_[r].block.startA; });
            active.clear();
            size_t next = 0;
            auto takenAt = std::lower_bound(taken.begin(), taken.end(), Range{static_cast<int32_t>(t), 0, 0});
            for (size_t c = 0; c + 1 < at.size(); ++c) {
                const int64_t start = at[c], end = at[c + 1];
                while (next < begins.size() && blocks_[begins[next]].block.startA <= start) active.push_back(begins[next++]);
                std::erase_if(active, [&](size_t k) { return blocks_[k].block.endA <= start; });
                while (takenAt != taken.end() && takenAt->toplevel == static_cast<int32_t>(t) && takenAt->end <= start)
                    ++takenAt;
                if (takenAt != taken.end() && takenAt->toplevel == static_cast<int32_t>(t) && takenAt->start <= start)
                    continue;
                holders.clear();
                for (size_t k : active) holders.push_back(blocks_[k].species);
                std::sort(holders.begin(), holders.end());
                holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
                if (static_cast<int32_t>(holders.size()) + 1 < minGenomes_) continue;
                Run run;
                run.parted = std::binary_search(parting[t].begin(), parting[t].end(), start);
                run.places.push_back({reference, static_cast<int32_t>(t), start, end, 1, -1});
                for (size_t k : active) {
                    const PairBlock& pair = blocks_[k];
                    int64_t from = toOther(pair, start), to = toOther(pair, end);
                    if (from > to) std::swap(from, to);
                    run.places.push_back({pair.species, pair.block.toplevelB, from, to, static_cast<int8_t>(pair.sign),
                                          static_cast<int32_t>(k)});
                }
                std::sort(run.places.begin() + 1, run.places.end(), [](const Place& l, const Place& r) {
                    return std::tie(l.species, l.toplevel, l.start) < std::tie(r.species, r.toplevel, r.start);
                });
                runs.push_back(std::move(run));
            }
        }
        return runs;
    }

    // Whether `next` carries on from `last` in every genome: the same
    // genomes as often, and each place of it following one of `last`
    // through the same pairwise block or within `near` letters on the same
    // sequence and strand. Then `last` takes it in.
    static bool joined(Run& last, const Run& next, int64_t near) {
        if (last.places.size() != next.places.size()) return false;
        for (size_t k = 0; k < last.places.size(); ++k)
            if (last.places[k].species != next.places[k].species) return false;
        std::vector<int32_t> match(next.places.size(), -1);
        std::vector<char> used(last.places.size(), 0);
        for (size_t q = 1; q < next.places.size(); ++q) {
            const Place& after = next.places[q];
            int32_t best = -1;
            for (size_t p = 1; p < last.places.size(); ++p) {
                const Place& before = last.places[p];
                if (used[p] || before.species != after.species) continue;
                if (before.source == after.source) {
                    best = static_cast<int32_t>(p);
                    break;
                }
                const int64_t gap = after.strand > 0 ? after.start - before.end : before.start - after.end;
                if (best < 0 && before.toplevel == after.toplevel && before.strand == after.strand && gap >= -near &&
                    gap <= near)
                    best = static_cast<int32_t>(p);
            }
            if (best < 0) return false;
            used[static_cast<size_t>(best)] = 1;
            match[q] = best;
        }
        last.places[0].end = next.places[0].end;
        for (size_t q = 1; q < next.places.size(); ++q) {
            Place& before = last.places[static_cast<size_t>(match[q])];
            const Place& after = next.places[q];
            before.start = std::min(before.start, after.start);
            before.end = std::max(before.end, after.end);
            before.source = after.source;
        }
        return true;
    }

    // Neighbours along the reference, at most `gap` letters apart there,
    // that carry on from each other in every genome, as one.
    static std::vector<Run> mergedRuns(std::vector<Run> runs, int64_t gap, int64_t near) {
        std::vector<Run> out;
        for (Run& run : runs) {
            if (!out.empty()) {
                const Place& before = out.back().reference();
                const Place& after = run.reference();
                if (!run.parted && before.toplevel == after.toplevel && after.start - before.end <= gap &&
                    joined(out.back(), run, near))
                    continue;
            }
            out.push_back(std::move(run));
        }
        return out;
    }

    static int64_t overlap(const Place& l, const Place& r) {
        if (l.species != r.species || l.toplevel != r.toplevel) return 0;
        return std::max<int64_t>(0, std::min(l.end, r.end) - std::max(l.start, r.start));
    }
    // Whether two places are one: each at least half within the other.
    static bool same(const Place& l, const Place& r) {
        const int64_t both = overlap(l, r);
        return 2 * both >= l.end - l.start && 2 * both >= r.end - r.start && both > 0;
    }

    // Stretches of the reference whose places in the other genomes are the
    // same are copies of one block in the reference: one block, its places
    // in the others once, strands taken relative to the first copy.
    std::vector<std::vector<Place>> copiesJoined(std::vector<Run> runs) const {
        std::vector<int32_t> parent(runs.size());
        std::iota(parent.begin(), parent.end(), 0);
        auto root = [&](int32_t r) {
            while (parent[static_cast<size_t>(r)] != r) r = parent[static_cast<size_t>(r)] = parent[static_cast<size_t>(parent[static_cast<size_t>(r)])];
            return r;
        };
        // Runs by the place of their first other genome.
        struct Key {
            Place place;
            int32_t run;
        };
        std::vector<Key> keys;
        for (size_t r = 0; r < runs.size(); ++r)
            for (size_t p = 1; p < runs[r].places.size(); ++p) keys.push_back({runs[r].places[p], static_cast<int32_t>(r)});
        std::sort(keys.begin(), keys.end(), [](const Key& l, const Key& r) {
            return std::tie(l.place.species, l.place.toplevel, l.place.start) <
                   std::tie(r.place.species, r.place.toplevel, r.place.start);
        });
        auto sameElsewhere = [&](const Run& l, const Run& r) {
            if (l.places.size() != r.places.size()) return false;
            for (size_t p = 1; p < l.places.size(); ++p) {
                bool found = false;
                for (size_t q = 1; q < r.places.size() && !found; ++q) found = same(l.places[p], r.places[q]);
                if (!found) return false;
            }
            return true;
        };
        for (size_t k = 0; k < keys.size(); ++k) {
            for (size_t j = k + 1; j < keys.size() && keys[j].place.species == keys[k].place.species &&
                                   keys[j].place.toplevel == keys[k].place.toplevel &&
                                   keys[j].place.start < keys[k].place.end;
                 ++j) {
                if (keys[j].run == keys[k].run || !same(keys[j].place, keys[k].place)) continue;
                const int32_t a = root(keys[j].run), b = root(keys[k].run);
                if (a != b && sameElsewhere(runs[static_cast<size_t>(keys[j].run)], runs[static_cast<size_t>(keys[k].run)]))
                    parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
            }
        }
        // Runs came along the reference: a group's first is its first copy.
        std::vector<std::vector<Place>> blocks;
        std::vector<int32_t> blockOf(runs.size(), -1);
        for (size_t r = 0; r < runs.size(); ++r) {
            const auto leader = static_cast<size_t>(root(static_cast<int32_t>(r)));
            if (leader == r) {
                blockOf[r] = static_cast<int32_t>(blocks.size());
                blocks.push_back(runs[r].places);
                continue;
            }
            std::vector<Place>& block = blocks[static_cast<size_t>(blockOf[leader])];
            blockOf[r] = blockOf[leader];
            // The strand of this copy against the first, from a place both share.
            int8_t relative = 1;
            for (size_t p = 1; p < runs[r].places.size(); ++p) {
                const auto shared = std::find_if(block.begin() + 1, block.end(),
                                                 [&](const Place& place) { return same(place, runs[r].places[p]); });
                if (shared != block.end()) {
                    relative = static_cast<int8_t>(shared->strand * runs[r].places[p].strand);
                    break;
                }
            }
            for (size_t p = 0; p < runs[r].places.size(); ++p) {
                Place place = runs[r].places[p];
                place.strand = static_cast<int8_t>(place.strand * relative);
                const auto shared = std::find_if(block.begin(), block.end(), [&](const Place& known) { return same(known, place); });
                if (shared == block.end()) {
                    block.push_back(place);
                } else {
                    shared->start = std::min(shared->start, place.start);
                    shared->end = std::max(shared->end, place.end);
                }
            }
        }
        return blocks;
    }

    const ViewGraph& graph_;
    BlockSettings settings_;
    unsigned threads_;
    int64_t minLength_, tolerance_;
    int32_t minGenomes_ = 2;
    std::vector<PairBlock> blocks_;  // of the pass under way
    // Per species, the letters in blocks found so far, merged.
    std::vector<std::vector<Range>> taken_;
};

}  // namespace

MultiBlocks findMultiBlocks(const ViewGraph& graph, const MultiBlockSettings& settings, unsigned threads) {
    if (graph.species.size() < 2) {
        MultiBlocks none;
        none.minGenomes = static_cast<int32_t>(graph.species.size());
        return none;
    }
    return Finder(graph, settings, threads).run();
}

}  // namespace trelvik::view
