#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <span>
#include <string>

#include "parallel/ordered_tasks.h"
#include "graph/debug_trace.h"
#include "exchange/edge_queues.h"

namespace trelvik {

namespace {

bool consumed(const QueuedEdge& record) { return record.toSpecies < 0; }

// What pairs an edge with the record of its reciprocal edge: the far node's
// toplevel and strand, the start of the far region and both lengths, packed
// into words so that the index compares a few integers.
struct MatchKey {
    uint64_t toplevel;  // far species and toplevel
    uint64_t region;    // far start, near length, far length
    uint32_t strand;

    bool operator==(const MatchKey&) const = default;
    bool operator<(const MatchKey& o) const {
        if (toplevel != o.toplevel) return toplevel < o.toplevel;
        if (region != o.region) return region < o.region;
        return strand < o.strand;
    }
};

// Without distinct strands an anchor's sign tells no strand: a node whose
// anchor is below 0 (hits given before its toplevel's start) merges with
// the nodes after it, and the edges to those find their records on it.
uint32_t strandOf(int32_t anchor, bool byStrand) {
    if (!byStrand) return anchor != 0 ? 2 : 1;
    return anchor < 0 ? 0 : (anchor > 0 ? 2 : 1);
}

MatchKey makeKey(int32_t species, int32_t toplevel, int32_t anchor, int16_t offset, int16_t nearLength,
                 int16_t farLength, bool byStrand) {
    // |anchor| + offset lies in [-32768, 2^31 + 32767]; shifted it fits 32 bits.
    const int64_t farStart = std::llabs(static_cast<int64_t>(anchor)) + offset + 32768;
    return {order_keys::pair32(species, toplevel),
            (static_cast<uint64_t>(farStart) << 32) | order_keys::pair16(nearLength, farLength),
            strandOf(anchor, byStrand)};
}

MatchKey keyOfRecord(const QueuedEdge& r, bool byStrand) {
    return makeKey(r.fromSpecies, r.fromToplevel, r.fromAnchor, r.fromOffset, r.toLength, r.fromLength, byStrand);
}

MatchKey keyOfEdge(const Edge& e, bool byStrand) {
    return makeKey(e.toSpecies, e.toToplevel, e.toAnchor, e.toOffset, e.fromLength, e.toLength, byStrand);
}

// Live records grouped by match key, each group in ascending queue position.
// An edge takes the live record of its group nearest the end of the queue,
// the one a scan from the back that skips consumed records would reach
// first. While every consumption among the indexed records goes through
// here, a group is used up from its highest position downwards, so the count
// taken per group is all the state needed and no edge walks over consumed or
// foreign records.
class RecordIndex {
public:
    // Records are told apart by the strand of their far node when strands are distinct.
    explicit RecordIndex(bool byStrand) : byStrand_(byStrand) {}

    // Indexes the live records at queue positions [first, last).
    void build(const QueueRecords& queue, size_t first, size_t last) {
        entries_.clear();
        for (size_t i = first; i < last; ++i) {
            // A record on no strand can never be paired.
            if (!consumed(queue[i]) && queue[i].fromAnchor != 0)
                entries_.push_back({keyOfRecord(queue[i], byStrand_), static_cast<uint32_t>(i), 0, 0});
        }
        takenTotal_ = 0;
        // Most blocks hold a handful of records: a scan beats sorting them.
        scanned_ = entries_.size() <= kScanned;
        if (scanned_) {
            marks_.clear();
            for (const Entry& e : entries_) marks_.push_back(mark(e.key));
            return;
        }
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.key == b.key ? a.position < b.position : a.key < b.key;
        });
        for (size_t group = 0; group < entries_.size();) {
            size_t next = group + 1;
            while (next < entries_.size() && entries_[next].key == entries_[group].key) ++next;
            entries_[group].groupSize = static_cast<uint32_t>(next - group);
            group = next;
        }
    }

    // Queue position of the record to pair with, or -1.
    int64_t take(const Edge& edge) {
        if (edge.toAnchor == 0 || entries_.empty()) return -1;
        const MatchKey key = keyOfEdge(edge, byStrand_);
        if (scanned_) {
            // Entries lie in ascending queue position; a taken one's mark is 0.
            const uint64_t wanted = mark(key);
            for (size_t i = marks_.size(); i-- > 0;) {
                if (marks_[i] == wanted && entries_[i].key == key) {
                    marks_[i] = 0;
                    ++takenTotal_;
                    return entries_[i].position;
                }
            }
            return -1;
        }
        auto lo = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Entry& e, const MatchKey& k) { return e.key < k; });
        if (lo == entries_.end() || !(lo->key == key) || lo->taken == lo->groupSize) return -1;
        ++lo->taken;
        ++takenTotal_;
        return (lo + lo->groupSize - lo->taken)->position;
    }

    // True when every indexed record has been taken.
    bool usedUp() const { return takenTotal_ == entries_.size(); }

