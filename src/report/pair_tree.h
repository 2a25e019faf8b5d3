// A tree of the genomes for ordering the matrix: average linkage (UPGMA)
// on a distance matrix, small enough to build in the report for hundreds
// of genomes.
#pragma once

#include <cstdint>
#include <vector>

namespace trelvik::report {

struct GenomeTree {
    // Leaves are 0..n-1; inner node n+k joins children[k] at height[k]
    // (half the average distance between their leaves).
    std::vector<std::pair<int32_t, int32_t>> children;
    std::vector<double> height;
    std::vector<int32_t> leafOrder;  // leaves as the drawn tree lists them, top to bottom
};

// distance: a symmetric n x n matrix.
GenomeTree averageLinkageTree(const std::vector<std::vector<double>>& distance);

}  // namespace trelvik::report
