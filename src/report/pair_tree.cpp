/*
 * Builds rooted genome trees in two ways that end in one form: children before their parents, the
 * root last, a depth per node and the leaves in drawing order. averageLinkageTree merges the
 * closest two clusters of a distance matrix until one is left; midpointRooted finds the longest
 * path between two leaves of an unrooted tree and hangs the tree from its middle. Both finish with
 * leavesInOrder, which follows the children as they stand, so their order must be settled before
 * it runs.
 */
#include "report/pair_tree.h"

#include <algorithm>
#include <limits>

namespace trelvik::report {

namespace {

// Leaves top to bottom, each join's first child first.
std::vector<int32_t> leavesInOrder(const GenomeTree& tree, size_t n) {
    std::vector<int32_t> order;
    if (n == 0) return order;
    // Starts at the root, the last join; with one leaf and no joins this is 1 + 0 - 1 = 0, the
    // leaf itself.
    std::vector<int32_t> stack{static_cast<int32_t>(n + tree.children.size() - 1)};
    while (!stack.empty()) {
        const int32_t at = stack.back();
        stack.pop_back();
        if (static_cast<size_t>(at) < n) {
            order.push_back(at);
            continue;
        }
        const auto [l, r] = tree.children[static_cast<size_t>(at) - n];
        // The stack returns the last node pushed, so r goes in first for l to be visited first.
        stack.push_back(r);
        stack.push_back(l);
    }
    return order;
}

}  // namespace

GenomeTree averageLinkageTree(const std::vector<std::vector<double>>& distance) {
    const size_t n = distance.size();
    GenomeTree tree;
    if (n == 0) return tree;
    std::vector<std::vector<double>> d = distance;
    // Each cluster keeps a slot of the matrix: node is its tree node, size its number of leaves,
    // and live turns 0 once it has been merged into another slot.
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
            // Weighted by leaves, so that the result is the mean over all leaf pairs: sizes 2 and
            // 1 at distances 0.3 and 0.6 give 0.4.
            const double joined = (d[bi][k] * size[bi] + d[bj][k] * size[bj]) / (size[bi] + size[bj]);
            d[bi][k] = d[k][bi] = joined;
        }
        // Only now, since the averages above need the sizes from before the merge. Slot bi goes on
        // as the joined cluster.
        size[bi] += size[bj];
        live[bj] = 0;
        node[bi] = static_cast<int32_t>(n + tree.children.size() - 1);
    }
    // The smaller subtree first, so that the order does not depend on which
    // of two equal joins came first.
    std::vector<int32_t> leaves(n + tree.children.size(), 1);
    // Children come before their parents, so both counts are ready when a join is reached.
    for (size_t k = 0; k < tree.children.size(); ++k) {
        auto& [l, r] = tree.children[k];
        if (leaves[static_cast<size_t>(r)] < leaves[static_cast<size_t>(l)]) std::swap(l, r);
        leaves[n + k] = leaves[static_cast<size_t>(l)] + leaves[static_cast<size_t>(r)];
    }
    const double top = tree.height.empty() ? 0.0 : tree.height.back();
    tree.depth.assign(n, top);
    for (double h : tree.height) tree.depth.push_back(top - h);
    tree.leafOrder = leavesInOrder(tree, n);
    return tree;
}