private:
    struct Entry {
        MatchKey key;
        uint32_t position;
        uint32_t groupSize;  // on the first entry of a group
        uint32_t taken;      // on the first entry of a group
    };
    // A scanned entry's key folded into one odd word, so that the scan
    // compares one word per entry and the full key only on a likely match.
    static uint64_t mark(const MatchKey& key) {
        return (key.toplevel * 0x9E3779B97F4A7C15u ^ key.region * 0xC2B2AE3D27D4EB4Fu ^ key.strand) | 1u;
    }
    static constexpr size_t kScanned = 32;
    bool byStrand_ = true;
    std::vector<Entry> entries_;
    std::vector<uint64_t> marks_;
    size_t takenTotal_ = 0;
    bool scanned_ = false;
};

void reportMissing(int64_t edgeNumber, const Edge& e, int32_t s, int32_t t, const Node& node,
                                size_t queueSize) {
    std::string line = "ERROR: Edge ";
    appendNumber(line, edgeNumber);
    line += " (";
    appendNumber(line, e.toSpecies);
    line += ' ';
    appendNumber(line, e.toToplevel);
    line += ' ';
    appendNumber(line, e.toAnchor);
    line += ' ';
    appendSigned(line, e.toOffset);
    line += ' ';
    appendNumber(line, e.toLength);
    line += ")->(";
    appendNumber(line, s);
    line += ' ';
    appendNumber(line, t);
    line += ' ';
    appendNumber(line, node.anchor);
    line += ' ';
    appendSigned(line, e.fromOffset);
    line += ' ';
    appendNumber(line, e.fromLength);
    line += ") not found in queue [";
    appendNumber(line, static_cast<int64_t>(queueSize));
    line += "]\n";
    std::cout << line;
    std::cout.flush();
}

// Where a record's near side lies, in the order the own queue is sorted by.
bool nearSideBefore(const QueuedEdge& r, int32_t species, int32_t toplevel, int64_t anchorLimit) {
    if (r.toSpecies != species) return r.toSpecies < species;
    if (r.toToplevel != toplevel) return r.toToplevel < toplevel;
    return r.toAnchor < anchorLimit;
}

// The near toplevel of a record, as the own queue's order compares it.
uint64_t nearToplevel(const QueuedEdge& r) { return order_keys::pair32(r.toSpecies, r.toToplevel); }

// A record taken by an edge of the walk in parts, until every part has
// paired all of its edges: its near species turned negative (so that it
// counts as consumed) and its near toplevel, which the walk knows from the
// record's place, replaced by the index of the edge that took it. Both come
// back should a part fail, so the walk finds the queue as it was; no array
// of pairs beside the queue (4 bytes an edge at the peak of the run).
void markTaken(QueuedEdge& record, uint32_t edge) {
    record.toSpecies = ~record.toSpecies;
    record.toToplevel = static_cast<int32_t>(edge);
}

// What one part of the walk did: the queue positions of each walked
// toplevel's records, [from[w], to[w]), and the position the last edge took.
struct PartWalk {
    std::vector<size_t> from;
    std::vector<size_t> to;
    int64_t lastTaken = -1;
};

// Pairs the edges of consecutive walked toplevels through their node blocks
// alone, within the queue positions [first, last) that hold their records,
// marking each record taken by the edge that takes it. False as soon as the
// walk from the back would have to look beyond a block: a record left over,
// an edge without a partner in its block, a block not used up, or records
// of the range never swept.
bool pairWithinBlocks(QueueRecords& queue, size_t first, size_t last, std::span<const OwnedToplevel> part,
                      PartWalk& walked, bool byStrand) {
    RecordIndex block(byStrand);
    size_t swept = last;
    walked.from.assign(part.size(), last);
    walked.to.assign(part.size(), last);
    for (size_t w = 0; w < part.size(); ++w) {
        const OwnedToplevel& toplevel = part[w];
        const std::vector<Node>& nodes = toplevel.toplevel->nodes.nodes;
        const std::vector<Edge>& edges = toplevel.toplevel->nodes.edges;
        walked.to[w] = swept;
        for (size_t n = 0; n < nodes.size(); ++n) {
            const Node& node = nodes[n];
            const int64_t limit = n + 1 < nodes.size() ? nodes[n + 1].key : int64_t{INT32_MAX} + 1;
            const size_t blockEnd = swept;
            while (swept > first && nearSideBefore(queue[swept - 1], toplevel.species, toplevel.index, limit)) {
                --swept;
                walked.from[w] = swept;
                if (nearSideBefore(queue[swept], toplevel.species, toplevel.index, node.key)) return false;
            }
            block.build(queue, swept, blockEnd);
            for (uint32_t e = node.edgeFirst; e < node.edgeFirst + node.edgeSize; ++e) {
                const int64_t position = block.take(edges[e]);
                if (position < 0) return false;
                markTaken(queue[static_cast<size_t>(position)], e);
                walked.lastTaken = position;
            }
            if (!block.usedUp()) return false;
        }
        walked.from[w] = swept;
    }
    return swept == first;
}

