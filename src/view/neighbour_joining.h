// A tree of the genomes from their distances, by neighbour-joining.
#pragma once

#include <string>
#include <vector>

namespace trelvik::view {

// The neighbour-joining tree of `names` under the symmetric distances
// `distance` (one row per name), as Newick text with its branch lengths and
// a line end; the last three nodes are joined at the root. Deterministic:
// of pairs equally good to join, the first in the order of the names is
// joined; a branch that the method makes negative is given length 0. Names
// outside letters, digits, '_', '-' and '.' are quoted.
std::string neighbourJoiningNewick(const std::vector<std::string>& names,
                                   const std::vector<std::vector<double>>& distance);

}  // namespace trelvik::view