GenomeTree midpointRooted(const view::NeighbourJoiningTree& unrooted) {
    const size_t n = unrooted.leaves;
    GenomeTree tree;
    if (n == 0) return tree;
    if (n == 1 || unrooted.joins.empty()) {
        tree.depth = {0.0};
        tree.leafOrder = {0};
        return tree;
    }
    const size_t nodes = n + unrooted.joins.size();
    // Each branch is entered at both of its ends, so that a walk can start from any leaf.
    std::vector<std::vector<std::pair<int32_t, double>>> next(nodes);
    for (size_t k = 0; k < unrooted.joins.size(); ++k) {
        for (const auto& [child, branch] : unrooted.joins[k]) {
            next[n + k].emplace_back(child, branch);
            next[static_cast<size_t>(child)].emplace_back(static_cast<int32_t>(n + k), branch);
        }
    }
    std::vector<double> far(nodes);
    std::vector<int32_t> parent(nodes);
    // Sets far to each node's distance from the start and parent to the node it was reached from.
    // The start is its own parent, which marks it as visited.
    auto walk = [&](int32_t from) {
        std::fill(parent.begin(), parent.end(), -1);
        far[static_cast<size_t>(from)] = 0;
        std::vector<int32_t> stack{from};
        parent[static_cast<size_t>(from)] = from;
        while (!stack.empty()) {
            const int32_t at = stack.back();
            stack.pop_back();
            for (const auto& [to, branch] : next[static_cast<size_t>(at)]) {
                if (parent[static_cast<size_t>(to)] >= 0) continue;
                parent[static_cast<size_t>(to)] = at;
                far[static_cast<size_t>(to)] = far[static_cast<size_t>(at)] + branch;
                stack.push_back(to);
            }
        }
    };
    // The two leaves farthest apart; a margin so that rounding alone does not
    // pass over the first pair.
    int32_t first = 0, last = 1;
    double longest = -1;
    for (size_t i = 0; i < n; ++i) {
        walk(static_cast<int32_t>(i));
        for (size_t j = i + 1; j < n; ++j) {
            if (far[j] > longest + 1e-12) {
                longest = far[j];
                first = static_cast<int32_t>(i);
                last = static_cast<int32_t>(j);
            }
        }
    }
    // far and parent still describe the walk from the last leaf tried, so they are filled again
    // from first before the path is traced back.
    walk(first);
    std::vector<int32_t> path{last};
    while (path.back() != first) path.push_back(parent[static_cast<size_t>(path.back())]);
    std::reverse(path.begin(), path.end());
    const double half = longest / 2;
    // Finds the branch that holds the midpoint. With distances 0, 1, 4, 6 along the path, half is
    // 3, u is the node at 1 and v the one at 4, so toU is 2 and toV is 1.
    size_t step = 0;
    while (step + 2 < path.size() && far[static_cast<size_t>(path[step + 1])] <= half) ++step;
    const int32_t u = path[step], v = path[step + 1];
    const double toU = std::max(0.0, half - far[static_cast<size_t>(u)]);
    const double toV = std::max(0.0, far[static_cast<size_t>(v)] - half);

    // The rooted tree, built from the root down; a node left with one child
    // (the unrooted tree's centre of two) gives way to that child.
    tree.depth.assign(n, 0.0);
    struct Built {
        int32_t node;
        int32_t lowest;  // its lowest leaf
    };
    auto join = [&](Built l, Built r, double depth) {
        if (r.lowest < l.lowest) std::swap(l, r);
        tree.children.emplace_back(l.node, r.node);
        tree.depth.push_back(depth);
        return Built{static_cast<int32_t>(n + tree.children.size() - 1), l.lowest};
    };
    auto build = [&](auto& self, int32_t at, int32_t from, double depth) -> Built {
        if (static_cast<size_t>(at) < n) {
            tree.depth[static_cast<size_t>(at)] = depth;
            return {at, at};
        }
        std::vector<std::pair<int32_t, double>> below;
        for (const auto& edge : next[static_cast<size_t>(at)])
            if (edge.first != from) below.push_back(edge);
        if (below.size() == 1) return self(self, below[0].first, at, depth + below[0].second);
        std::vector<Built> built;
        for (const auto& [to, branch] : below) built.push_back(self(self, to, at, depth + branch));
        std::sort(built.begin(), built.end(), [](const Built& l, const Built& r) { return l.lowest < r.lowest; });
        Built joined = built[0];
        // Three or more subtrees become a chain of two-way joins, all at this node's depth.
        for (size_t k = 1; k < built.size(); ++k) joined = join(joined, built[k], depth);
        return joined;
    };
    // Each side is built away from the other, so together they cover the whole tree. Their join is
    // made last because the last join is taken as the root.
    const Built left = build(build, u, v, toU);
    const Built right = build(build, v, u, toV);
    join(left, right, 0.0);
    tree.leafOrder = leavesInOrder(tree, n);
    return tree;
}

}  // namespace trelvik::report
