// A tree of the genomes from their distances, by neighbour-joining.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace trelvik::view {

// Nodes 0..leaves-1 are the leaves; node leaves+k is the k-th join, whose
// children (node, branch length) were joined before it. The last join holds
// the last two or three nodes (the tree is unrooted).
struct NeighbourJoiningTree {
    size_t leaves = 0;
    std::vector<std::vector<std::pair<int32_t, double>>> joins;
};

// The neighbour-joining tree under the symmetric distances `distance`.
// Deterministic: of pairs equally good to join, the first in the order of
// the rows is joined; a branch that the method makes negative is given
// length 0.
NeighbourJoiningTree neighbourJoining(const std::vector<std::vector<double>>& distance);

// The tree of `names` (one per row of `distance`) as Newick text with its
// branch lengths and a line end. Names outside letters, digits, '_', '-'
// and '.' are quoted.
std::string neighbourJoiningNewick(const std::vector<std::string>& names,
                                   const std::vector<std::vector<double>>& distance);

}  // namespace trelvik::view
