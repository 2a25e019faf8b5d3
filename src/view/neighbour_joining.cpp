/*
 * Builds a tree from a distance matrix by joining two nodes at a time and returns it as Newick
 * text. Each active node is kept as the finished text of its subtree, in step with its row and
 * column of a working distance matrix; a join merges two texts into one and shrinks the matrix by
 * one. The loop stops at three nodes, which are joined at the root, and shorter inputs have
 * endings of their own.
 */
#include "view/neighbour_joining.h"

#include <algorithm>
#include <cstdio>

namespace trelvik::view {

namespace {

// An empty name is quoted too, as ''. Inside quotes a quote is doubled, so a b'c becomes 'a b''c'.
std::string label(const std::string& name) {
    bool plain = !name.empty();
    for (char c : name) {
        plain = plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-' || c == '.');
    }
    if (plain) return name;
    std::string quoted = "'";
    for (char c : name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// Six decimals without trailing zeros; never "-0".
std::string length(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6f", std::max(0.0, value));
    // "%.6f" writes a point, so stripping zeros stops there at the latest: "0.500000" gives "0.5"
    // and "0.000000" gives "0".
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

}  // namespace

std::string neighbourJoiningNewick(const std::vector<std::string>& names,
                                   const std::vector<std::vector<double>>& distance) {
    std::vector<std::string> tree;  // the subtree of each active node
    for (const std::string& name : names) tree.push_back(label(name));
    std::vector<std::vector<double>> d = distance;
    while (tree.size() > 3) {
        const size_t n = tree.size();
        std::vector<double> sum(n, 0.0);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) sum[i] += d[i][j];
        size_t bestI = 0, bestJ = 1;
        double best = 0.0;
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                // Weighs closeness against how far both nodes are from all others; the lowest
                // value is joined.
                const double q = static_cast<double>(n - 2) * d[i][j] - sum[i] - sum[j];
                // A margin, so that sums that differ by rounding alone still tie.
                if ((i == 0 && j == 1) || q < best - 1e-12) {
                    best = q;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        const double dij = d[bestI][bestJ];
        // With n = 4, dij = 6 and sums 20 and 24, toI is 3 - 4/4 = 2 and toJ is 4.
        double toI = dij / 2 + (sum[bestI] - sum[bestJ]) / (2.0 * static_cast<double>(n - 2));
        toI = std::clamp(toI, 0.0, std::max(0.0, dij));
        const double toJ = std::max(0.0, dij - toI);
        tree[bestI] = "(" + tree[bestI] + ":" + length(toI) + "," + tree[bestJ] + ":" + length(toJ) + ")";
        for (size_t k = 0; k < n; ++k) {
            if (k == bestI || k == bestJ) continue;
            // Row bestJ is still needed here, so it is erased only after this loop. Both halves
            // are written to keep the matrix symmetric.
            d[bestI][k] = d[k][bestI] = (d[bestI][k] + d[bestJ][k] - dij) / 2;
        }
        d[bestI][bestI] = 0.0;
        // bestI is below bestJ, so its index stays valid.
        tree.erase(tree.begin() + static_cast<std::ptrdiff_t>(bestJ));
        d.erase(d.begin() + static_cast<std::ptrdiff_t>(bestJ));
        for (auto& row : d) row.erase(row.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
    if (tree.empty()) return ";\n";
    if (tree.size() == 1) return tree[0] + ";\n";
    if (tree.size() == 2) {
        const std::string half = length(d[0][1] / 2);
        return "(" + tree[0] + ":" + half + "," + tree[1] + ":" + half + ");\n";
    }
    // Distances 5, 7 and 8 give branches 2, 3 and 5, which add up pairwise to the same distances.
    const double a = (d[0][1] + d[0][2] - d[1][2]) / 2;
    const double b = (d[0][1] + d[1][2] - d[0][2]) / 2;
    const double c = (d[0][2] + d[1][2] - d[0][1]) / 2;
    return "(" + tree[0] + ":" + length(a) + "," + tree[1] + ":" + length(b) + "," + tree[2] + ":" + length(c) +
           ");\n";
}

}  // namespace trelvik::view
