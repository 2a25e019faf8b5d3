// Bins of node degrees, shared by the summary's table and the histogram.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trelvik::view {

// Bins of node degrees (edge counts) used by the summary and the histogram:
// single values up to 4, then powers of two: 0, 1, 2, 3, 4, 5-8, 9-16, ...
struct DegreeBin {
    int64_t low = 0;
    int64_t high = 0;
    std::string label() const;
};
std::vector<DegreeBin> degreeBins(int64_t maxDegree);
size_t degreeBinOf(int64_t degree);

}  // namespace trelvik::view
