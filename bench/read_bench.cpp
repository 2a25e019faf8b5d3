// Times the input stage on its own: the run context is filled directly from
// a species table (number, organism ID, sequence file; tab-separated), then
// the sequences and the hits are read as a serial build run reads them.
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
#include "settings/run_context.h"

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
    context.mpiEnabled = false;
    std::ifstream table(argv[1]);
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        Species s;
        std::getline(fields, line, '\t');
        s.number = std::stoi(line);
        std::getline(fields, s.organismId, '\t');
        std::getline(fields, s.sequenceFile, '\t');
        context.speciesByNumber[s.number] = static_cast<int32_t>(context.speciesTable.size());
        context.speciesTable.push_back(std::move(s));
    }
    context.speciesCount = static_cast<int32_t>(context.speciesTable.size());
    context.hits = argv[2];

    auto start = std::chrono::steady_clock::now();
    if (!readToplevels(true)) return 4;
    double sequenceSeconds = secondsSince(start);
    start = std::chrono::steady_clock::now();
    std::clock_t cpuStart = std::clock();
    if (!readHits()) return 3;
    double hitSeconds = secondsSince(start);
    double hitCpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;

    std::printf("sequences: %.2f s\n", sequenceSeconds);
    std::printf("hits: %.2f s (cpu %.2f s), lines=%lld hits=%lld nodes=%lld edges=%lld power=%lld\n", hitSeconds, hitCpuSeconds,
                static_cast<long long>(context.lineCount), static_cast<long long>(context.hitCount),
                static_cast<long long>(context.nodeCount), static_cast<long long>(context.edgeCount),
                static_cast<long long>(context.power));
    return 0;
}
