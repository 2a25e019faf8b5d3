#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "driver/lifecycle.h"
#include "exchange/debug_trace.h"
#include "exchange/edge_queues.h"
#include "settings/run_context.h"

namespace trelvik {

namespace {

bool consumed(const QueuedEdge& record) { return record.toSpecies < 0; }

// What pairs an edge with the record of its reciprocal edge: the far node's
// toplevel and strand, the start of the far region and both lengths.
struct MatchKey {
    int32_t species;
    int32_t toplevel;
    int32_t strand;
    int64_t farStart;
    int16_t nearLength;
    int16_t farLength;

    auto operator<=>(const MatchKey&) const = default;
};

int32_t strandOf(int32_t anchor) { return anchor < 0 ? -1 : (anchor > 0 ? 1 : 0); }

int64_t startOf(int32_t anchor, int16_t offset) { return std::llabs(static_cast<int64_t>(anchor)) + offset; }

MatchKey keyOfRecord(const QueuedEdge& r) {
    return {r.fromSpecies, r.fromToplevel, strandOf(r.fromAnchor), startOf(r.fromAnchor, r.fromOffset), r.toLength,
            r.fromLength};
}

MatchKey keyOfEdge(const Edge& e) {
    return {e.toSpecies, e.toToplevel, strandOf(e.toAnchor), startOf(e.toAnchor, e.toOffset), e.fromLength,
            e.toLength};
}

// The records grouped by match key, each group in ascending queue position.
// An edge takes the live record of its group nearest the end of the queue,
// the one a scan from the back that skips consumed records would reach
// first. Every consumption goes through here, so a group is always used
// up from its highest position downwards and its live records are a prefix:
// the count taken per group is all the state needed, and no edge ever walks
// over consumed or foreign records.
class RecordIndex {
public:
    explicit RecordIndex(const std::vector<QueuedEdge>& queue) : queue_(queue) {
        order_.reserve(queue.size());
        for (size_t i = 0; i < queue.size(); ++i) {
            // A record on no strand can never be paired.
            if (!consumed(queue[i]) && queue[i].fromAnchor != 0) order_.push_back(static_cast<uint32_t>(i));
        }
        std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
            auto ka = keyOfRecord(queue_[a]);
            auto kb = keyOfRecord(queue_[b]);
            return ka != kb ? ka < kb : a < b;
        });
        taken_.assign(order_.size(), 0);
    }

    // Queue position of the record to pair with, or -1.
    int64_t take(const Edge& edge) {
        if (edge.toAnchor == 0) return -1;
        const MatchKey key = keyOfEdge(edge);
        auto [lo, hi] = std::equal_range(order_.begin(), order_.end(), key, Less{queue_});
        if (lo == hi) return -1;
        uint32_t& taken = taken_[static_cast<size_t>(lo - order_.begin())];
        if (taken == static_cast<size_t>(hi - lo)) return -1;
        ++taken;
        return *(hi - taken);
    }

private:
    struct Less {
        const std::vector<QueuedEdge>& queue;
        bool operator()(uint32_t index, const MatchKey& key) const { return keyOfRecord(queue[index]) < key; }
        bool operator()(const MatchKey& key, uint32_t index) const { return key < keyOfRecord(queue[index]); }
    };

    const std::vector<QueuedEdge>& queue_;
    std::vector<uint32_t> order_;
    std::vector<uint32_t> taken_;
};

[[noreturn]] void reportMissing(int64_t edgeNumber, const Edge& e, int32_t s, int32_t t, const Node& node,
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
    abortRun(12);
}

}  // namespace

void EdgeQueues::relinkInbound() {
    std::vector<QueuedEdge>& queue = ownQueue();
    RecordIndex index(queue);
    const int32_t rank = context.processRank;
    const bool tracing = !context.debugProbes.empty();
    int64_t relinked = 0;

    for (size_t s = 0; s < context.speciesTable.size(); ++s) {
        Species& species = context.speciesTable[s];
        for (size_t t = 0; t < species.toplevels.size(); ++t) {
            Toplevel& toplevel = species.toplevels[t];
            if (toplevel.owner != rank) continue;
            const auto speciesIndex = static_cast<int32_t>(s);
            const auto toplevelIndex = static_cast<int32_t>(t);
            for (const Node& node : toplevel.nodes.nodes) {
                for (Edge& edge : toplevel.nodes.edgesOf(node)) {
                    while (!queue.empty() && consumed(queue.back())) queue.pop_back();
                    if (queue.empty()) continue;  // nothing inbound: edges stay as they are

                    int64_t position = index.take(edge);
                    if (position < 0) reportMissing(relinked + 1, edge, speciesIndex, toplevelIndex, node, queue.size());
                    QueuedEdge& record = queue[static_cast<size_t>(position)];
                    edge.toAnchor = record.fromAnchor;
                    edge.toOffset = record.fromOffset;
                    record.toSpecies = -1;

                    // The near side is matched by the anchor the hit was read with.
                    if (tracing && probeMatches(speciesIndex, toplevelIndex, record.toAnchor, edge.toSpecies,
                                                edge.toToplevel, edge.toAnchor))
                        writeTraceLine("in_", speciesIndex, toplevelIndex, node.anchor, edge);
                    ++relinked;
                }
            }
        }
    }
}

}  // namespace trelvik
