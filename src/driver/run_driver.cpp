#include "driver/run_driver.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/hce_counts.h"
#include "driver/lifecycle.h"
#include "driver/ordered_tasks.h"
#include "driver/run_clock.h"
#include "dump/dump_rebuild.h"
#include "dump/dump_writer.h"
#include "dump/parent_directory.h"
#include "exchange/broadcast_nodes.h"
#include "exchange/edge_queues.h"
#include "input/hits_reader.h"
#include "input/toplevel_reader.h"
#include "output/hub_file.h"
#include "output/star_file.h"
#include "output/target_index.h"
#include "parallel/comm.h"
#include "settings/command_line.h"
#include "settings/configuration.h"
#include "settings/run_context.h"
#include "stats/measure_graph.h"

namespace trelvik {

namespace {

// The clock reading of the last progress line.
double lastReading = 0;

void stageLine(std::string_view text) {
    lastReading = runClock();
    std::cout << '\n' << minutesAt(lastReading) << text << std::endl;
}

std::ostream& plainLine(std::ostream& out = std::cout) {
    lastReading = runClock();
    return out << minutesAt(lastReading);
}

bool isRoot() { return context.processRank == 0; }

void printBanner(int argc, char** argv) {
    std::string head = "\nTrelvik v.";
    head.append(kVersion).append(" run");
    if (context.processCount > 1) head.append("*").append(std::to_string(context.processCount));
    head.append(":");
    for (int i = 1; i < argc; ++i) head.append(" ").append(argv[i]);
    std::cout << head;
    if (isRoot()) std::cerr << head;
    std::cout << "\nA total of " << context.speciesCount << " organism IDs read:\n";
    context.idWidth = 0;
    for (const Species& s : context.speciesTable) {
        std::cout << std::setw(4) << s.number << ' ' << s.organismId << '\n';
        context.idWidth = std::max(context.idWidth, static_cast<int32_t>(s.organismId.size()));
    }
    std::cout << std::endl;
    if (isRoot()) std::cerr << "\nA total of " << context.speciesCount << " organism IDs read.\n";
}

void openDebugTrace() {
    std::string path = context.dump + "debug";
    if (context.mpiEnabled) path += std::to_string(context.processRank);
    path += ".txt";
    // The trace lives in the dump folder, which a first run may not have yet.
    ensureParentDirectory(path);
    context.debugStream.open(path, std::ios::out | std::ios::trunc);
    if (context.debugStream.fail() || context.debugStream.bad()) {
        std::cout << "Cannot create file " << path << '\n';
        abortRun(5);
    }
}

void printReadTotals() {
    std::cout << '\n';
    plainLine() << " m: " << (context.mpiEnabled ? "Local" : "Global") << " read: files=" << context.fileCount
                << " hits=" << context.hitCount << "/" << context.lineCount << " nodes=" << context.nodeCount
                << " edges=" << context.edgeCount << " power=" << context.power << '\n';
    if (!context.mpiEnabled) return;
    int64_t sums[4] = {context.hitCount, context.nodeCount, context.edgeCount, context.power};
    comm::reduceSum(sums, 4);
    if (isRoot()) {
        plainLine() << " m: Global read: files=" << context.fileCount << " hits=" << sums[0] << "/"
                    << context.lineCount << " nodes=" << sums[1] << " edges=" << sums[2] << " power=" << sums[3]
                    << '\n';
    }
}

// Reads sequences and hits and builds the final graph; false for a statonly
// run, which ends after the first measurement.
bool buildGraph() {
    if (!readToplevels(true)) abortRun(4);
    plainLine() << " m: All-process toplevel sequences read:\n";
    for (const Species& s : context.speciesTable)
        std::cout << std::setw(4) << s.number << ' ' << s.organismId << " \t" << s.toplevelCount << '\n';
    std::cout << '\n';

    if (!context.debugProbes.empty() && !context.dump.empty()) openDebugTrace();
    const bool counting = !context.hcecount.empty();
    if (counting) prepareHceCounts();
    // A hits file that cannot be read leaves the graph incomplete on this
    // process; the whole run ends rather than carrying on with a part.
    if (!readHits()) abortRun(3);
    if (counting && isRoot()) writeHitCountBlock();
    printReadTotals();

    stageLine(" m: Measuring initial graph...");
    measureGraph();
    if (context.statonly) {
        stageLine(" m: Finished OK.");
        finishRun();
        closeHceCounts();
        return false;
    }
    {
        stageLine(" m: Queueing outbound edges...");
        EdgeQueues queues(context.processCount);
        queues.queueOutbound();
        stageLine(" m: Measuring aggregated graph...");
        measureGraph();
        stageLine(" m: Exchanging queues...");
        queues.exchange();
        stageLine(" m: Relinking inbound edges...");
        queues.relinkInbound();
        stageLine(" m: The graph with nodes and edges agreed.");
        measureGraph();
        stageLine(" m: Broadcasting nodes over processes...");
        broadcastNodes();
        stageLine(" m: The final graph built.");
        measureGraph();
        if (!context.dump.empty()) writeDump();
        context.usedump = context.processCount;
        if (context.mpiEnabled) comm::barrier();
        if (counting) writeEdgeCountBlock();
    }
    return true;
}

void writeOutputs() {
    if (context.mpiEnabled) comm::barrier();
    stageLine(" m: Writing the graph to output files...\n");
    const auto speciesCount = static_cast<size_t>(std::max(context.speciesCount, 0));
    if (context.usedump != 0) {
        if (!checkDumpSpecies()) {
            std::cout << "Inconsistent species - cannot use the dump.\n";
            abortRun(20);
        }
        size_t failed = 0;
        const bool rebuilt = runOrderedTasks(
            speciesCount, taskThreads(speciesCount), [](size_t) {},
            [](size_t i) { return rebuildSpecies(static_cast<int32_t>(i)); },
            [&](size_t i, bool ok) {
                failed = i;
                return ok;
            });
        if (!rebuilt) {
            std::cout << "Cannot rebuild species #" << failed << " (" << context.speciesTable[failed].organismId << ")\n";
            abortRun(21);
        }
    }

    // This process's share of the star files, all resolving targets through
    // one index of the rebuilt nodes. Written side by side, each goes to a
    // partial file that takes its name in species order, so that a failure
    // leaves the star files of the species after it as a one-by-one run
    // would: unwritten.
    std::vector<int32_t> mine;
    for (int32_t i = context.processRank; i < context.speciesCount; i += context.processCount) mine.push_back(i);
    auto partial = [&](size_t k) { return starFilePath(mine[k]) + ".partial"; };
    const TargetIndex targets(context.speciesTable);
    std::vector<int64_t> written(mine.size(), 0);
    size_t failed = 0;
    std::cout << std::left;
    const bool starsWritten = runOrderedTasks(
        mine.size(), taskThreads(mine.size()),
        [&](size_t k) {
            std::cout << std::setw(context.idWidth) << context.speciesTable[mine[k]].organismId << " : " << std::flush;
        },
        [&](size_t k) {
            written[k] = writeStarFile(mine[k], targets, partial(k));
            return written[k] != -1;
        },
        [&](size_t k, bool ok) {
            failed = k;
            std::error_code error;
            if (ok) {
                std::filesystem::rename(partial(k), starFilePath(mine[k]), error);
                if (error) std::cout << "Can't create star file " << starFilePath(mine[k]) << '\n';
            }
            if (!ok || error) return false;
            std::cout << static_cast<uint64_t>(written[k]) << " edges written" << std::endl;
            return true;
        });
    if (!starsWritten) {
        std::error_code ignored;
        for (size_t k = failed; k < mine.size(); ++k) std::filesystem::remove(partial(k), ignored);
        std::cout << '\n';
        abortRun(6);
    }
    if (isRoot()) {
        if (!writeHubFile()) {
            std::cout << '\n';
            abortRun(7);
        }
        plainLine(std::cerr) << " m: Initial graph built." << std::endl;
    }
}

}  // namespace

int runDriver(int argc, char** argv) {
    if (!parseCommandLine(argc, argv)) abortRun(1);
    if (!readConfiguration()) abortRun(2);
    startProcesses(argc, argv);
    context.startTime = runClock();
    lastReading = context.startTime;
    printBanner(argc, argv);

    // Every complete run reads its outputs back from a dump, so a build that
    // goes beyond the statistics needs a dump directory before any work.
    if (context.dump.empty() && (context.mpiEnabled || (context.usedump == 0 && !context.statonly))) {
        std::cout << "Dump directory is required.\n";
        abortRun(19);
    }
    if (context.usedump == 0 && !buildGraph()) return 0;
    writeOutputs();

    stageLine(" m: Finished OK.");
    const double finished = lastReading;
    finishRun();
    if (isRoot()) std::cout << "Completed OK: time = " << minutesAt(finished) << " m." << std::endl;
    return 0;
}

}  // namespace trelvik
