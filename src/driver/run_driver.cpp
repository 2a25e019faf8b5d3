#include "driver/run_driver.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/exit_codes.h"
#include "driver/lifecycle.h"
#include "driver/output_plan.h"
#include "driver/output_taking.h"
#include "dump/dump_files.h"
#include "dump/dump_manifest.h"
#include "dump/edge_pairs.h"
#include "dump/dump_rebuild.h"
#include "dump/dump_writer.h"
#include "exchange/broadcast_nodes.h"
#include "exchange/edge_queues.h"
#include "exchange/gather_star_edges.h"
#include "graph/debug_trace.h"
#include "graph/graph.h"
#include "input/hits_reader.h"
#include "input/toplevel_reader.h"
#include "io/parent_directory.h"
#include "io/output_commit.h"
#include "io/output_locks.h"
#include "io/partial_files.h"
#include "io/report_line.h"
#include "io/run_lock.h"
#include "output/hub_file.h"
#include "output/star_file.h"
#include "output/target_index.h"
#include "parallel/comm.h"
#include "parallel/heap_tuning.h"
#include "parallel/ordered_tasks.h"
#include "parallel/process_group.h"
#include "parallel/run_clock.h"
#include "settings/command_line.h"
#include "settings/configuration.h"
#include "settings/settings.h"
#include "stats/hce_counts.h"
#include "stats/measure_graph.h"

namespace trelvik {

namespace {

// Everything a run holds from start-up to its end.
class Run {
public:
    Run(const Settings& settings, ProcessGroup& group)
        : settings_(settings),
          group_(group),
          clock_(group.mpi),
          dump_{settings.dump},
          newDump_{settings.dump, ".partial"},
          trace_(settings.debugProbes, settings.common, group.rank),
          lastReading_(clock_.start()) {
        for (const SpeciesEntry& entry : settings.species) {
            Species species;
            species.number = entry.number;
            species.organismId = entry.organismId;
            species.name = entry.name;
            species.code = entry.code;
            species.sequenceFile = entry.sequenceFile;
            graph_.species.push_back(std::move(species));
            idWidth_ = std::max(idWidth_, static_cast<int32_t>(entry.organismId.size()));
        }
    }

    // For a failure of this process alone, while the others wait for it.
    [[noreturn]] void abort(ExitCode code) { abortRun(code, group_); }
    // For a point every process reaches.
    void endIfAnyFailed(bool failedHere, ExitCode code) { trelvik::endIfAnyFailed(failedHere, code, group_); }

    void printBanner(int argc, char** argv) const;
    // Reads sequences and hits and builds the final graph into the dump; the
    // number of dump sections written, or nothing for a statonly run, which
    // ends after the first measurement.
    std::optional<int32_t> buildGraph();
    void writeOutputs(int32_t dumpSections);
    // Set once the graph is dumped and this process holds every node and the
    // edges of the species whose star files it writes.
    bool starEdgesHeld_ = false;
    void finish();

private:
    void stageLine(std::string_view text) {
        enterStage(text.substr(text.find_first_not_of(" m:")));
        lastReading_ = clock_.now();
        std::cout << '\n' << clock_.minutesAt(lastReading_) << text << std::endl;
    }
    static void printFigures(const std::string& figures) { std::cout << figures << std::flush; }
    std::ostream& plainLine(std::ostream& out = std::cout) {
        lastReading_ = clock_.now();
        return out << clock_.minutesAt(lastReading_);
    }
    void openDebugTrace();
    void printReadTotals(const ReadTotals& totals);
    void writeDump();
    void writeStarFiles(int32_t dumpSections);
    void checkManifest(int32_t dumpSections);
    void checkEdgePairs(EdgePairSums& pairs);
    // Files this process writes, under their partial names until the commit.
    void holdPartials(const std::vector<std::string>& finals);
    // Every output of the run, on process 0, with the code of its kind.
    struct Output {
        std::string path;
        ExitCode code;
    };
    std::vector<Output> runOutputs() const;
    // The partial files are process 0's to name, or to remove on a failure.
    void handOver();
    // All outputs of the run take their names together, on process 0, once
    // every process has written its own.
    void commit();

