/*
 * Keeps counts per species pair in a matrix in the run context and writes it as tab-separated
 * blocks to a file that process 0 opens. prepareHceCounts() must come first, since it sizes the
 * matrix, with one extra row for column totals. Process 0 writes and zeroes the hit block before
 * edges are counted into the same cells, and writeEdgeCountBlock() leaves the matrix empty.
 */
#include "driver/hce_counts.h"

#include <fstream>
#include <iostream>

#include "parallel/comm.h"
#include "settings/run_context.h"

namespace trelvik {

namespace {

std::ofstream countsFile;

void writeBlock(bool second) {
    HceMatrix& m = context.hceCounts;
    const auto& table = context.speciesTable;
    const size_t n = static_cast<size_t>(context.speciesCount);
    std::ostream& out = countsFile;
    out << (second ? "\n\t" : "\t");
    for (const Species& s : table) out << '\t' << s.number;
    out << "\n\t";
    for (const Species& s : table) out << '\t' << s.name;
    out << '\n';
    for (size_t i = 0; i < n; ++i) {
        out << table[i].number << '\t' << table[i].name;
        for (size_t j = 0; j < n; ++j) {
            out << '\t' << m[i][j];
            // Totals build up in row n as the rows are written, so that row must start at zero: 3
            // and 4 in a column give 7.
            m[n][j] += m[i][j];
        }
        out << '\n';
    }
    out << "\tTOTAL";
    for (size_t j = 0; j < n; ++j) out << '\t' << m[n][j];
    out << '\n';
}

}  // namespace

void prepareHceCounts() {
    const size_t n = static_cast<size_t>(context.speciesCount);
    context.hceCounts.assign(n + 1, std::vector<int64_t>(n, 0));
    if (context.processRank != 0) return;
    countsFile.open(context.hcecount, std::ios::out | std::ios::trunc);
    if (!countsFile.good()) std::cout << "Cannot write HCE counts to " << context.hcecount << '\n';
}

void writeHitCountBlock() {
    writeBlock(false);
    for (auto& row : context.hceCounts) std::fill(row.begin(), row.end(), 0);
}

void writeEdgeCountBlock() {
    HceMatrix& m = context.hceCounts;
    for (size_t i = 0; i < context.speciesTable.size(); ++i) {
        for (const Toplevel& t : context.speciesTable[i].toplevels) {
            // Counting only owned toplevels keeps an edge from being counted by several processes
            // before the sum.
            if (t.owner != context.processRank) continue;
            for (const Node& node : t.nodes.nodes)
                for (const Edge& e : t.nodes.edgesOf(node)) ++m[i][static_cast<size_t>(e.toSpecies)];
        }
    }
    if (context.mpiEnabled) {
        comm::barrier();
        // The totals row is left out, as writeBlock() fills it from the summed rows.
        for (int32_t i = 0; i < context.speciesCount; ++i) comm::reduceSum(m[i].data(), context.speciesCount);
    }
    if (context.processRank == 0) {
        writeBlock(true);
        closeHceCounts();
    }
    m.clear();
}

void closeHceCounts() {
    if (countsFile.is_open()) countsFile.close();
    countsFile.clear();
}

}  // namespace trelvik
