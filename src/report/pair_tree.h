// A tree of the genomes for ordering the matrix and drawing beside it:
// neighbour-joining's (the tree of trelvik-view tree) rooted at its
// midpoint, or, without identities, average linkage (UPGMA), both small
// enough to build in the report for hundreds of genomes.
#pragma once

#include <cstdint>
#include <vector>

#include "run/neighbour_joining.h"

namespace trelvik::report {

struct GenomeTree {
    // Leaves are 0..n-1; inner node n+k joins children[k], which come
    // before it; the last is the root.
    std::vector<std::pair<int32_t, int32_t>> children;
    std::vector<double> height;  // average linkage: half the average distance between the join's leaves
    std::vector<double> depth;   // per node, leaves first: its distance from the root along the branches
    std::vector<int32_t> leafOrder;  // leaves as the drawn tree lists them, top to bottom
};

// distance: a symmetric n x n matrix.
GenomeTree averageLinkageTree(const std::vector<std::vector<double>>& distance);

// The unrooted tree rooted halfway along the longest path between two
// leaves (the first such pair of leaves in their order when several tie).
// Of a join's two subtrees, the one holding the lower leaf comes first.
GenomeTree midpointRooted(const view::NeighbourJoiningTree& tree);

}  // namespace trelvik::report
