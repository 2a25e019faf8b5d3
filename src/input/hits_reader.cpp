#include "input/hits_reader.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/hit_line.h"
#include "input/hit_staging.h"
#include "io/line_reader.h"

namespace trelvik {

namespace {


// Species number to index without walking the ordered map for every hit:
// a sorted copy, and the last answer of each side remembered. Numbers whose
// index lies outside the species table are treated as absent.
class SpeciesLookup {
public:
    struct Memo {
        int32_t number = 0;
        int32_t index = -1;
        bool valid = false;
    };

    SpeciesLookup(const std::map<int32_t, int32_t>& byNumber, size_t speciesCount) {
        for (const auto& entry : byNumber) {
            if (entry.second >= 0 && static_cast<size_t>(entry.second) < speciesCount) entries_.push_back(entry);
        }
    }

    int32_t find(int32_t number, Memo& memo) const {
        if (memo.valid && memo.number == number) return memo.index;
        auto it = std::lower_bound(entries_.begin(), entries_.end(), number,
                                   [](const std::pair<int32_t, int32_t>& e, int32_t n) { return e.first < n; });
        memo.number = number;
        memo.index = (it != entries_.end() && it->first == number) ? it->second : -1;
        memo.valid = true;
        return memo.index;
    }

private:
    std::vector<std::pair<int32_t, int32_t>> entries_;
};

// What a hit needs of a toplevel, packed so that the lookups of random
// toplevels stay in cache.
struct ToplevelFacts {
    int32_t owner = -1;
    int32_t length = 0;
};

class HitsReader {
public:
    HitsReader(const Settings& settings, const ProcessGroup& group, const RunClock& clock, Graph& graph,
               ReadTotals& totals, HceMatrix* hitCounts, DebugTrace& trace, const HitsLimits& limits);
    bool readList(const std::string& listPath);
    // Turns everything staged into the node maps of the owned toplevels.
    void buildGraph();

private:
    bool readFile(const std::string& path, long listLine);
    // False for a hit past the format's limits, described in limitText_.
    bool processLine(std::string_view line, ReadTotals& counters);
    bool roomFor(size_t toplevel, int64_t sides, ReadTotals& counters);
    bool traced(const Hit& hit, int32_t sp1, int32_t tl1, int32_t sp2, int32_t tl2) const;
    void addSide(size_t toplevel, int32_t anchor, int32_t start, const Edge& edge);
    void flushSides(ReadTotals& counters);

    // Sides of used hits wait here in small batches, so that the memory they
    // touch (a random toplevel's staging, anchor set and staging end) is
    // fetched ahead of use.
    struct PendingSide {
        ToplevelStaging* staging;
        StagedEdge record;
    };
    static constexpr size_t kBatch = 64;
    PendingSide pending_[kBatch];
    size_t pendingCount_ = 0;

