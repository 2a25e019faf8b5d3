// Times the input stage on its own: the settings and the graph are filled
// directly from a species table (number, organism ID, sequence file;
// tab-separated), then the sequences and the hits are read as a serial run
// reads them.
//
//   read_bench <species.tsv> <hits-list>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "input/hits_reader.h"
#include "input/toplevel_reader.h"
#include "parallel/heap_tuning.h"
#include "parallel/process_group.h"
#include "parallel/run_clock.h"
#include "settings/settings.h"

using namespace trelvik;

namespace {
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: read_bench <species.tsv> <hits-list>\n");
        return 2;
    }
    // The heap as the programs have it.
    tuneHeap();
    Settings settings;
    Graph graph;
    std::ifstream table(argv[1]);
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        Species s;
        std::getline(fields, line, '\t');
        s.number = std::stoi(line);
        std::getline(fields, s.organismId, '\t');
        std::getline(fields, s.sequenceFile, '\t');
        settings.speciesByNumber[s.number] = static_cast<int32_t>(graph.species.size());
        graph.species.push_back(std::move(s));
    }
    settings.hits = argv[2];
    const ProcessGroup group;
    const RunClock clock(false);
    DebugTrace trace;
    ReadTotals totals;

    auto start = std::chrono::steady_clock::now();
    if (!readToplevels(graph, group.count, SequenceLetters::count)) return 4;
    double sequenceSeconds = secondsSince(start);
    start = std::chrono::steady_clock::now();
    std::clock_t cpuStart = std::clock();
    if (!readHits(settings, group, clock, graph, totals, nullptr, trace)) return 3;
    double hitSeconds = secondsSince(start);
    double hitCpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;

    std::printf("sequences: %.2f s\n", sequenceSeconds);
    std::printf("hits: %.2f s (cpu %.2f s), lines=%lld hits=%lld nodes=%lld edges=%lld power=%lld\n", hitSeconds, hitCpuSeconds,
                static_cast<long long>(totals.lineCount), static_cast<long long>(totals.hitCount),
                static_cast<long long>(totals.nodeCount), static_cast<long long>(totals.edgeCount),
                static_cast<long long>(totals.power));
    return 0;
}
