#include "stats/hce_counts.h"

#include <algorithm>
#include <iostream>

#include "parallel/comm.h"

namespace trelvik {

HceCounts::HceCounts(const std::string& path, const Graph& graph, const ProcessGroup& group) {
    const size_t n = graph.species.size();
    matrix_.assign(n + 1, std::vector<int64_t>(n, 0));
    if (!group.root()) return;
    file_.open(path, std::ios::out | std::ios::trunc);
    if (!file_.good()) std::cout << "Cannot write HCE counts to " << path << '\n';
}

void HceCounts::writeBlock(const Graph& graph, bool second) {
    HceMatrix& m = matrix_;
    const auto& table = graph.species;
    const size_t n = table.size();
    std::ostream& out = file_;
    out << (second ? "\n\t" : "\t");
    for (const Species& s : table) out << '\t' << s.number;
    out << "\n\t";
    for (const Species& s : table) out << '\t' << s.name;
    out << '\n';
    for (size_t i = 0; i < n; ++i) {
        out << table[i].number << '\t' << table[i].name;
        for (size_t j = 0; j < n; ++j) {
            out << '\t' << m[i][j];
            m[n][j] += m[i][j];
        }
        out << '\n';
    }
    out << "\tTOTAL";
    for (size_t j = 0; j < n; ++j) out << '\t' << m[n][j];
    out << '\n';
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
    if (group.root()) {
        writeBlock(graph, true);
        close();
    }
    m.clear();
}

void HceCounts::close() {
    if (file_.is_open()) file_.close();
    file_.clear();
}

}  // namespace trelvik
