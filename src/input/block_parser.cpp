#include "input/block_parser.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "input/hit_line.h"
#include "input/hit_staging.h"
#include "io/line_blocks.h"
#include "io/line_reader.h"

namespace trelvik {

BlockParser::BlockParser(const Settings& settings, Group group, size_t speciesCount, const SpeciesNumbers& species,
                         const ToplevelRow& row, DebugTrace& trace)
    : minlen_(settings.minlen),
      maxratio_(settings.maxratio),
      common_(settings.common),
      distinct_(settings.distinct),
      rank_(group.rank),
      processes_(group.processes),
      shared_(group.shared),
      speciesCount_(speciesCount),
      species_(species),
      row_(row),
      trace_(trace) {}

void BlockParser::parse(const std::vector<char>& text, BlockOutput& output, std::vector<int64_t>* pairCounts,
                        size_t lists) const {
    std::vector<ParsedBlock>& to = output.to;
    const size_t destinations = shared_ ? static_cast<size_t>(processes_) : 1;
    // The lists of a slot are kept from round to round: freeing and taking
    // them anew each round costs fresh pages every time.
    to.resize(destinations);
    for (ParsedBlock& out : to) {
        clearBlock(out);
        // About two sides per line of 40 letters, shared among the destinations.
        out.sides.resize(lists);
        for (auto& list : out.sides) list.reserve(text.size() / 20 / destinations / lists + 16);
    }
    ParsedBlock& facts = to[shared_ ? static_cast<size_t>(rank_) : 0];
    // Which ParsedBlock a side for process `owner` goes to, or null.
    const auto destination = [&](int32_t owner) -> ParsedBlock* {
        if (shared_) return owner >= 0 && owner < processes_ ? &to[static_cast<size_t>(owner)] : nullptr;
        return owner == rank_ ? &to[0] : nullptr;
    };
    SpeciesNumbers::Memo memo1;
    SpeciesNumbers::Memo memo2;
    // A line of the batch being parsed, with its sides' species.
    struct Waiting {
        Hit hit;
        int32_t line = 0;
        int32_t sp1 = -1;
        int32_t sp2 = -1;
        bool tooLong = false;
    };
    // False at a hit past the limits, which ends the block.
    const auto handle = [&](const Waiting& w) {
        if (w.tooLong) {
            facts.longLines.push_back(w.line);
            return true;
        }
        const Hit& hit = w.hit;
        if (hit.length1 < minlen_ || hit.length2 < minlen_ || hit.ratio > maxratio_) return true;
        const int32_t sp1 = w.sp1;
        const int32_t sp2 = w.sp2;
        ToplevelFacts one;
        ToplevelFacts two;
        if (sp1 < 0 || !row_.find(sp1, hit.toplevelNo1, one)) return true;
        if (sp2 < 0 || !row_.find(sp2, hit.toplevelNo2, two)) return true;
        const size_t at1 = one.at;
        const size_t at2 = two.at;
        const auto tl1 = static_cast<int32_t>(at1 - row_.base(static_cast<size_t>(sp1)));
        const auto tl2 = static_cast<int32_t>(at2 - row_.base(static_cast<size_t>(sp2)));

        if (!reversePositionFits(hit, two.length)) {
            facts.failLine = w.line;
            facts.failLimit = ParsedBlock::reversePosition;
            facts.failLength = two.length;
            facts.failPosition = hit.position2;
            return false;
        }
        HitRegions r = hitRegions(hit, two.length, distinct_);
        // Anchor 0 cannot be told apart from "no node" once nodes are numbered
        // and exchanged, so such a hit is dropped like a filtered one.
        if (r.anchor1 == 0 || r.anchor2 == 0) return true;
        if (!regionOffsetsFit(r)) {
            const bool first = regionOffset(r.start1, r.anchor1) < INT16_MIN;
            facts.failLine = w.line;
            facts.failLimit = ParsedBlock::regionOffset;
            facts.failLength = first ? 1 : 2;
            facts.failPosition = first ? r.start1 : r.start2;
            return false;
        }

        if (pairCounts != nullptr) {
            ++(*pairCounts)[static_cast<size_t>(sp1) * speciesCount_ + static_cast<size_t>(sp2)];
            ++(*pairCounts)[static_cast<size_t>(sp2) * speciesCount_ + static_cast<size_t>(sp1)];
        }
        if (trace_.active() && traced(hit, sp1, tl1, sp2, tl2)) {
            std::string trace = "read";
            for (int64_t value : {int64_t{sp1}, int64_t{tl1}, int64_t{hit.position1}, int64_t{hit.length1},
                                  int64_t{sp2}, int64_t{tl2}, int64_t{hit.position2}, int64_t{hit.length2}}) {
                trace.push_back('\t');
                appendNumber(trace, value);
            }
            trace.push_back('\n');
            trace_.write(trace);
        }

        ParsedBlock* first = destination(one.owner);
        ParsedBlock* second = destination(two.owner);
        if (first != nullptr) ++first->hits;
        if (second != nullptr && second != first) ++second->hits;
        const int32_t both = at1 == at2 ? 2 : 1;
        if (first != nullptr)
            first->sides[at1 % lists].push_back(
                SideRecord{static_cast<uint32_t>(at1), w.line, both,
                           StagedEdge{r.anchor1, r.start1, sideOneEdge(hit, r, sp2, tl2)}});
        if (second != nullptr)
            second->sides[at2 % lists].push_back(
                SideRecord{static_cast<uint32_t>(at2), w.line, 1,
                           StagedEdge{r.anchor2, r.start2, sideTwoEdge(hit, r, sp1, tl1)}});
        return true;
    };
    // Lines are parsed a few at a time and the facts of their toplevels
    // fetched for all of them before any is handled: spread over a table
    // that the streaming text pushes out of cache, each would be a miss.
    constexpr size_t kBatch = 16;
    Waiting waiting[kBatch];
    size_t held = 0;
    int32_t lineNumber = 0;
    bool stopped = false;
    const auto drain = [&] {
        for (size_t i = 0; i < held; ++i) {
            Waiting& w = waiting[i];
            if (w.tooLong) continue;
            w.sp1 = species_.find(w.hit.speciesNo1, memo1);
            w.sp2 = species_.find(w.hit.speciesNo2, memo2);
            if (w.sp1 >= 0)
                if (const ToplevelFacts* slot = row_.numberedSlot(w.sp1, w.hit.toplevelNo1)) __builtin_prefetch(slot);
            if (w.sp2 >= 0)
                if (const ToplevelFacts* slot = row_.numberedSlot(w.sp2, w.hit.toplevelNo2)) __builtin_prefetch(slot);
        }
        for (size_t i = 0; i < held && !stopped; ++i) {
            if (handle(waiting[i])) continue;
            lineNumber = waiting[i].line;
            stopped = true;
        }
        held = 0;
        return !stopped;
    };
    forEachLine(text, [&](std::string_view line) {
        Waiting& w = waiting[held++];
        w.line = ++lineNumber;
        w.tooLong = line.size() > kMaxLineLength;
        if (!w.tooLong) parseHitLine(line, w.hit);
        return held < kBatch || drain();
    });
    if (!stopped) drain();
    facts.lines = lineNumber;
    // Every process reports the block's lines and stops where it stops.
    for (ParsedBlock& out : to) {
        if (&out == &facts) continue;
        out.lines = facts.lines;
        out.longLines = facts.longLines;
        out.failLine = facts.failLine;
        out.failLimit = facts.failLimit;
        out.failLength = facts.failLength;
        out.failPosition = facts.failPosition;
    }
}

bool BlockParser::traced(const Hit& hit, int32_t sp1, int32_t tl1, int32_t sp2, int32_t tl2) const {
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

}  // namespace trelvik
