#include "input/hits_reader.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "input/block_parser.h"
#include "input/hit_line.h"
#include "input/hit_staging.h"
#include "input/hits_list_blocks.h"
#include "input/parsed_block.h"
#include "input/species_numbers.h"
#include "input/toplevel_row.h"
#include "parallel/comm.h"
#include "parallel/heap_tuning.h"
#include "parallel/ordered_tasks.h"

namespace trelvik {

namespace {

constexpr int kBlockTag = 7301;

class HitsReader {
public:
    HitsReader(const Settings& settings, const ProcessGroup& group, const RunClock& clock, Graph& graph,
               ReadTotals& totals, HceMatrix* hitCounts, DebugTrace& trace, const HitsLimits& limits);
    bool readList(const std::string& listPath);
    // Turns everything staged into the node maps of the owned toplevels.
    void buildGraph();

private:
    // Starts sending the blocks this process parsed to the processes owning
    // their sides; finishShare gathers what the others parsed for it: one
    // ParsedBlock per block of the batch, in order.
    void startShare(std::vector<BlockOutput>& parsed, size_t batch, size_t batchIndex);
    std::vector<const ParsedBlock*> finishShare(std::vector<BlockOutput>& parsed, size_t batch, size_t batchIndex,
                                                std::vector<ParsedBlock>& received);
    // Adds the sides of `blocks` on the toplevels of part `part` of `parts`.
    struct StageResult {
        size_t failBlock = SIZE_MAX;
        int32_t failLine = 0;
    };
    StageResult stageBlocks(const std::vector<const ParsedBlock*>& blocks, const std::vector<Block>& facts,
                            unsigned part, unsigned parts, std::vector<ReadTotals>& counts);
    // True when `extra` more sides would take the toplevel past a limit;
    // adds the nodes it had to count to `newNodes`.
    bool full(size_t toplevel, int64_t extra, int64_t& newNodes);

    // One batch of blocks on its way from the files to the staging.
    struct Batch {
        std::vector<Block> blocks;
        size_t filled = 0;     // blocks in the batch, the same on every process
        bool differs = false;  // this process got fewer blocks than another
        std::vector<const ParsedBlock*> parsed;
        std::vector<StageResult> results;               // per staging part
        std::vector<std::vector<ReadTotals>> counts;    // per staging part, per block
    };
    // The run's reading so far: the file being read and its lines.
    struct Progress {
        ReadTotals counters;
        int64_t fileLines = 0;
    };
    // Prints what the staged batch found, in block order, and adds it to the
    // totals; false at the first failure.
    bool reportBatch(const Batch& batch, const std::vector<std::string>& files, const std::string& listPath,
                     Progress& progress);