// The walk of relinkInbound split into parts run side by side: each part
// covers consecutive toplevels and the queue positions of their records.
// When every part pairs every edge within its node's block and takes every
// record, the walk from the back would have done exactly the same (it never
// leaves block mode), so the pairs are applied and true returned; otherwise
// the queue is put back as it was and the walk decides.
bool relinkInParts(QueueRecords& queue, Graph& graph, int32_t rank, unsigned processThreads, bool byStrand) {
    const std::vector<OwnedToplevel> walk = ownedToplevels(graph, rank);
    size_t edgeTotal = 0;
    for (const OwnedToplevel& walked : walk)
        for (const Node& node : walked.toplevel->nodes.nodes) edgeTotal += node.edgeSize;
    const unsigned threads = taskThreads(walk.size(), processThreads);
    if (threads < 2 || queue.size() != edgeTotal || queue.size() > UINT32_MAX) return false;
    for (const OwnedToplevel& walked : walk)
        if (walked.toplevel->nodes.edges.size() > INT32_MAX) return false;
    // The parts' ranges are found by the near toplevel, which must descend,
    // and no record may count as consumed yet; each thread checks a slice
    // and the first record after it.
    std::vector<char> descends(threads, 1);
    runTasks(threads, threads, [&](size_t k) {
        const size_t from = queue.size() * k / threads;
        const size_t to = queue.size() * (k + 1) / threads;
        for (size_t i = from; i < to; ++i)
            if (consumed(queue[i]) || (i > 0 && nearToplevel(queue[i - 1]) < nearToplevel(queue[i]))) {
                descends[k] = 0;
                return;
            }
    });
    if (std::find(descends.begin(), descends.end(), 0) != descends.end()) return false;

    const std::vector<size_t> bounds =
        splitByWeight(walk.size(), threads, [&](size_t i) { return walk[i].toplevel->nodes.edges.size(); });
    // Queue positions of a part: records of its toplevels, those of the first
    // part's predecessors and of the last part's successors included.
    auto startOf = [&](size_t k) {  // first position of records at or before walk[bounds[k] - 1]
        if (k == 0) return queue.size();
        const OwnedToplevel& w = walk[bounds[k] - 1];
        const uint64_t key = order_keys::pair32(w.species, w.index);
        return static_cast<size_t>(std::partition_point(queue.begin(), queue.end(),
                                                        [&](const QueuedEdge& r) { return nearToplevel(r) > key; }) -
                                   queue.begin());
    };
    // All ranges before any part marks a record, since marks hide the near toplevel.
    std::vector<size_t> starts(threads + 1, 0);
    for (size_t k = 0; k < threads; ++k) starts[k] = startOf(k);
    std::vector<PartWalk> parts(threads);
    std::vector<char> paired(threads, 0);
    runTasks(threads, threads, [&](size_t k) {
        const size_t last = starts[k];
        const size_t first = starts[k + 1];
        const size_t size = bounds[k + 1] - bounds[k];
        paired[k] = first <= last &&
                    pairWithinBlocks(queue, first, last, {walk.data() + bounds[k], size}, parts[k], byStrand);
    });
    const bool allPaired = std::find(paired.begin(), paired.end(), 0) == paired.end();

    // Every taken record lies in the range of the toplevel whose edge took
    // it: applied there, or put back as it was.
    runTasks(threads, threads, [&](size_t k) {
        for (size_t w = 0; w < parts[k].from.size(); ++w) {
            const OwnedToplevel& walked = walk[bounds[k] + w];
            std::vector<Edge>& edges = walked.toplevel->nodes.edges;
            for (size_t i = parts[k].from[w]; i < parts[k].to[w]; ++i) {
                QueuedEdge& record = queue[i];
                if (!consumed(record)) continue;
                if (allPaired) {
                    Edge& edge = edges[static_cast<uint32_t>(record.toToplevel)];
                    edge.toAnchor = record.fromAnchor;
                    edge.toOffset = record.fromOffset;
                    record.toSpecies = -1;
                } else {
                    record.toSpecies = ~record.toSpecies;
                }
                record.toToplevel = walked.index;
            }
        }
    });
    if (!allPaired) return false;
    // The walk pops taken records off the back before each edge, so it
    // leaves the queue up to the record its last edge took.
    size_t kept = 0;
    for (size_t k = threads; k-- > 0 && kept == 0;)
        if (parts[k].lastTaken >= 0) kept = static_cast<size_t>(parts[k].lastTaken) + 1;
    queue.resize(kept);
    return true;
}

}  // namespace

