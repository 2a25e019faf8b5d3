// SVG pictures of a run. Each stays small whatever the graph's size: marks
// are binned into a fixed grid of cells, labels are drawn only where they fit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/hce_table.h"
#include "view/view_records.h"

namespace trelvik::view {

struct HeatmapPanel {
    std::string title;
    CountMatrix counts;  // [row species][column species]
};

// Species-by-species counts, one panel per matrix, shaded on a log scale
// from the smallest count present to the largest.
// More than kHeatmapMaxCells species per axis are gathered into groups.
inline constexpr size_t kHeatmapMaxCells = 150;
std::string heatmapSvg(const std::vector<std::string>& species, const std::vector<HeatmapPanel>& panels,
                       const std::string& title);

// Edges from species x to species y: toplevels laid out along the axes in
// sequence-file order, each edge placed at the middle of its two nodes'
// element ranges, counted in a grid of at most kDotGrid x kDotGrid cells
// (coarser for fewer edges), each cell drawn once, coloured by the strand
// most of its edges have (same or opposite) and shaded by its edge count on
// a log scale.
inline constexpr int kDotGrid = 180;
std::string dotPlotSvg(const ViewGraph& graph, int32_t x, int32_t y);

// Nodes by edge count, in the bins of the summary, stacked by species.
std::string degreeHistogramSvg(const ViewGraph& graph);

}  // namespace trelvik::view
