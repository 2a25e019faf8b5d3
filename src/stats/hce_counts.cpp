#include "stats/hce_counts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include <sys/stat.h>

#include "io/partial_files.h"
#include "parallel/comm.h"

namespace trelvik {

// A character device (such as /dev/null or /dev/full) is written to as it
// is: renaming a file over it would replace the device.
bool HceCounts::writesInPlace(const std::string& path) {
    struct stat info {};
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
    for (size_t i = 0; i < graph.species.size(); ++i) {
        for (const Toplevel& t : graph.species[i].toplevels) {
            if (t.owner != group.rank) continue;
            for (const Node& node : t.nodes.nodes)
                for (const Edge& e : t.nodes.edgesOf(node)) ++m[i][static_cast<size_t>(e.toSpecies)];
        }
    }
    if (group.several()) {
        comm::barrier();
        const auto n = static_cast<int>(graph.species.size());
        for (int i = 0; i < n; ++i) comm::reduceSum(m[static_cast<size_t>(i)].data(), n);
    }
    if (group.root()) writeBlock(graph, true);
    m.clear();
}

bool HceCounts::close() {
    if (!file_.isOpen()) return opened_;
    if (file_.close()) return true;
    std::cout << "Cannot write HCE counts to " << path_ << ": " << file_.failure() << '\n';
    return false;
}

}  // namespace trelvik
