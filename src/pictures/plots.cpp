/*
 * Draws the histogram of edges per node as bars stacked by species. A first pass over the nodes
 * finds the largest degree, which fixes the bins; a second counts nodes per series and bin. The
 * bin totals set the vertical scale, and the bars, figures and legend all follow the same series
 * order, so a colour means the same species throughout.
 */
#include "pictures/plots.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "parallel/ordered_tasks.h"
#include "pictures/plot_kit.h"
#include "pictures/svg_canvas.h"
#include "run/degree_bins.h"
#include "run/view_graph.h"

namespace trelvik::view {

using std::string;

string degreeHistogramSvg(const ViewGraph& graph) {
    int64_t maxDegree = 0, nodes = 0;
    for (const ViewSpecies& species : graph.species) {
        // The maximum must cover every species before the bins are made, because the counting
        // below indexes them without a bounds check.
        for (const ViewNode& node : species.nodes) maxDegree = std::max<int64_t>(maxDegree, node.edgeCount);
        nodes += static_cast<int64_t>(species.nodes.size());
    }
    const std::vector<DegreeBin> bins = degreeBins(maxDegree);
    // Up to eight series: the first species, then the rest together.
    constexpr size_t kSeries = 8;
    const size_t speciesCount = graph.species.size();
    const size_t series = std::min(speciesCount, kSeries);
    std::vector<string> names;
    for (size_t s = 0; s < series; ++s) {
        // Ten species give seven named series and "other species" for the last three; with exactly
        // eight, each keeps its own name.
        names.push_back(speciesCount > kSeries && s + 1 == series ? "other species"
                                                                  : shortLabel(graph.species[s].organismId, 16));
    }
    std::vector<std::vector<int64_t>> counts(series, std::vector<int64_t>(bins.size(), 0));
    // Species past the last series are counted into it by the min().
    for (size_t s = 0; s < speciesCount; ++s) {
        for (const ViewNode& node : graph.species[s].nodes)
            ++counts[std::min(s, series - 1)][degreeBinOf(node.edgeCount)];
    }
    std::vector<int64_t> totals(bins.size(), 0);
    for (size_t b = 0; b < bins.size(); ++b) {
        for (size_t s = 0; s < series; ++s) totals[b] += counts[s][b];
    }
    // The floor of 1 keeps yMax above zero for a graph without nodes. There must be at least one
    // bin, as the result of max_element is dereferenced.
    const int64_t highest = std::max<int64_t>(1, *std::max_element(totals.begin(), totals.end()));
    const double step = niceStep(static_cast<double>(highest), 5);
    // Rounds the axis up to a whole step: a highest bar of 430 gives step 100 and yMax 500.
    const double yMax = std::ceil(static_cast<double>(highest) / step) * step;

    const double left = 90, top = 84, plotHeight = 360;
    // Ten bins get slots of 64; forty would get 16, are held at 22 and widen the plot to 880.
    const double slot = std::clamp(640.0 / static_cast<double>(bins.size()), 22.0, 80.0);
    const double plotWidth = slot * static_cast<double>(bins.size());
    const double width = left + plotWidth + 200, height = top + plotHeight + 90;
    const string title = "Node degree histogram: " + groupedNumber(nodes) + " nodes of " +
                         std::to_string(speciesCount) + (speciesCount == 1 ? " species" : " species");
    SvgCanvas svg(std::max(width, 560.0), height, title);
    svg.text(20, 30, title, 18, "start", 0, "font-weight=\"bold\"");
    svg.text(20, 52, "degree: the number of edges of a node; bars stacked by species", 12, "start", 0,
             "fill=\"#444444\"");
    // The half step of slack keeps the top tick despite rounding in the repeated addition.
    for (double tick = 0; tick <= yMax + step / 2; tick += step) {
        const double y = top + plotHeight - tick / yMax * plotHeight;
        svg.line(left, y, left + plotWidth, y, tick == 0 ? "#666666" : "#e2e2e2", tick == 0 ? 1 : 0.7);
        svg.text(left - 6, y + 4, groupedNumber(static_cast<int64_t>(tick)), 11, "end");
    }
    static constexpr std::array<const char*, kSeries> kPalette{"#0072b2", "#e69f00", "#009e73", "#d55e00",
                                                               "#cc79a7", "#56b4e9", "#f0e442", "#999999"};
    const double barWidth = slot * 0.72;
    for (size_t b = 0; b < bins.size(); ++b) {
        const double x = left + slot * static_cast<double>(b) + (slot - barWidth) / 2;
        // base is the height stacked so far. SVG's y grows downwards, so each piece starts at the
        // baseline minus base minus its own height.
        double base = 0;
        for (size_t s = 0; s < series; ++s) {
            if (counts[s][b] == 0) continue;
            const double h = static_cast<double>(counts[s][b]) / yMax * plotHeight;
            svg.rect(x, top + plotHeight - base - h, barWidth, h, kPalette[s]);
            base += h;
        }
        const string total = groupedNumber(totals[b]);
        // Totals wider than their slot are left out so that neighbours do not run together.
        if (static_cast<double>(total.size()) * 6.2 <= slot) {
            svg.text(x + barWidth / 2, top + plotHeight - base - 4, total, 10, "middle");
        }
        const string label = bins[b].label();
        const double centre = x + barWidth / 2;
        // A label too wide for its slot is tilted and ends at the bar instead of being dropped.
        if (static_cast<double>(label.size()) * 6.5 <= slot)
            svg.text(centre, top + plotHeight + 16, label, 11, "middle");
        else
            svg.text(centre + 4, top + plotHeight + 8, label, 11, "end", -60);
    }
    svg.text(left + plotWidth / 2, top + plotHeight + 70, "edges per node", 13, "middle");
    svg.text(28, top + plotHeight / 2, "nodes", 13, "middle", -90);
    const double legendX = left + plotWidth + 30;
    svg.text(legendX, top + 10, "Species", 13, "start", 0, "font-weight=\"bold\"");
    for (size_t s = 0; s < series; ++s) {
        const double y = top + 24 + 20 * static_cast<double>(s);
        svg.rect(legendX, y, 14, 14, kPalette[s]);
        svg.text(legendX + 20, y + 11, names[s], 12);
    }
    return svg.finish();
}

}  // namespace trelvik::view

