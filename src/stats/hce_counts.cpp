/*
 * Tallies hits and then final edges per pair of species and writes both tables, tab-separated, to
 * one file. The constructor sizes the matrix on each process but opens the file on process 0
 * alone. The hit table has to be written first, because writing it zeroes the matrix that the edge
 * count then adds into. Edge counts are gathered per thread, then per process, and close() reports
 * whether the output succeeded.
 */
#include "stats/hce_counts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include <sys/stat.h>

#include "io/partial_files.h"
#include "parallel/comm.h"
#include "parallel/ordered_tasks.h"

namespace trelvik {

// A character device (such as /dev/null or /dev/full) is written to as it
// is: renaming a file over it would replace the device.
bool HceCounts::writesInPlace(const std::string& path) {
    struct stat info {};
    // A path that does not exist fails stat and so takes the partial-file route.
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

HceCounts::HceCounts(const std::string& path, const Graph& graph, const ProcessGroup& group) : path_(path) {
    const size_t n = graph.species.size();
    matrix_.assign(n + 1, std::vector<int64_t>(n, 0));
    if (!group.root()) return;
    partial_ = !writesInPlace(path);
    // A folder under the name would refuse the file only once it is complete.
    if (partial_ && isFolder(path)) {
        opened_ = false;
        std::cout << "Cannot write HCE counts to " << path << ": " << std::strerror(EISDIR) << '\n';
        return;
    }
    opened_ = partial_ ? file_.create(partialName(path)) : file_.open(path);
    if (!opened_) std::cout << "Cannot write HCE counts to " << path << ": " << file_.failure() << '\n';
}

void HceCounts::writeBlock(const Graph& graph, bool second) {
    HceMatrix& m = matrix_;
    const auto& table = graph.species;
    const size_t n = table.size();
    BufferedFile& out = file_;
    // Two leading tabs leave the number and name columns of the rows below empty; the second block
    // also gets a blank line before it.
    out.put(second ? "\n\t" : "\t");
    for (const Species& s : table) {
        out.put('\t');
        out.number(s.number);
    }
    out.put("\n\t");
    for (const Species& s : table) {
        out.put('\t');
        out.put(s.name);
    }
    out.put('\n');
    for (size_t i = 0; i < n; ++i) {
        out.number(table[i].number);
        out.put('\t');
        out.put(table[i].name);
        for (size_t j = 0; j < n; ++j) {
            out.put('\t');
            out.number(m[i][j]);
            // The TOTAL row builds up while the rows are printed, so it must be zero on entry.
            m[n][j] += m[i][j];
        }
        out.put('\n');
    }
    out.put("\tTOTAL");
    for (size_t j = 0; j < n; ++j) {
        out.put('\t');
        out.number(m[n][j]);
    }
    out.put('\n');
}

void HceCounts::writeHitCountBlock(const Graph& graph) {
    writeBlock(graph, false);
    for (auto& row : matrix_) std::fill(row.begin(), row.end(), 0);
}

void HceCounts::writeEdgeCountBlock(const Graph& graph, const ProcessGroup& group) {
    HceMatrix& m = matrix_;
    const size_t n = graph.species.size();
    struct Owned {
        size_t species;
        const Toplevel* toplevel;
    };
    std::vector<Owned> owned;
    for (size_t i = 0; i < n; ++i)
        for (const Toplevel& t : graph.species[i].toplevels)
            if (t.owner == group.rank) owned.push_back({i, &t});
    // Runs of toplevels are counted side by side, each into a matrix of its
    // own: one thread going over every edge took 30-50 ms at 18 M edges.
    const size_t parts = group.threads <= 1 ? 1 : size_t{group.threads} * 4;
    // The added 1 gives a toplevel without edges some weight too. With 3 threads there are 12
    // parts.
    const std::vector<size_t> bounds =
        splitByWeight(owned.size(), parts, [&](size_t k) { return owned[k].toplevel->nodes.edges.size() + 1; });
    std::vector<std::vector<int64_t>> partCounts(parts);
    runTasks(parts, group.threads, [&](size_t part) {
        std::vector<int64_t>& cells = partCounts[part];
        cells.assign(n * n, 0);
        for (size_t k = bounds[part]; k < bounds[part + 1]; ++k) {
            const NodeMap& map = owned[k].toplevel->nodes;
            // Cells lie row by row: with 5 species, the row of species 2 starts at cell 10.
            int64_t* const row = cells.data() + owned[k].species * n;
            for (const Node& node : map.nodes)
                for (const Edge& e : map.edgesOf(node)) ++row[static_cast<size_t>(e.toSpecies)];
        }
    });
    for (const std::vector<int64_t>& cells : partCounts)
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) m[i][j] += cells[i * n + j];
    // Every process of the group must get here, as the barrier and the sums are collective. The
    // TOTAL row is left out, since writeBlock derives it from the summed rows.
    if (group.several()) {
        comm::barrier();
        const auto n = static_cast<int>(graph.species.size());
        for (int i = 0; i < n; ++i) comm::reduceSum(m[static_cast<size_t>(i)].data(), n);
    }
    if (group.root()) writeBlock(graph, true);
    // No rows remain after this, so neither block can be written again.
    m.clear();
}

bool HceCounts::close() {
    // With no file open, processes other than 0 report success, and a failed opening reports false
    // without a second message.
    if (!file_.isOpen()) return opened_;
    if (file_.close()) return true;
    std::cout << "Cannot write HCE counts to " << path_ << ": " << file_.failure() << '\n';
    return false;
}

}  // namespace trelvik
