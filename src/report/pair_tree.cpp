#include "report/pair_tree.h"

#include <algorithm>
#include <limits>

namespace trelvik::report {

GenomeTree averageLinkageTree(const std::vector<std::vector<double>>& distance) {
    const size_t n = distance.size();
    GenomeTree tree;
    if (n == 0) return tree;
    std::vector<std::vector<double>> d = distance;
    std::vector<int32_t> node(n), size(n, 1);
    std::vector<char> live(n, 1);
    for (size_t i = 0; i < n; ++i) node[i] = static_cast<int32_t>(i);
    // O(n^3) at worst; 200 genomes take a few milliseconds.
    for (size_t round = 1; round < n; ++round) {
        size_t bi = 0, bj = 0;
        double best = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < n; ++i) {
            if (!live[i]) continue;
            for (size_t j = i + 1; j < n; ++j) {
                if (live[j] && d[i][j] < best) {
                    best = d[i][j];
                    bi = i;
                    bj = j;
                }
            }
        }
        tree.children.emplace_back(node[bi], node[bj]);
        tree.height.push_back(best / 2);
        for (size_t k = 0; k < n; ++k) {
            if (!live[k] || k == bi || k == bj) continue;
            const double joined = (d[bi][k] * size[bi] + d[bj][k] * size[bj]) / (size[bi] + size[bj]);
            d[bi][k] = d[k][bi] = joined;
        }
        size[bi] += size[bj];
        live[bj] = 0;
        node[bi] = static_cast<int32_t>(n + tree.children.size() - 1);
    }
    // Leaves in drawing order, the smaller subtree first so that the order
    // does not depend on which of two equal joins came first.
    std::vector<int32_t> leaves(n + tree.children.size(), 1);
    for (size_t k = 0; k < tree.children.size(); ++k)
        leaves[n + k] = leaves[static_cast<size_t>(tree.children[k].first)] +
                        leaves[static_cast<size_t>(tree.children[k].second)];
    std::vector<int32_t> stack{static_cast<int32_t>(n + tree.children.size() - 1)};
    while (!stack.empty()) {
        const int32_t at = stack.back();
        stack.pop_back();
        if (static_cast<size_t>(at) < n) {
            tree.leafOrder.push_back(at);
            continue;
        }
        auto [l, r] = tree.children[static_cast<size_t>(at) - n];
        if (leaves[static_cast<size_t>(r)] < leaves[static_cast<size_t>(l)]) std::swap(l, r);
        stack.push_back(r);
        stack.push_back(l);
    }
    return tree;
}

}  // namespace trelvik::report
