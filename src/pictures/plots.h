// SVG pictures of a run. Each stays small whatever the graph's size: marks
// are binned into a bounded grid of cells, labels are drawn only where they fit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/hce_table.h"
#include "run/view_records.h"

namespace trelvik::view {

// Letters of each genome aligned to each other genome, from the edges'
// regions: covered[i][j] counts the letters of species i that the hits
// between i and j cover, each letter once however many hits overlap it.
struct SharedLetters {
    CountMatrix covered;
    std::vector<int64_t> genomeLength;

    // The smaller of the two genomes' covered letters over the smaller
    // genome's length, 0 to 1: duplicated copies on one side do not raise it,
    // and it reaches 1 only when all of the smaller genome is aligned. On the
    // diagonal, the share of the genome its hits with itself cover.
    double share(size_t i, size_t j) const;
};

// Species are measured on up to `threads` threads.
SharedLetters sharedLetters(const ViewGraph& graph, unsigned threads = 1);

// One cell per species pair, shaded by the share of aligned letters on a
// linear scale from 0 to 100 %, the share written in the cell with the edge
// count and, when `hits` is given (the HCE counts), the hit count. Every
// species is labelled, in smaller type as cells shrink; more than
// kHeatmapMaxCells species per axis are gathered into groups.
inline constexpr size_t kHeatmapMaxCells = 200;
std::string heatmapSvg(const ViewGraph& graph, const CountMatrix* hits, unsigned threads = 1);

// A stretch of one sequence: toplevel index and 0-based half-open window.
struct PlotRegion {
    int32_t toplevel = -1;
    int64_t start = 0;
    int64_t end = 0;
};

// NAME or NAME:START-END (1-based inclusive, as a genome browser shows it)
// on a sequence of `species`, found by the name its file gives it first,
// then as ViewToplevel::calledBy finds one; END past the sequence's end
// stops at it. False with
// `error` set when the text names no such stretch.
bool findPlotRegion(const ViewSpecies& species, const std::string& text, PlotRegion& region, std::string& error);

struct DotPlotOptions {
    int32_t x = 0;  // species indexes
    int32_t y = 1;
    PlotRegion xRegion, yRegion;  // toplevel -1: the whole genome
    int64_t resolution = 0;       // bases per cell; 0 chooses about kDotCells cells along the longer axis
    bool fileOrder = false;       // y sequences in sequence-file order instead of ordered along x
};

// Each edge from x to y drawn as its hit: a short diagonal from its region
// on x to its region on y, rising for the same strand, falling for opposite
// strands, rasterised into square cells of `resolution` bases. Cells are
// coloured by the strand most of their letters have, as drawn, and shaded by
// the share of the cell's width they align. x's sequences lie in file order;
// y's are ordered along x by where most of their aligned letters fall,
// unless fileOrder, and turned to lie along x when turnsSequences(y), a zoom
// turning them as the whole view does. A region on one axis alone shows, on the
// other, the stretches of the sequences its edges reach. The grid has at
// most kDotMaxCells cells a side and is coarsened until its paths take at
// most kDotPathBytes, so the file stays small for any number of edges.
inline constexpr int64_t kDotCells = 400;
inline constexpr int64_t kDotMaxCells = 1000;
inline constexpr size_t kDotPathBytes = 1500000;
std::string dotPlotSvg(const ViewGraph& graph, const DotPlotOptions& options);

// Nodes by edge count, in the bins of the summary, stacked by species.
std::string degreeHistogramSvg(const ViewGraph& graph);

}  // namespace trelvik::view
