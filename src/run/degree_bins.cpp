/*
 * Assigns a node degree to a bin and lists the bins up to a largest degree; the two functions must
 * keep the same numbering.
 */
#include "run/degree_bins.h"

#include <bit>

#include "run/text_lines.h"

namespace trelvik::view {

std::string DegreeBin::label() const {
    return low == high ? std::to_string(low) : groupedNumber(low) + "-" + groupedNumber(high);
}

size_t degreeBinOf(int64_t degree) {
    if (degree <= 4) return static_cast<size_t>(degree < 0 ? 0 : degree);
    // Degrees 5 and 8 give widths of 4 and 7, both 3, so bin 5; degree 9 gives bin 6.
    return static_cast<size_t>(std::bit_width(static_cast<uint64_t>(degree - 1))) + 2;
}

std::vector<DegreeBin> degreeBins(int64_t maxDegree) {
    std::vector<DegreeBin> bins;
    const size_t last = degreeBinOf(maxDegree);
    for (size_t b = 0; b <= last; ++b) {
        if (b <= 4) {
            bins.push_back({static_cast<int64_t>(b), static_cast<int64_t>(b)});
        } else {
            // Inverse of degreeBinOf: bin 5 has high 8 and low 5.
            const int64_t high = int64_t{1} << (b - 2);
            bins.push_back({high / 2 + 1, high});
        }
    }
    return bins;
}

}  // namespace trelvik::view