    const int32_t rank_;
    const int32_t processes_;
    const unsigned threads_;
    const bool shared_;  // processes parse their share of blocks and pass sides on
    size_t lists_ = 1;   // side lists per parsed block: the most threads of any process
    const RunClock& clock_;
    std::vector<Species>& table_;
    ReadTotals& totals_;
    HceMatrix* hitCounts_ = nullptr;  // null: nothing counted
    DebugTrace& trace_;
    SpeciesNumbers species_;
    const ToplevelRow row_;
    const BlockParser parser_;
    std::vector<ToplevelStaging> staging_;
    std::vector<size_t> seeded_;  // anchors a toplevel had before this stage
    // Per staging part, the toplevels given edges since the end of the last
    // file: at a file's end their anchors are counted for its line.
    std::vector<std::vector<uint32_t>> touched_;
    const HitsLimits limits_;
    // Message buffers and received blocks, kept from round to round.
    std::vector<std::vector<int32_t>> outgoing_;
    std::vector<comm::SendTicket> tickets_;  // the sends of the batch being shared
    std::vector<int32_t> incoming_;
};

HitsReader::HitsReader(const Settings& settings, const ProcessGroup& group, const RunClock& clock, Graph& graph,
                       ReadTotals& totals, HceMatrix* hitCounts, DebugTrace& trace, const HitsLimits& limits)
    : rank_(group.rank),
      processes_(std::max<int32_t>(group.count, 1)),
      // Trace lines come out in reading order only when one thread parses.
      threads_(trace.active() ? 1 : std::max(group.threads, 1u)),
      shared_(group.several() && !trace.active()),
      clock_(clock),
      table_(graph.species),
      totals_(totals),
      trace_(trace),
      species_(settings.speciesByNumber, graph.species.size()),
      row_(graph.species),
      parser_(settings, BlockParser::Group{rank_, processes_, shared_}, graph.species.size(), species_, row_, trace),
      limits_(limits) {
    auto& table = table_;
    staging_.resize(row_.size());
    seeded_.resize(row_.size());
    for (size_t sp = 0; sp < table.size(); ++sp) {
        for (size_t tl = 0; tl < table[sp].toplevels.size(); ++tl) {
            const Toplevel& toplevel = table[sp].toplevels[tl];
            const size_t at = row_.base(sp) + tl;
            staging_[at].anchors.setLength(toplevel.length);
            // Nodes already on a toplevel are found again like any other.
            for (const Node& node : toplevel.nodes.nodes) {
                if (node.key != 0) staging_[at].anchors.insert(node.key);
            }
            seeded_[at] = staging_[at].anchors.size();
        }
    }
    // Only a matrix sized for every species is counted into; process 0
    // counts, or every process its share when they share the parsing.
    if ((rank_ == 0 || shared_) && hitCounts != nullptr && hitCounts->size() >= table.size() &&
        std::all_of(hitCounts->begin(), hitCounts->end(), [&](const auto& row) { return row.size() >= table.size(); }))
        hitCounts_ = hitCounts;
}

void HitsReader::startShare(std::vector<BlockOutput>& parsed, size_t batch, size_t batchIndex) {
    if (!shared_) return;
    const auto processes = static_cast<size_t>(processes_);
    const auto rank = static_cast<size_t>(rank_);
    // Block b of the batch is parsed by process b % processes.
    outgoing_.resize(processes);
    for (auto& words : outgoing_) words.clear();
    for (size_t b = rank; b < batch; b += processes) {
        for (size_t p = 0; p < processes; ++p) {
            if (p != rank) packBlock(parsed[b].to[p], outgoing_[p]);
        }
    }
    // A fast process may be one batch ahead; its messages carry the other tag.
    const int tag = kBlockTag + static_cast<int>(batchIndex % 2);
    tickets_.clear();
    for (size_t p = 0; p < processes; ++p) {
        if (p != rank) tickets_.push_back(comm::sendStart(outgoing_[p].data(), static_cast<int>(outgoing_[p].size()),
                                                          static_cast<int>(p), tag));
    }
}

std::vector<const ParsedBlock*> HitsReader::finishShare(std::vector<BlockOutput>& parsed, size_t batch,
                                                        size_t batchIndex, std::vector<ParsedBlock>& received) {
    std::vector<const ParsedBlock*> blocks(batch);
    if (!shared_) {
        for (size_t b = 0; b < batch; ++b) blocks[b] = &parsed[b].to[0];
        return blocks;
    }
    const auto processes = static_cast<size_t>(processes_);
    const auto rank = static_cast<size_t>(rank_);
    for (size_t b = rank; b < batch; b += processes) blocks[b] = &parsed[b].to[rank];
    const int tag = kBlockTag + static_cast<int>(batchIndex % 2);
    if (received.size() < batch) received.resize(batch);
    for (size_t sources = 0; sources + 1 < processes; ++sources) {
        int source = 0;
        int count = 0;
        comm::waitProbe(tag, source, count);
        incoming_.resize(static_cast<size_t>(count));
        comm::receive(incoming_.data(), count, source, tag);
        const int32_t* at = incoming_.data();
        for (size_t b = static_cast<size_t>(source); b < batch; b += processes) {
            unpackBlock(at, received[b]);
            blocks[b] = &received[b];
        }
    }
    for (comm::SendTicket ticket : tickets_) comm::sendWait(ticket);
    tickets_.clear();
    return blocks;
}

bool HitsReader::full(size_t toplevel, int64_t extra, int64_t& newNodes) {
    ToplevelStaging& staging = staging_[toplevel];
    if (static_cast<int64_t>(staging.edges.size()) + extra > limits_.toplevelEdges) return true;
    // Every edge not yet counted may bring a node: only near the limit do
    // they need counting.
    const auto uncounted = static_cast<int64_t>(staging.edges.size() - staging.counted);
    if (static_cast<int64_t>(staging.anchors.size()) + uncounted + extra <= limits_.toplevelNodes) return false;
    newNodes += staging.countAnchors();
    return static_cast<int64_t>(staging.anchors.size()) + extra > limits_.toplevelNodes;
}

HitsReader::StageResult HitsReader::stageBlocks(const std::vector<const ParsedBlock*>& blocks,
                                                const std::vector<Block>& facts, unsigned part, unsigned parts,
                                                std::vector<ReadTotals>& counts) {
    // Each toplevel belongs to one list and each list to one part, so its
    // edges keep block and line order whichever thread stages the other
    // toplevels. Sides wait in small batches, so that the memory they touch
    // (a random toplevel's staging and staging end) is fetched ahead of use.
    auto& staging = staging_;
    std::vector<uint32_t>& touched = touched_[part];
    constexpr size_t kAhead = 32;
    const SideRecord* pending[kAhead];
    for (size_t b = 0; b < blocks.size(); ++b) {
        ReadTotals& count = counts[b];
        // A part with several lists stops at the earliest line past a limit.
        int32_t failLine = 0;
        for (size_t list = part; list < blocks[b]->sides.size(); list += parts) {
            const std::vector<SideRecord>& sides = blocks[b]->sides[list];
            size_t next = 0;
            bool failed = false;
            while (next < sides.size() && !failed) {
                size_t waiting = 0;
                for (; next < sides.size() && waiting < kAhead; ++next) {
                    const SideRecord& side = sides[next];
                    // The staging records of the next batch are fetched now.
                    if (next + kAhead < sides.size()) __builtin_prefetch(&staging[sides[next + kAhead].toplevel]);
                    ToplevelStaging& target = staging[side.toplevel];
                    __builtin_prefetch(target.edges.data() + target.edges.size(), 1);
                    pending[waiting++] = &side;
                }
                for (size_t i = 0; i < waiting; ++i) {
                    const SideRecord& side = *pending[i];
                    if (full(side.toplevel, side.need, count.nodeCount)) {
                        if (failLine == 0 || side.line < failLine) failLine = side.line;
                        failed = true;
                        break;
                    }
                    ToplevelStaging& target = staging[side.toplevel];
                    std::vector<StagedEdge>& edges = target.edges;
                    if (edges.size() == target.counted) touched.push_back(side.toplevel);
                    if (edges.size() == edges.capacity()) growStaging(edges);
                    edges.push_back(side.staged);
                    ++count.edgeCount;
                    count.power += side.staged.edge.fromLength;
                }
            }
        }
        if (failLine != 0) return StageResult{b, failLine};
        if (facts[b].lastOfFile) {
            for (uint32_t toplevel : touched) count.nodeCount += staging[toplevel].countAnchors();
            touched.clear();
        }
    }
    return {};
}

bool HitsReader::reportBatch(const Batch& batch, const std::vector<std::string>& files, const std::string& listPath,
                             Progress& progress) {
    StageResult first;
    for (const StageResult& r : batch.results) {
        if (r.failBlock < first.failBlock || (r.failBlock == first.failBlock && r.failLine < first.failLine))
            first = r;
    }
    ReadTotals& counters = progress.counters;
    for (size_t b = 0; b < batch.filled; ++b) {
        const Block& block = batch.blocks[b];
        const ParsedBlock& facts = *batch.parsed[b];
        const std::string& path = files[block.file];
        if (counters.fileCount == 0) counters.fileCount = 1;
        int32_t stopLine = facts.failLine;
        std::string limitText;
        if (stopLine != 0 && facts.failLimit == ParsedBlock::regionOffset) {
            limitText = "side " + std::to_string(facts.failLength) + " starts at " +
                        std::to_string(facts.failPosition) +
                        ", too far before its toplevel's start for a 16-bit offset from its node";
        } else if (stopLine != 0) {
            limitText = "the reverse-strand position 2 * " + std::to_string(facts.failLength) + " - " +
                        std::to_string(facts.failPosition) + " + 2 passes " + std::to_string(INT32_MAX);
        }
        if (first.failBlock == b && (stopLine == 0 || first.failLine <= stopLine)) {
            stopLine = first.failLine;
            limitText = "a toplevel would pass " + std::to_string(limits_.toplevelEdges) + " edges or " +
                        std::to_string(limits_.toplevelNodes) + " nodes";
        }
        for (int32_t line : facts.longLines) {
            if (stopLine != 0 && line > stopLine) break;
            std::cout << "Line longer than " << kMaxLineLength << " characters in hits file " << path
                      << ", line=" << progress.fileLines + line << ": skipped\n";
        }
        if (stopLine != 0) {
            std::cout << "Hit past the limits in hits file " << path << ", line=" << progress.fileLines + stopLine
                      << ": " << limitText << '\n';
            return false;
        }
        counters.lineCount += facts.lines;
        counters.hitCount += facts.hits;
        for (const auto& part : batch.counts) {
            counters.nodeCount += part[b].nodeCount;
            counters.edgeCount += part[b].edgeCount;
            counters.power += part[b].power;
        }
        progress.fileLines += facts.lines;
        if (!block.lastOfFile) continue;
        std::cout << clock_.minutes() << " m: " << path << " hits=" << counters.hitCount << "/"
                  << counters.lineCount << " nodes=" << counters.nodeCount << " edges=" << counters.edgeCount
                  << " power=" << counters.power << std::endl;
        totals_ += counters;
        counters = ReadTotals{};
        if (block.readFailed) {
            std::cout << "Cannot read input file " << path << ", line=" << progress.fileLines + 1 << '\n';
            return false;
        }
        progress.fileLines = 0;
    }
    if (batch.differs) {
        std::cout << "Hits files read differently by another process of the group: " << listPath << '\n';
        return false;
    }
    return true;
}

bool HitsReader::readList(const std::string& listPath) {
    // Each block is parsed by one thread of one process, and its sides are
    // staged in block order, so the graph does not depend on who parsed what.
    const size_t parsers = shared_ ? static_cast<size_t>(processes_) : 1;
    // The processes of a group must cut the same rounds, whatever threads
    // each has; a process with fewer threads parses its blocks in turn.
    const size_t perProcess = shared_ ? static_cast<size_t>(comm::agreeMax(static_cast<int32_t>(threads_))) : threads_;
    // Each thread holds the text and parsed sides of two blocks (one batch
    // staged while the next is parsed), so blocks shrink as threads grow and
    // a round holds about the same text at any thread count: with 4 MiB
    // blocks at 15 threads the peak went from 47 to 68 bytes per edge.
    constexpr size_t kRoundText = size_t{16} << 20;
    constexpr size_t kLeastBlock = size_t{1} << 20;
    const size_t blockBytes = std::min(limits_.blockBytes, std::max(kLeastBlock, kRoundText / std::max<size_t>(perProcess, 1)));
    BlockSource source(listPath, blockBytes);
    lists_ = perProcess;
    touched_.assign(threads_, {});
    const size_t perBatch = parsers * perProcess;
    const size_t speciesCount = table_.size();
    // Batches move through reading, parsing and staging one step a round.
    // With several threads the three steps of three batches share a round,
    // so that no thread waits for the slowest of one step: while one stages,
    // the other parses or reads. So do they in a group, where every round
    // ends in an agreement of all processes: three steps a round wait a
    // third as often for the slowest. One thread alone (as with a trace)
    // takes one step a round, so that nothing is parsed ahead of a failure.
    // The steps of a batch see the same slots: three batches for the
    // blocks' records, two for texts and parsed sides.
    const bool overlap = perProcess > 1 || shared_;
    Batch batches[3];
    for (Batch& batch : batches) batch.blocks.resize(perBatch);
    std::vector<std::vector<char>> texts[2];
    std::vector<BlockOutput> parsed[2];
    std::vector<ParsedBlock> received[2];
    // Pair counts per parsing slot; a batch's are added once it is reported,
    // so batches parsed ahead of a failure count nothing.
    std::vector<std::vector<int64_t>> pairCounts[2];
    std::vector<int64_t> pairTotal(hitCounts_ != nullptr ? speciesCount * speciesCount : 0, 0);
    for (int slot = 0; slot < 2; ++slot) {
        texts[slot].resize(perBatch);
        parsed[slot].resize(perBatch);
        pairCounts[slot].assign(hitCounts_ != nullptr ? perProcess : 0, std::vector<int64_t>(pairTotal.size(), 0));
    }
    const auto& files = source.files();
    Progress progress;
    bool ok = true;
    bool stopped = false;  // by a failure of this process or another
    bool reading = true;
    constexpr size_t kNone = SIZE_MAX;
    size_t toRead = 0;  // the next batch to read
    size_t toParse = kNone;
    size_t toStage = kNone;
    while (reading || toParse != kNone || toStage != kNone) {
        // This round's steps, the longest first: staging parts, parsing, reading.
        const bool stage = toStage != kNone;
        const bool parse = toParse != kNone && (overlap || !stage);
        const bool read = reading && (overlap || (!stage && !parse));
        std::vector<std::function<void()>> steps;
        if (stage) {
            Batch& batch = batches[toStage % 3];
            batch.counts.assign(threads_, std::vector<ReadTotals>(batch.filled));
            batch.results.assign(threads_, StageResult{});
            for (unsigned part = 0; part < threads_; ++part) {
                steps.push_back([this, &batch, part] {
                    batch.results[part] =
                        stageBlocks(batch.parsed, batch.blocks, part, threads_, batch.counts[part]);
                });
            }
        }
        if (parse) {
            const Batch& batch = batches[toParse % 3];
            const size_t slot = toParse % 2;
            size_t own = 0;
            for (size_t b = shared_ ? static_cast<size_t>(rank_) : 0; b < batch.filled; b += parsers, ++own) {
                std::vector<int64_t>* counts = pairCounts[slot].empty() ? nullptr : &pairCounts[slot][own];
                steps.push_back([this, &texts, &parsed, slot, b, counts] {
                    parser_.parse(texts[slot][b], parsed[slot][b], counts, lists_);
                });
            }
        }
        size_t got = 0;
        if (read) {
            steps.push_back([&, batchIndex = toRead] {
                Batch& batch = batches[batchIndex % 3];
                auto& text = texts[batchIndex % 2];
                // Only the blocks this process parses are read whole.
                while (got < perBatch &&
                       source.next(batch.blocks[got], text[got], !shared_ || got % parsers == static_cast<size_t>(rank_)))
                    ++got;
            });
        }
        runTasks(steps.size(), threads_, [&steps](size_t i) { steps[i](); });

        // The sides parsed travel while the staged batch is reported and the
        // round agreed.
        if (parse) startShare(parsed[toParse % 2], batches[toParse % 3].filled, toParse);
        if (stage) {
            Batch& batch = batches[toStage % 3];
            ok = reportBatch(batch, files, listPath, progress);
            for (std::vector<int64_t>& counted : pairCounts[toStage % 2]) {
                for (size_t i = 0; i < counted.size(); ++i) pairTotal[i] += counted[i];
                std::fill(counted.begin(), counted.end(), 0);
            }
        }
        // One agreement a round: whether any process failed in staging, and
        // the most and fewest blocks read.
        int32_t agreed[3] = {ok ? 0 : 1, static_cast<int32_t>(got), -static_cast<int32_t>(got)};
        if (shared_) comm::agreeMax(agreed, 3);
        // Every process takes in what was sent to it, even when the run stops.
        if (parse) {
            Batch& batch = batches[toParse % 3];
            batch.parsed = finishShare(parsed[toParse % 2], batch.filled, toParse, received[toParse % 2]);
        }
        if (stage) {
            // A process stopped by another's failure has not failed itself: the
            // one that failed says why, and the driver ends the whole group.
            if (agreed[0] != 0) stopped = true;
            if (!ok || stopped) break;
            toStage = kNone;
        }
        if (parse) {
            toStage = toParse;
            toParse = kNone;
        }
        if (read) {
            Batch& batch = batches[toRead % 3];
            batch.filled = got;
            batch.differs = false;
            // Every process reads the same list; should one get fewer blocks, all
            // go on with the fewest, and that one fails: with the message of a
            // file it alone cannot read, or as one whose files differ.
            if (shared_) {
                const auto most = static_cast<size_t>(agreed[1]);
                batch.differs =
                    got < most && source.failure().empty() && !(got > 0 && batch.blocks[got - 1].readFailed);
                batch.filled = static_cast<size_t>(-agreed[2]);
            }
            if (batch.filled == 0 && source.end() != ListEnd::none && !batch.differs) {
                reading = false;
            } else {
                toParse = toRead++;
                // A short batch is the last: the list has ended or failed somewhere.
                if (batch.filled < perBatch) reading = false;
            }
        }
    }
    if (ok && !stopped && !source.failure().empty()) {
        std::cout << source.failure() << '\n';
        ok = false;
    }
    if (hitCounts_ != nullptr) {
        for (size_t a = 0; a < speciesCount; ++a)
            for (size_t b = 0; b < speciesCount; ++b) (*hitCounts_)[a][b] += pairTotal[a * speciesCount + b];
        if (shared_) {
            for (auto& row : *hitCounts_) comm::reduceSum(row.data(), static_cast<int>(row.size()));
            if (rank_ != 0)
                for (auto& row : *hitCounts_) std::fill(row.begin(), row.end(), 0);
        }
    }
    return ok;
}

void HitsReader::buildGraph() {
    auto& table = table_;
    // Counts first, then the anchor sets are done with: free them all before
    // the maps grow.
    std::vector<std::pair<size_t, size_t>> toplevels;
    for (size_t sp = 0; sp < table.size(); ++sp) {
        for (size_t tl = 0; tl < table[sp].toplevels.size(); ++tl) {
            const size_t at = row_.base(sp) + tl;
            Toplevel& toplevel = table[sp].toplevels[tl];
            // Edges of a file that ended early are not counted yet.
            staging_[at].countAnchors();
            toplevel.nodeCount += static_cast<int32_t>(staging_[at].anchors.size() - seeded_[at]);
            toplevel.edgeCount += static_cast<int32_t>(staging_[at].edges.size());
            staging_[at].anchors.release();
            toplevels.emplace_back(sp, tl);
        }
    }
    // Toplevels are independent. Each thread builds the toplevels it staged,
    // so that it frees the staging its own allocator arena gave: threads
    // freeing each other's blocks wait for the arenas' locks. A thread done
    // with its own takes over the rest of another's: cores of shared
    // machines often run at different speeds, and a fixed split waits for
    // the slower.
    std::vector<std::vector<size_t>> parts(threads_);
    for (size_t i = 0; i < toplevels.size(); ++i) parts[i % lists_ % threads_].push_back(i);
    std::vector<std::atomic<size_t>> taken(threads_);
    runTasks(threads_, threads_, [&](size_t part) {
        std::vector<StagedEdge> scratch;
        for (size_t k = 0; k < threads_; ++k) {
            const size_t from = (part + k) % threads_;
            for (size_t n; (n = taken[from]++) < parts[from].size();) {
                auto [sp, tl] = toplevels[parts[from][n]];
                buildNodeMap(table[sp].toplevels[tl], staging_[row_.base(sp) + tl], scratch);
            }
        }
    });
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