    const Settings& settings_;
    ProcessGroup& group_;
    const RunClock clock_;
    const DumpFiles dump_;
    // The dump this run writes, read back before it takes its names.
    const DumpFiles newDump_;
    Graph graph_;
    std::optional<HceCounts> counts_;
    std::vector<std::string> partials_;
    bool dumped_ = false;
    bool outputsWritten_ = false;
    DebugTrace trace_;
    // The clock reading of the last progress line.
    double lastReading_;
    int32_t idWidth_ = 0;
};

void Run::printBanner(int argc, char** argv) const {
    std::string head = "\nTrelvik v.";
    head.append(kVersion).append(" run");
    if (group_.count > 1) head.append("*").append(std::to_string(group_.count));
    head.append(":");
    for (int i = 1; i < argc; ++i) head.append(" ").append(argv[i]);
    std::cout << head;
    if (group_.root()) std::cerr << head;
    std::cout << "\nA total of " << graph_.species.size() << " organism IDs read:\n";
    for (const Species& s : graph_.species) std::cout << std::setw(4) << s.number << ' ' << s.organismId << '\n';
    std::cout << std::endl;
    if (group_.root()) std::cerr << "\nA total of " << graph_.species.size() << " organism IDs read.\n";
}

void Run::openDebugTrace() {
    const std::string path = dump_.debugTrace(group_.rank, group_.mpi);
    // The trace lives in the dump folder, which a first run may not have yet.
    ensureParentDirectory(path);
    const bool opened = trace_.open(path);
    if (!opened) std::cout << "Cannot create file " << path << '\n';
    endIfAnyFailed(!opened, ExitCode::debugTrace);
}

void Run::printReadTotals(const ReadTotals& totals) {
    std::cout << '\n';
    plainLine() << " m: " << (group_.mpi ? "Local" : "Global") << " read: files=" << totals.fileCount
                << " hits=" << totals.hitCount << "/" << totals.lineCount << " nodes=" << totals.nodeCount
                << " edges=" << totals.edgeCount << " power=" << totals.power << '\n';
    if (!group_.mpi) return;
    int64_t sums[4] = {totals.hitCount, totals.nodeCount, totals.edgeCount, totals.power};
    comm::reduceSum(sums, 4);
    if (group_.root()) {
        plainLine() << " m: Global read: files=" << totals.fileCount << " hits=" << sums[0] << "/"
                    << totals.lineCount << " nodes=" << sums[1] << " edges=" << sums[2] << " power=" << sums[3]
                    << '\n';
    }
}

std::optional<int32_t> Run::buildGraph() {
    // No later stage reads the letters; counting them keeps every check.
    endIfAnyFailed(!readToplevels(graph_, group_.count, SequenceLetters::count, group_.threads), ExitCode::sequences);
    plainLine() << " m: All-process toplevel sequences read:\n";
    for (const Species& s : graph_.species)
        std::cout << std::setw(4) << s.number << ' ' << s.organismId << " \t" << s.toplevelCount << '\n';
    std::cout << '\n';

    if (!settings_.debugProbes.empty() && !settings_.dump.empty()) openDebugTrace();
    if (!settings_.hcecount.empty()) {
        // Process 0 alone opens the counts file.
        if (group_.root()) {
            ensureParentDirectory(settings_.hcecount);
            // Held before it exists: an interrupt while it is being created
            // must still remove it.
            if (!HceCounts::writesInPlace(settings_.hcecount)) holdPartials({settings_.hcecount});
        }
        counts_.emplace(settings_.hcecount, graph_, group_);
        endIfAnyFailed(!counts_->opened(), ExitCode::hceCounts);
    }
    HceCounts* const counts = counts_ ? &*counts_ : nullptr;
    // A hits file that cannot be read leaves the graph incomplete on this
    // process; the whole run ends rather than carrying on with a part.
    ReadTotals totals;
    endIfAnyFailed(!readHits(settings_, group_, clock_, graph_, totals, counts ? &counts->matrix() : nullptr, trace_),
                   ExitCode::hits);
    // What the reading freed goes back while the next stages work, which
    // free little before queueing trims again; one thread trims once there.
    std::optional<Aside> readingFreed;
    if (group_.threads > 1 && !settings_.statonly) readingFreed.emplace(releaseFreedHeap, true);
    if (counts && group_.root()) counts->writeHitCountBlock(graph_);
    printReadTotals(totals);

    stageLine(" m: Measuring initial graph...");
    const GraphFigures initial = measureGraph(graph_, group_);
    printFigures(initial.text);
    if (settings_.statonly) {
        // The counts, block 1 alone, are all a statonly run writes.
        endIfAnyFailed(counts != nullptr && !counts->close(), ExitCode::hceCounts);
        handOver();
        commit();
        stageLine(" m: Finished OK.");
        finishRun(group_);
        return std::nullopt;
    }
    {
        stageLine(" m: Queueing outbound edges...");
        EdgeQueues queues(group_.count, group_.rank);
        if (!queues.queueOutbound(graph_, settings_, group_, trace_)) abort(ExitCode::invalidQueue);
        stageLine(" m: Measuring aggregated graph...");
        // Merging moves edges between nodes and keeps each one's length.
        const std::string aggregated = measureGraph(graph_, group_, initial.power).text;
        printFigures(aggregated);
        stageLine(" m: Exchanging queues...");
        if (!queues.exchange(graph_, settings_, group_)) abort(ExitCode::invalidQueue);
        stageLine(" m: Relinking inbound edges...");
        // Relinking passes no messages, so every process reaches its end.
        endIfAnyFailed(!queues.relinkInbound(graph_, group_, trace_), ExitCode::missingEdge);
        // No later stage reads the queues, half a gigabyte on the bench set:
        // one thread unmapping them took 60 ms between the dump and the star
        // files, so they go back while the graph is dumped.
        const Aside queuesDone(freeing(std::move(queues.queues)), group_.threads > 1);
        stageLine(" m: The graph with nodes and edges agreed.");
        // Relinking only rewrites where edges point: nodes, edges and
        // lengths, all the figures count, are as aggregated.
        printFigures(aggregated);
        stageLine(" m: Broadcasting nodes over processes...");
        if (!broadcastNodes(graph_, group_, settings_.portion)) abort(ExitCode::broadcastNode);
        stageLine(" m: The final graph built.");
        // Broadcasting numbers the owned nodes and adds other processes'
        // nodes, which no process measures: the figures stay as they were.
        printFigures(aggregated);
        if (!settings_.dump.empty()) writeDump();
        if (group_.mpi) comm::barrier();
        if (counts) {
            counts->writeEdgeCountBlock(graph_, group_);
            endIfAnyFailed(!counts->close(), ExitCode::hceCounts);
        }
        // The graph just dumped holds what the star files would read back.
        if (!settings_.dump.empty()) {
            if (group_.several()) gatherStarEdges(graph_, group_);
            starEdgesHeld_ = true;
        }
    }
    return group_.count;
}

// The dump goes to partial files that take their names with the run's other
// outputs, so a failed run leaves the previous dump as it was.
void Run::writeDump() {
    holdPartials(dumpFilesOf(graph_, group_, dump_));
    std::vector<DumpFileFacts> facts;
    endIfAnyFailed(!trelvik::writeDump(graph_, group_, dump_, settings_.distinct, &facts), ExitCode::dumpWrite);
    dumped_ = true;
    // The manifest, last, lists every process's files: process 0 learns
    // their sizes and checksums by a sum in which each process gives its own.
    std::vector<DumpFileFacts> all;
    if (group_.several()) {
        std::vector<std::string> names;
        size_t mine = 0;
        for (int32_t rank = 0; rank < group_.count; ++rank) {
            ProcessGroup writer = group_;
            writer.rank = rank;
            if (rank == group_.rank) mine = names.size();
            for (std::string& name : dumpFilesOf(graph_, writer, dump_)) names.push_back(std::move(name));
        }
        std::vector<int64_t> values(2 * names.size(), 0);
        for (size_t i = 0; i < facts.size(); ++i) {
            values[2 * (mine + i)] = static_cast<int64_t>(facts[i].bytes);
            values[2 * (mine + i) + 1] = static_cast<int64_t>(facts[i].checksum);
        }
        comm::reduceSum(values.data(), static_cast<int>(values.size()));
        for (size_t i = 0; group_.root() && i < names.size(); ++i)
            all.push_back({names[i], static_cast<uint64_t>(values[2 * i]), static_cast<uint64_t>(values[2 * i + 1])});
    } else {
        all = std::move(facts);
    }
    bool listed = true;
    if (group_.root()) {
        holdPartials({dump_.manifest()});
        listed = writeDumpManifest(dump_, all);
    }
    endIfAnyFailed(!listed, ExitCode::dumpWrite);
}

void Run::holdPartials(const std::vector<std::string>& finals) {
    for (const std::string& path : finals) partials_.push_back(partialName(path));
    setTemporaryFiles(partials_);
}

std::vector<Run::Output> Run::runOutputs() const {
    std::vector<Output> outputs;
    if (dumped_) {
        for (int32_t rank = 0; rank < group_.count; ++rank) {
            ProcessGroup writer = group_;
            writer.rank = rank;
            for (std::string& path : dumpFilesOf(graph_, writer, dump_))
                outputs.push_back({std::move(path), ExitCode::dumpWrite});
        }
        outputs.push_back({dump_.manifest(), ExitCode::dumpWrite});
    }
    if (outputsWritten_) {
        for (const Species& species : graph_.species)
            outputs.push_back({starFilePath(settings_.starname, species.organismId), ExitCode::starFile});
        outputs.push_back({settings_.hubname, ExitCode::hubFile});
    }
    if (counts_ && counts_->partial()) outputs.push_back({settings_.hcecount, ExitCode::hceCounts});
    return outputs;
}

void Run::handOver() {
    std::vector<std::string> all;
    if (group_.root())
        for (const Output& output : runOutputs()) all.push_back(partialName(output.path));
    setTemporaryFiles(std::move(all));
}

void reportUnnamed(const std::string& path, ExitCode code) {
    switch (code) {
    case ExitCode::starFile:
        std::cout << "Can't create star file " << path << '\n';
        break;
    case ExitCode::hubFile:
        std::cout << "Can't create hub file " << path << '\n';
        break;
    case ExitCode::hceCounts:
        std::cout << "Cannot write HCE counts to " << path << '\n';
        break;
    default:
        std::cout << "Cannot dump to " << path << '\n';
        break;
    }
}

void Run::commit() {
    int32_t code = 0;
    if (group_.root()) {
        const std::vector<Output> outputs = runOutputs();
        // Refused before the first rename: a commit stopped half way would
        // leave a mix until the next run.
        for (const Output& output : outputs) {
            if (!blocksRename(output.path)) continue;
            reportUnnamed(output.path, output.code);
            code = static_cast<int32_t>(output.code);
            break;
        }
        if (code == 0 && !outputs.empty()) {
            std::vector<std::string> finals;
            for (const Output& output : outputs) finals.push_back(output.path);
            // One file takes its name by one rename, which needs no journal.
            const std::string journal = finals.size() > 1 ? dump_.commitJournal() : std::string();
            size_t failed = 0;
            std::string error;
            beginCommit();
            const bool committed = commitOutputs(journal, finals, failed, error);
            // Once the journal stands, the partial files are the next run's to name.
            if (committed || (failed < finals.size() && !journal.empty())) setTemporaryFiles({});
            endCommit();
            if (!committed && failed < finals.size()) {
                reportUnnamed(finals[failed], outputs[failed].code);
                if (!journal.empty())
                    std::cout << "The outputs stopped taking their names at " << error
                              << "; the next run on them finishes from " << journal << '\n';
                code = static_cast<int32_t>(outputs[failed].code);
            } else if (!committed) {
                std::cout << "Cannot write the commit journal " << error << '\n';
                code = static_cast<int32_t>(ExitCode::dumpWrite);
            }
        }
    }
    if (group_.several()) comm::broadcast(&code, 1, 0);
    endIfAnyFailed(group_.root() && code != 0, static_cast<ExitCode>(code));
    setTemporaryFiles({});
}

void Run::writeOutputs(int32_t dumpSections) {
    if (group_.mpi) comm::barrier();
    stageLine(" m: Writing the graph to output files...\n");
    // A run that has just dumped its graph reads its own dump, not yet named.
    const DumpFiles& dump = dumped_ ? newDump_ : dump_;
    if (dumpSections != 0 && !dumped_) {
        // The section count first, whose message says more than a file of
        // another count missing from the manifest.
        endIfAnyFailed(!checkDumpSections(dump, dumpSections), ExitCode::rebuild);
        checkManifest(dumpSections);
    }
    if (dumpSections != 0) {
        const bool sameSpecies = !group_.root() || checkDumpSpecies(dump, graph_.species);
        if (!sameSpecies) std::cout << "Inconsistent species - cannot use the dump.\n";
        endIfAnyFailed(!sameSpecies, ExitCode::dumpSpecies);
        const size_t speciesCount = graph_.species.size();
        size_t failed = 0;
        const bool sections = checkDumpSections(dump, dumpSections);
        // A process that has just built and dumped the graph holds what the
        // rebuild would read back.
        const bool rebuilt =
            sections && (starEdgesHeld_ ||
            runOrderedTasks(
                speciesCount, taskThreads(speciesCount, group_.threads), [](size_t) {},
                [&](size_t i) { return rebuildSpecies(graph_.species[i], static_cast<int32_t>(i), dump, dumpSections); },
                [&](size_t i, bool ok) {
                    failed = i;
                    return ok;
                }));
        if (sections && !rebuilt)
            std::cout << "Cannot rebuild species #" << failed << " (" << graph_.species[failed].organismId << ")\n";
        endIfAnyFailed(!rebuilt, ExitCode::rebuild);
    }
    writeStarFiles(dumpSections);
}

// This process's share of the star files, all resolving targets through one
// index of the rebuilt nodes, then the hub file on process 0. Each goes to a
// partial file, and all take their names with the run's other outputs once
// every process has written all of its files: a failed run leaves the
// previous outputs as they were.
void Run::writeStarFiles(int32_t dumpSections) {
    const DumpFiles& dump = dumped_ ? newDump_ : dump_;
    std::vector<int32_t> mine;
    for (int32_t i = group_.rank; i < static_cast<int32_t>(graph_.species.size()); i += group_.count) mine.push_back(i);
    std::vector<std::string> names;
    for (int32_t s : mine) names.push_back(starFilePath(settings_.starname, graph_.species[s].organismId));
    if (group_.root()) names.push_back(settings_.hubname);
    holdPartials(names);
    outputsWritten_ = true;

    const TargetIndex targets(graph_.species, group_.threads);
    std::vector<int64_t> written(mine.size(), 0);
    // Edges read from a dump must pair up with their reciprocals, which
    // may have been read by another process.
    EdgePairSums pairs(starEdgesHeld_ ? 0 : graph_.species.size());
    // Every node the dump describes is in memory by now, rebuilt from its
    // node lines or just built and dumped: the hub file needs no reading.
    // A run that has just built the graph checks no edge pairs after the
    // star files, so its hub file is written beside them, as the last task,
    // whose messages come after theirs.
    const bool hubFromGraph = dumpSections != 0;
    const bool hubBeside = group_.root() && hubFromGraph && starEdgesHeld_;
    bool hubWritten = false;
    auto writeHub = [&] {
        hubWritten = hubFromGraph ? writeHubFileFromGraph(graph_.species, settings_.hubname, settings_.distinct,
                                                          partialName(settings_.hubname))
                                  : writeHubFile(graph_.species, dump, dumpSections, settings_.hubname,
                                                 settings_.distinct, partialName(settings_.hubname));
    };
    std::cout << std::left;
    bool starsWritten = true;
    if (starEdgesHeld_) {
        // The star files in pieces on the threads, and the hub file beside
        // them on a thread of its own; what each says comes out in order.
        std::vector<StarFileJob> jobs;
        for (size_t k = 0; k < mine.size(); ++k)
            jobs.push_back({&graph_.species[mine[k]], mine[k], names[k], partialName(names[k]), -1, {}});
        std::ostringstream hubLines;
        auto hubAside = [&] {
            std::ostream* const before = reportTarget;
            reportTarget = &hubLines;
            writeHub();
            reportTarget = before;
        };
        const bool hubFirst = hubBeside && group_.threads > 1;
        writeStarFilesFromGraph(jobs, targets, group_.threads, kStarPieceBytes,
                                hubFirst ? std::function<void()>(hubAside) : std::function<void()>());
        const bool starsFine =
            std::all_of(jobs.begin(), jobs.end(), [](const StarFileJob& job) { return job.written != -1; });
        if (hubBeside && !hubFirst && starsFine) hubAside();
        for (const StarFileJob& job : jobs) {
            std::cout << std::setw(idWidth_) << job.species->organismId << " : " << job.messages << std::flush;
            if (job.written == -1) {
                starsWritten = false;
                break;
            }
            std::cout << static_cast<uint64_t>(job.written) << " edges written" << std::endl;
        }
        if (starsWritten) std::cout << hubLines.str() << std::flush;
    }
    const size_t tasks = starEdgesHeld_ ? 0 : mine.size();
    starsWritten = starsWritten && runOrderedTasks(
        tasks, taskThreads(tasks, group_.threads),
        [&](size_t k) {
            std::cout << std::setw(idWidth_) << graph_.species[mine[k]].organismId << " : " << std::flush;
        },
        [&](size_t k) {
            written[k] = writeStarFile(graph_.species[mine[k]], mine[k], dump, dumpSections, targets, names[k],
                                       partialName(names[k]));
            if (written[k] == -1) return false;
            pairs.addSpecies(mine[k], graph_.species[mine[k]]);
            return true;
        },
        [&](size_t k, bool ok) {
            if (ok) std::cout << static_cast<uint64_t>(written[k]) << " edges written" << std::endl;
            return ok;
        });
    endIfAnyFailed(!starsWritten, ExitCode::starFile);
    if (!starEdgesHeld_) checkEdgePairs(pairs);

    if (group_.root()) {
        if (!hubBeside) writeHub();
        // The last agreement before the commit: from here on process 0
        // names the partial files, or removes them all on a failure.
        handOver();
        endIfAnyFailed(!hubWritten, ExitCode::hubFile);
    } else {
        handOver();
        endIfAnyFailed(false, ExitCode::hubFile);
    }
    commit();
    if (group_.root()) plainLine(std::cerr) << " m: Initial graph built." << std::endl;
}

void Run::checkEdgePairs(EdgePairSums& pairs) {
    std::vector<int64_t>& sums = pairs.sums();
    if (group_.several()) comm::reduceSum(sums.data(), static_cast<int>(sums.size()));
    bool paired = true;
    for (int32_t s = group_.rank; s < static_cast<int32_t>(graph_.species.size()); s += group_.count) {
        const EdgePairSums::NodePlace node = pairs.unmatchedNode(s);
        if (node.toplevel < 0) continue;
        std::cout << "Node ranges differ from its edges' regions in the dump: sp=" << s << " tl=" << node.toplevel
                  << " anchor=" << node.anchor << '\n';
        paired = false;
        break;
    }
    if (group_.root()) {
        for (const auto& [a, b] : pairs.unpaired()) {
            std::cout << "Edges between species #" << a << " (" << graph_.species[a].organismId << ") and #" << b
                      << " (" << graph_.species[b].organismId
                      << ") in the dump do not pair up with their reciprocal edges (a target, a position or a "
                         "length differs)\n";
            paired = false;
        }
    }
    endIfAnyFailed(!paired, ExitCode::rebuild);
}

// A dump this run did not write is checked against its manifest before it
// is read: each process checks its share of the files.
void Run::checkManifest(int32_t dumpSections) {
    const ManifestCheck check = checkDumpManifest(dump_, graph_.species.size(), dumpSections, group_.rank,
                                                  group_.count, group_.threads);
    if (check == ManifestCheck::absent && group_.root())
        std::cout << "Warning: the dump has no manifest (" << dump_.manifest()
                  << "); its files are read without a check of their sizes and checksums\n";
    endIfAnyFailed(check == ManifestCheck::refused, ExitCode::rebuild);
}

void Run::finish() {
    stageLine(" m: Finished OK.");
    const double finished = lastReading_;
    const bool root = group_.root();
    finishRun(group_);
    if (root) std::cout << "Completed OK: time = " << clock_.minutesAt(finished) << " m." << std::endl;
    // The graph's pages go back side by side: the system tearing the
    // process down does it on one thread (0.05 s on the bench set).
    if (group_.threads < 2) return;
    const unsigned threads = group_.threads;
    runTasks(threads, threads, [&](size_t part) {
        TailRelease pages;
        size_t i = 0;
        for (const Species& species : graph_.species)
            for (const Toplevel& toplevel : species.toplevels)
                if (i++ % threads == part) {
                    const NodeMap& map = toplevel.nodes;
                    pages.add(map.nodes.data(), 0, map.nodes.capacity() * sizeof(Node));
                    pages.add(map.edges.data(), 0, map.edges.capacity() * sizeof(Edge));
                }
    });
}

}  // namespace

int runDriver(int argc, char** argv) {
    handleInterrupts();
    Settings settings;
    GivenOnCommandLine given;
    ProcessGroup group;
    switch (parseCommandLine(argc, argv, settings, given)) {
    case CommandLineOutcome::run:
        break;
    case CommandLineOutcome::refused:
        abortRun(ExitCode::commandLine, group);
    case CommandLineOutcome::versionShown:
        return static_cast<int>(ExitCode::ok);
    }
    if (!readConfiguration(settings, given)) abortRun(ExitCode::configuration, group);
    group = joinProcesses(argc, argv, settings);
    // Checked and taken before the logs are opened: a run refused here
    // writes nothing.
    const std::vector<PlannedOutput> plan = planOutputs(settings, group.count, group.mpi);
    checkPlan(settings, plan, group);
    RunLock lock;
    OutputLocks outputLocks;
    takeOutputs(settings, plan, group, lock, outputLocks);
    openLogs(settings, group);

    Run run(settings, group);
    run.printBanner(argc, argv);
    // Every complete run reads its outputs back from a dump, so a build that
    // goes beyond the statistics needs a dump directory before any work.
    const bool dumpMissing = settings.dump.empty() && (group.mpi || (settings.usedump == 0 && !settings.statonly));
    if (dumpMissing) std::cout << "Dump directory is required.\n";
    run.endIfAnyFailed(dumpMissing, ExitCode::noDumpDirectory);
    int32_t dumpSections = settings.usedump;
    if (dumpSections == 0) {
        const std::optional<int32_t> built = run.buildGraph();
        if (!built) return static_cast<int>(ExitCode::ok);
        dumpSections = *built;
    }
    run.writeOutputs(dumpSections);
    run.finish();
    return static_cast<int>(ExitCode::ok);
}

}  // namespace trelvik
