/*
 * Builds an unrooted tree from a distance matrix and writes it as Newick text. neighbourJoining
 * shrinks a working copy of the matrix by one row per join, with node[] naming the tree node of
 * each remaining row, and records the joins in order. neighbourJoiningNewick replays them in that
 * order, so the text of a child exists before its parent needs it.
 */
#include "run/neighbour_joining.h"

#include <algorithm>
#include <cstdio>

namespace trelvik::view {

namespace {

// A quote inside a quoted name is doubled, and an empty name becomes ''.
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
    // "%.6f" always writes a decimal point, which stops the stripping: "10.000000" becomes "10."
    // and then "10", not "1".
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

}  // namespace

NeighbourJoiningTree neighbourJoining(const std::vector<std::vector<double>>& distance) {
    NeighbourJoiningTree tree;
    tree.leaves = distance.size();
    std::vector<int32_t> node;  // the tree node of each active row
    for (size_t i = 0; i < distance.size(); ++i) node.push_back(static_cast<int32_t>(i));
    // Returns the new node's number: with 5 leaves the first join is node 5, the next node 6.
    auto join = [&](std::vector<std::pair<int32_t, double>> children) {
        tree.joins.push_back(std::move(children));
        return static_cast<int32_t>(tree.leaves + tree.joins.size() - 1);
    };
    std::vector<std::vector<double>> d = distance;
    // Stopping at three rows keeps n - 2 at 2 or more, so the divisions below are defined.
    while (node.size() > 3) {
        const size_t n = node.size();
        std::vector<double> sum(n, 0.0);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) sum[i] += d[i][j];
        size_t bestI = 0, bestJ = 1;
        // Not a real bound: the first pair is taken whatever its q.
        double best = 0.0;
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                // Subtracting both row sums favours a pair that is far from the others, so the
                // closest pair is not necessarily joined.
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
        // With n = 4, dij = 5 and sum[bestI] smaller by 2, toI is 2.5 - 0.5 = 2 and toJ is 3.
        double toI = dij / 2 + (sum[bestI] - sum[bestJ]) / (2.0 * static_cast<double>(n - 2));
        // The upper bound is raised to 0 for a negative dij, because std::clamp needs its bounds
        // in order.
        toI = std::clamp(toI, 0.0, std::max(0.0, dij));
        const double toJ = std::max(0.0, dij - toI);
        // The new node takes over row bestI; row bestJ is removed once the distances below have
        // been read from it.
        node[bestI] = join({{node[bestI], toI}, {node[bestJ], toJ}});
        for (size_t k = 0; k < n; ++k) {
            if (k == bestI || k == bestJ) continue;
            d[bestI][k] = d[k][bestI] = (d[bestI][k] + d[bestJ][k] - dij) / 2;
        }
        d[bestI][bestI] = 0.0;
        // bestJ is greater than bestI, so the erasure does not move the new node's row. node and d
        // must lose the same index.
        node.erase(node.begin() + static_cast<std::ptrdiff_t>(bestJ));
        d.erase(d.begin() + static_cast<std::ptrdiff_t>(bestJ));
        for (auto& row : d) row.erase(row.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
    // Reached only with two leaves at the start, as the loop stops at three; a single leaf gets no
    // join.
    if (node.size() == 2) {
        const double half = std::max(0.0, d[0][1] / 2);
        join({{node[0], half}, {node[1], half}});
    } else if (node.size() == 3) {
        // Solves the three branches from the three distances: 5, 6 and 7 for d01, d02 and d12 give
        // 2, 3 and 4.
        join({{node[0], std::max(0.0, (d[0][1] + d[0][2] - d[1][2]) / 2)},
              {node[1], std::max(0.0, (d[0][1] + d[1][2] - d[0][2]) / 2)},
              {node[2], std::max(0.0, (d[0][2] + d[1][2] - d[0][1]) / 2)}});
    }
    return tree;
}

std::string neighbourJoiningNewick(const std::vector<std::string>& names,
                                   const std::vector<std::vector<double>>& distance) {
    const NeighbourJoiningTree tree = neighbourJoining(distance);
    // Without leaves there is no text for back() to return below.
    if (tree.leaves == 0) return ";\n";
    std::vector<std::string> text;  // per node, its subtree
    for (const std::string& name : names) text.push_back(label(name));
    for (const auto& children : tree.joins) {
        std::string joined = "(";
        for (const auto& [child, branch] : children) {
            if (joined.size() > 1) joined += ',';
            joined += text[static_cast<size_t>(child)] + ":" + length(branch);
        }
        text.push_back(joined + ")");
    }
    // The last join holds the whole tree; for a single leaf this is its label alone.
    return text.back() + ";\n";
}

}  // namespace trelvik::view