// The own queue is sorted descending and the nodes are walked ascending, so
// the records of the node being relinked are the live records at the back of
// the queue: they form one block, swept in as the walk reaches each node, and
// each node's edges are paired through an index of its block alone. Should a
// record be left over from an earlier block, or an edge find no partner in
// its block, the scan from the back could reach other records first; from
// then on one index over every live record of the queue decides instead.
bool EdgeQueues::relinkInbound(Graph& graph, const ProcessGroup& group, DebugTrace& trace) {
    QueueRecords& queue = ownQueue();
    const bool tracing = !trace.probes().empty();
    // Trace lines come in walk order, so a traced run walks in one part.
    if (!tracing && relinkInParts(queue, graph, rank, group.threads, strandsDistinct)) return true;
    int64_t relinked = 0;
    RecordIndex block(strandsDistinct);
    RecordIndex whole(strandsDistinct);
    bool wholeQueue = false;
    size_t swept = queue.size();  // records at positions >= swept have been swept into a block

    auto useWholeQueue = [&] {
        if (!wholeQueue) whole.build(queue, 0, queue.size());
        wholeQueue = true;
    };

    for (size_t s = 0; s < graph.species.size(); ++s) {
        Species& species = graph.species[s];
        for (size_t t = 0; t < species.toplevels.size(); ++t) {
            Toplevel& toplevel = species.toplevels[t];
            if (toplevel.owner != rank) continue;
            const auto speciesIndex = static_cast<int32_t>(s);
            const auto toplevelIndex = static_cast<int32_t>(t);
            const std::vector<Node>& nodes = toplevel.nodes.nodes;
            for (size_t n = 0; n < nodes.size(); ++n) {
                const Node& node = nodes[n];
                if (!wholeQueue) {
                    // Sweep in the records whose near anchor lies before the next node.
                    const int64_t limit = n + 1 < nodes.size() ? nodes[n + 1].key : int64_t{INT32_MAX} + 1;
                    swept = std::min(swept, queue.size());
                    const size_t blockEnd = swept;
                    size_t leftover = 0;
                    while (swept > 0 && nearSideBefore(queue[swept - 1], speciesIndex, toplevelIndex, limit)) {
                        --swept;
                        const QueuedEdge& r = queue[swept];
                        if (!consumed(r) && nearSideBefore(r, speciesIndex, toplevelIndex, node.key)) ++leftover;
                    }
                    if (leftover > 0) {
                        useWholeQueue();
                    } else {
                        block.build(queue, swept, blockEnd);
                    }
                }
                for (Edge& edge : toplevel.nodes.edgesOf(node)) {
                    while (!queue.empty() && consumed(queue.back())) queue.pop_back();
                    if (queue.empty()) continue;  // nothing inbound: edges stay as they are

                    int64_t position = wholeQueue ? whole.take(edge) : block.take(edge);
                    if (position < 0 && !wholeQueue) {
                        useWholeQueue();
                        position = whole.take(edge);
                    }
                    if (position < 0) {
                        reportMissing(relinked + 1, edge, speciesIndex, toplevelIndex, node, queue.size());
                        return false;
                    }
                    QueuedEdge& record = queue[static_cast<size_t>(position)];
                    edge.toAnchor = record.fromAnchor;
                    edge.toOffset = record.fromOffset;
                    record.toSpecies = -1;

                    // The near side is matched by the anchor the hit was read with.
                    if (tracing && trace.probeMatches(speciesIndex, toplevelIndex, record.toAnchor, edge.toSpecies,
                                                      edge.toToplevel, edge.toAnchor))
                        trace.writeEdgeLine("in_", speciesIndex, toplevelIndex, node.anchor, edge);
                    ++relinked;
                }
                // Records of this block left live would be reached first by later edges.
                if (!wholeQueue && !block.usedUp()) useWholeQueue();
            }
        }
    }
    return true;
}

}  // namespace trelvik