    const int32_t minlen_;
    const float maxratio_;
    const int32_t common_;
    const bool distinct_;
    const int32_t rank_;
    const RunClock& clock_;
    std::vector<Species>& table_;
    ReadTotals& totals_;
    HceMatrix* hitCounts_ = nullptr;  // null: nothing counted
    DebugTrace& trace_;
    SpeciesLookup species_;
    SpeciesLookup::Memo memo1_;
    SpeciesLookup::Memo memo2_;
    // Toplevels of all species in one row: species sp starts at stagingBase_[sp].
    std::vector<size_t> stagingBase_;
    std::vector<ToplevelFacts> facts_;
    std::vector<ToplevelStaging> staging_;
    std::vector<size_t> seeded_;  // anchors a toplevel had before this stage
    const HitsLimits limits_;
    std::string limitText_;
};

HitsReader::HitsReader(const Settings& settings, const ProcessGroup& group, const RunClock& clock, Graph& graph,
                       ReadTotals& totals, HceMatrix* hitCounts, DebugTrace& trace, const HitsLimits& limits)
    : minlen_(settings.minlen),
      maxratio_(settings.maxratio),
      common_(settings.common),
      distinct_(settings.distinct),
      rank_(group.rank),
      clock_(clock),
      table_(graph.species),
      totals_(totals),
      trace_(trace),
      species_(settings.speciesByNumber, graph.species.size()),
      limits_(limits) {
    auto& table = table_;
    size_t total = 0;
    for (const Species& s : table) {
        stagingBase_.push_back(total);
        total += s.toplevels.size();
    }
    facts_.resize(total);
    staging_.resize(total);
    seeded_.resize(total);
    for (size_t sp = 0; sp < table.size(); ++sp) {
        for (size_t tl = 0; tl < table[sp].toplevels.size(); ++tl) {
            const Toplevel& toplevel = table[sp].toplevels[tl];
            size_t at = stagingBase_[sp] + tl;
            facts_[at] = ToplevelFacts{toplevel.owner, toplevel.length};
            // Nodes already on a toplevel are found again like any other.
            for (const Node& node : toplevel.nodes.nodes) {
                if (node.key != 0) staging_[at].anchors.insert(node.key);
            }
            seeded_[at] = staging_[at].anchors.size();
        }
    }
    // Only a matrix sized for every species is counted into.
    if (rank_ == 0 && hitCounts != nullptr && hitCounts->size() >= table.size() &&
        std::all_of(hitCounts->begin(), hitCounts->end(), [&](const auto& row) { return row.size() >= table.size(); }))
        hitCounts_ = hitCounts;
}

bool HitsReader::readList(const std::string& listPath) {
    LineReader list;
    if (!list.open(listPath)) {
        std::cout << "Cannot open " << listPath << '\n';
        return false;
    }
    std::string_view entry;
    while (list.next(entry)) {
        if (entry.size() > kMaxLineLength) {
            std::cout << "Line longer than " << kMaxLineLength << " characters in hits list " << listPath
                      << ", line=" << list.lineNumber() << '\n';
            return false;
        }
        // The line is the path, taken whole, as other inputs without a final
        // carriage return; blank lines name nothing.
        if (!entry.empty() && entry.back() == '\r') entry.remove_suffix(1);
        if (entry.find_first_not_of(" \t") == std::string_view::npos) continue;
        if (!readFile(std::string(entry), list.lineNumber())) return false;
    }
    if (list.failed()) {
        std::cout << "Cannot read input file " << listPath << ", line=" << list.lineNumber() + 1 << '\n';
        return false;
    }
    return true;
}

bool HitsReader::readFile(const std::string& path, long listLine) {
    LineReader reader;
    if (!reader.open(path)) {
        std::cout << "Cannot open " << path << " in line " << listLine << '\n';
        return false;
    }
    ReadTotals counters;
    counters.fileCount = 1;
    std::string_view line;
    while (reader.next(line)) {
        if (line.size() > kMaxLineLength) {
            ++counters.lineCount;
            std::cout << "Line longer than " << kMaxLineLength << " characters in hits file " << path
                      << ", line=" << reader.lineNumber() << ": skipped\n";
            continue;
        }
        if (!processLine(line, counters)) {
            std::cout << "Hit past the limits in hits file " << path << ", line=" << reader.lineNumber() << ": "
                      << limitText_ << '\n';
            return false;
        }
    }
    flushSides(counters);
    std::cout << clock_.minutes() << " m: " << path << " hits=" << counters.hitCount << "/" << counters.lineCount
              << " nodes=" << counters.nodeCount << " edges=" << counters.edgeCount << " power=" << counters.power
              << std::endl;
    totals_ += counters;
    if (reader.failed()) {
        std::cout << "Cannot read input file " << path << ", line=" << reader.lineNumber() + 1 << '\n';
        return false;
    }
    return true;
}

bool HitsReader::processLine(std::string_view line, ReadTotals& counters) {
    Hit hit;
    parseHitLine(line, hit);
    ++counters.lineCount;
    if (hit.length1 < minlen_ || hit.length2 < minlen_ || hit.ratio > maxratio_) return true;

    const auto& table = table_;
    int32_t sp1 = species_.find(hit.speciesNo1, memo1_);
    if (sp1 < 0) return true;
    int32_t tl1 = table[sp1].toplevelByNumber.lookup(hit.toplevelNo1);
    if (tl1 < 0 || static_cast<size_t>(tl1) >= table[sp1].toplevels.size()) return true;
    int32_t sp2 = species_.find(hit.speciesNo2, memo2_);
    if (sp2 < 0) return true;
    int32_t tl2 = table[sp2].toplevelByNumber.lookup(hit.toplevelNo2);
    if (tl2 < 0 || static_cast<size_t>(tl2) >= table[sp2].toplevels.size()) return true;
    size_t at1 = stagingBase_[sp1] + static_cast<size_t>(tl1);
    size_t at2 = stagingBase_[sp2] + static_cast<size_t>(tl2);
    const ToplevelFacts one = facts_[at1];
    const ToplevelFacts two = facts_[at2];

    if (!reversePositionFits(hit, two.length)) {
        limitText_ = "the reverse-strand position 2 * " + std::to_string(two.length) + " - " +
                     std::to_string(hit.position2) + " + 2 passes " + std::to_string(INT32_MAX);
        return false;
    }
    HitRegions r = hitRegions(hit, two.length, distinct_);
    // Anchor 0 cannot be told apart from "no node" once nodes are numbered
    // and exchanged, so such a hit is dropped like a filtered one.
    if (r.anchor1 == 0 || r.anchor2 == 0) return true;

    if (hitCounts_ != nullptr) {
        ++(*hitCounts_)[sp1][sp2];
        ++(*hitCounts_)[sp2][sp1];
    }
    if (trace_.active() && traced(hit, sp1, tl1, sp2, tl2)) {
        std::string text = "read";
        for (int64_t value : {int64_t{sp1}, int64_t{tl1}, int64_t{hit.position1}, int64_t{hit.length1}, int64_t{sp2},
                              int64_t{tl2}, int64_t{hit.position2}, int64_t{hit.length2}}) {
            text.push_back('\t');
            appendNumber(text, value);
        }
        text.push_back('\n');
        trace_.write(text);
    }

    bool ownsOne = one.owner == rank_;
    bool ownsTwo = two.owner == rank_;
    if (!ownsOne && !ownsTwo) return true;
    const int64_t sides = at1 == at2 && ownsOne && ownsTwo ? 2 : 1;
    if ((ownsOne && !roomFor(at1, sides, counters)) || (ownsTwo && !roomFor(at2, sides, counters))) return false;
    ++counters.hitCount;
    if (pendingCount_ + 2 > kBatch) flushSides(counters);
    if (ownsOne) addSide(at1, r.anchor1, r.start1, sideOneEdge(hit, r, two.owner, sp2, tl2));
    if (ownsTwo) addSide(at2, r.anchor2, r.start2, sideTwoEdge(hit, r, one.owner, sp1, tl1));
    return true;
}

// Whether a toplevel can take `sides` more edges and nodes; exact once the
// pending sides are flushed near the limits.
bool HitsReader::roomFor(size_t toplevel, int64_t sides, ReadTotals& counters) {
    const auto full = [&](int64_t extra) {
        const ToplevelStaging& staging = staging_[toplevel];
        return static_cast<int64_t>(staging.edges.size()) + extra > limits_.toplevelEdges ||
               static_cast<int64_t>(staging.anchors.size()) + extra > limits_.toplevelNodes;
    };
    if (!full(int64_t{kBatch} + sides)) return true;
    flushSides(counters);
    if (!full(sides)) return true;
    limitText_ = "a toplevel would pass " + std::to_string(limits_.toplevelEdges) + " edges or " +
                 std::to_string(limits_.toplevelNodes) + " nodes";
    return false;
}

bool HitsReader::traced(const Hit& hit, int32_t sp1, int32_t tl1, int32_t sp2, int32_t tl2) const {
    for (const DebugProbe& probe : trace_.probes()) {
        if (probe.species == sp1 && probe.toplevel == tl1 &&
            std::abs(int64_t{probe.position} - hit.position1) < common_)
            return true;
        // Side 2 is compared as read, before the strand is turned.
        if (probe.species == sp2 && probe.toplevel == tl2 &&
            std::abs(int64_t{probe.position} - hit.position2) < common_)
            return true;
    }
    return false;
}

void HitsReader::addSide(size_t toplevel, int32_t anchor, int32_t start, const Edge& edge) {
    ToplevelStaging* staging = &staging_[toplevel];
    __builtin_prefetch(staging, 1);
    pending_[pendingCount_++] = PendingSide{staging, StagedEdge{anchor, start, edge}};
}

void HitsReader::flushSides(ReadTotals& counters) {
    for (size_t i = 0; i < pendingCount_; ++i) {
        ToplevelStaging& staging = *pending_[i].staging;
        staging.anchors.prefetch(pending_[i].record.anchor);
        __builtin_prefetch(staging.edges.data() + staging.edges.size(), 1);
    }
    for (size_t i = 0; i < pendingCount_; ++i) {
        const PendingSide& side = pending_[i];
        side.staging->edges.push_back(side.record);
        if (side.staging->anchors.insert(side.record.anchor)) ++counters.nodeCount;
        ++counters.edgeCount;
        counters.power += side.record.edge.fromLength;
    }
    pendingCount_ = 0;
}

void HitsReader::buildGraph() {
    auto& table = table_;
    // Counts first, then the anchor sets are done with: free them all before
    // the maps grow.
    for (size_t sp = 0; sp < table.size(); ++sp) {
        for (size_t tl = 0; tl < table[sp].toplevels.size(); ++tl) {
            size_t at = stagingBase_[sp] + tl;
            Toplevel& toplevel = table[sp].toplevels[tl];
            toplevel.nodeCount += static_cast<int32_t>(staging_[at].anchors.size() - seeded_[at]);
            toplevel.edgeCount += static_cast<int32_t>(staging_[at].edges.size());
            staging_[at].anchors.release();
        }
    }
    std::vector<StagedEdge> scratch;
    for (size_t sp = 0; sp < table.size(); ++sp) {
        for (size_t tl = 0; tl < table[sp].toplevels.size(); ++tl) {
            buildNodeMap(table[sp].toplevels[tl], static_cast<int32_t>(sp), static_cast<int32_t>(tl),
                         staging_[stagingBase_[sp] + tl], scratch);
        }
    }
}

}  // namespace

bool readHits(const Settings& settings, const ProcessGroup& group, const RunClock& clock, Graph& graph,
              ReadTotals& totals, HceMatrix* hitCounts, DebugTrace& trace, const HitsLimits& limits) {
    HitsReader reader(settings, group, clock, graph, totals, hitCounts, trace, limits);
    bool complete = reader.readList(settings.hits);
    // Files read before a failure stay in the graph.
    reader.buildGraph();
    return complete;
}

}  // namespace trelvik
