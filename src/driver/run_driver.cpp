#include "driver/run_driver.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/exit_codes.h"
#include "driver/lifecycle.h"
#include "dump/dump_files.h"
#include "dump/dump_rebuild.h"
#include "dump/dump_writer.h"
#include "exchange/broadcast_nodes.h"
#include "exchange/edge_queues.h"
#include "graph/debug_trace.h"
#include "graph/graph.h"
#include "input/hits_reader.h"
#include "input/toplevel_reader.h"
#include "io/parent_directory.h"
#include "output/hub_file.h"
#include "output/star_file.h"
#include "output/target_index.h"
#include "parallel/comm.h"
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

    [[noreturn]] void abort(ExitCode code) { abortRun(code, group_); }

    void printBanner(int argc, char** argv) const;
    // Reads sequences and hits and builds the final graph into the dump; the
    // number of dump sections written, or nothing for a statonly run, which
    // ends after the first measurement.
    std::optional<int32_t> buildGraph();
    void writeOutputs(int32_t dumpSections);
    void finish();

private:
    void stageLine(std::string_view text) {
        lastReading_ = clock_.now();
        std::cout << '\n' << clock_.minutesAt(lastReading_) << text << std::endl;
    }
    std::ostream& plainLine(std::ostream& out = std::cout) {
        lastReading_ = clock_.now();
        return out << clock_.minutesAt(lastReading_);
    }
    void openDebugTrace();
    void printReadTotals(const ReadTotals& totals);
    void writeStarFiles(int32_t dumpSections);

    const Settings& settings_;
    ProcessGroup& group_;
    const RunClock clock_;
    const DumpFiles dump_;
    Graph graph_;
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
    if (!trace_.open(path)) {
        std::cout << "Cannot create file " << path << '\n';
        abort(ExitCode::debugTrace);
    }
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
    if (!readToplevels(graph_, group_.count, true)) abort(ExitCode::sequences);
    plainLine() << " m: All-process toplevel sequences read:\n";
    for (const Species& s : graph_.species)
        std::cout << std::setw(4) << s.number << ' ' << s.organismId << " \t" << s.toplevelCount << '\n';
    std::cout << '\n';

    if (!settings_.debugProbes.empty() && !settings_.dump.empty()) openDebugTrace();
    std::optional<HceCounts> counts;
    if (!settings_.hcecount.empty()) counts.emplace(settings_.hcecount, graph_, group_);
    // A hits file that cannot be read leaves the graph incomplete on this
    // process; the whole run ends rather than carrying on with a part.
    ReadTotals totals;
    if (!readHits(settings_, group_, clock_, graph_, totals, counts ? &counts->matrix() : nullptr, trace_))
        abort(ExitCode::hits);
    if (counts && group_.root()) counts->writeHitCountBlock(graph_);
    printReadTotals(totals);

    stageLine(" m: Measuring initial graph...");
    measureGraph(graph_, group_);
    if (settings_.statonly) {
        stageLine(" m: Finished OK.");
        finishRun(group_);
        if (counts) counts->close();
        return std::nullopt;
    }
    {
        stageLine(" m: Queueing outbound edges...");
        EdgeQueues queues(group_.count, group_.rank);
        queues.queueOutbound(graph_, settings_, group_, trace_);
        stageLine(" m: Measuring aggregated graph...");
        measureGraph(graph_, group_);
        stageLine(" m: Exchanging queues...");
        if (!queues.exchange(graph_, settings_, group_)) abort(ExitCode::invalidQueue);
        stageLine(" m: Relinking inbound edges...");
        if (!queues.relinkInbound(graph_, group_, trace_)) abort(ExitCode::missingEdge);
        stageLine(" m: The graph with nodes and edges agreed.");
        measureGraph(graph_, group_);
        stageLine(" m: Broadcasting nodes over processes...");
        if (!broadcastNodes(graph_, group_, settings_.portion)) abort(ExitCode::broadcastNode);
        stageLine(" m: The final graph built.");
        measureGraph(graph_, group_);
        if (!settings_.dump.empty()) writeDump(graph_, group_, dump_, settings_.distinct);
        if (group_.mpi) comm::barrier();
        if (counts) counts->writeEdgeCountBlock(graph_, group_);
    }
    return group_.count;
}

