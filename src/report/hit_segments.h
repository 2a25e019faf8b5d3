// A pair's hits for the page's dot plot: hits that carry on from one another
// along one diagonal (the pieces one alignment was cut into) joined into
// one segment, on each genome's sequences laid end to end in file order.
#pragma once

#include <cstdint>
#include <vector>

#include "run/view_records.h"

namespace trelvik::report {

// Hits on one strand whose diagonals differ by at most kJoinLetters (under
// a pixel until the view is narrower than about 100 kb), with at most
// kJoinGap letters between them on both genomes, are drawn as one segment:
// along one diagonal, hits stop and start again between neighbouring
// alignments and where a piece was dropped (too short, too repetitive), and
// joining them keeps the report small for hundreds of genomes.
inline constexpr int64_t kJoinLetters = 100;
inline constexpr int64_t kJoinGap = 10000;

struct HitSegment {
    int64_t x0 = 0, x1 = 0;  // on a's genome, x0 < x1
    int64_t y0 = 0, y1 = 0;  // on b's genome at x0 and at x1: y1 < y0 for opposite strands
    int relative = 0;        // 1 same strand, -1 opposite, 0 strands not kept apart
};

// Positions of each toplevel's first letter along its genome.
std::vector<int64_t> toplevelOffsets(const view::ViewSpecies& species);

// The segments of the edges from species a to b, sorted by x0.
std::vector<HitSegment> hitSegments(const view::ViewGraph& graph, int32_t a, int32_t b);

}  // namespace trelvik::report