void Run::writeOutputs(int32_t dumpSections) {
    if (group_.mpi) comm::barrier();
    stageLine(" m: Writing the graph to output files...\n");
    if (dumpSections != 0) {
        if (group_.root() && !checkDumpSpecies(dump_, graph_.species)) {
            std::cout << "Inconsistent species - cannot use the dump.\n";
            abort(ExitCode::dumpSpecies);
        }
        const size_t speciesCount = graph_.species.size();
        size_t failed = 0;
        const bool rebuilt = runOrderedTasks(
            speciesCount, taskThreads(speciesCount, group_.threads), [](size_t) {},
            [&](size_t i) { return rebuildSpecies(graph_.species[i], static_cast<int32_t>(i), dump_, dumpSections); },
            [&](size_t i, bool ok) {
                failed = i;
                return ok;
            });
        if (!rebuilt) {
            std::cout << "Cannot rebuild species #" << failed << " (" << graph_.species[failed].organismId << ")\n";
            abort(ExitCode::rebuild);
        }
    }
    writeStarFiles(dumpSections);
    if (group_.root()) {
        if (!writeHubFile(graph_.species, dump_, dumpSections, settings_.hubname, settings_.distinct)) {
            std::cout << '\n';
            abort(ExitCode::hubFile);
        }
        plainLine(std::cerr) << " m: Initial graph built." << std::endl;
    }
}

// This process's share of the star files, all resolving targets through one
// index of the rebuilt nodes. Written side by side, each goes to a partial
// file that takes its name in species order, so that a failure leaves the
// star files of the species after it as a one-by-one run would: unwritten.
void Run::writeStarFiles(int32_t dumpSections) {
    std::vector<int32_t> mine;
    for (int32_t i = group_.rank; i < static_cast<int32_t>(graph_.species.size()); i += group_.count) mine.push_back(i);
    auto name = [&](size_t k) { return starFilePath(settings_.starname, graph_.species[mine[k]].organismId); };
    auto partial = [&](size_t k) { return name(k) + ".partial"; };
    const TargetIndex targets(graph_.species);
    std::vector<int64_t> written(mine.size(), 0);
    size_t failed = 0;
    std::cout << std::left;
    const bool starsWritten = runOrderedTasks(
        mine.size(), taskThreads(mine.size(), group_.threads),
        [&](size_t k) {
            std::cout << std::setw(idWidth_) << graph_.species[mine[k]].organismId << " : " << std::flush;
        },
        [&](size_t k) {
            written[k] = writeStarFile(graph_.species[mine[k]], mine[k], dump_, dumpSections, targets, name(k),
                                       partial(k));
            return written[k] != -1;
        },
        [&](size_t k, bool ok) {
            failed = k;
            std::error_code error;
            if (ok) {
                std::filesystem::rename(partial(k), name(k), error);
                if (error) std::cout << "Can't create star file " << name(k) << '\n';
            }
            if (!ok || error) return false;
            std::cout << static_cast<uint64_t>(written[k]) << " edges written" << std::endl;
            return true;
        });
    if (!starsWritten) {
        std::error_code ignored;
        for (size_t k = failed; k < mine.size(); ++k) std::filesystem::remove(partial(k), ignored);
        std::cout << '\n';
        abort(ExitCode::starFile);
    }
}

void Run::finish() {
    stageLine(" m: Finished OK.");
    const double finished = lastReading_;
    const bool root = group_.root();
    finishRun(group_);
    if (root) std::cout << "Completed OK: time = " << clock_.minutesAt(finished) << " m." << std::endl;
}

}  // namespace

int runDriver(int argc, char** argv) {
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
    group = startProcesses(argc, argv, settings);

    Run run(settings, group);
    run.printBanner(argc, argv);
    // Every complete run reads its outputs back from a dump, so a build that
    // goes beyond the statistics needs a dump directory before any work.
    if (settings.dump.empty() && (group.mpi || (settings.usedump == 0 && !settings.statonly))) {
        std::cout << "Dump directory is required.\n";
        run.abort(ExitCode::noDumpDirectory);
    }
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
