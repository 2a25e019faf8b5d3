#include "view/plots.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "view/svg_canvas.h"
#include "view/text_outputs.h"

namespace trelvik::view {

namespace {

using std::string;

constexpr int kShades = 8;

// Rectangles of one fill gathered into one path, neighbouring cells of a row merged.
class CellPaths {
public:
    explicit CellPaths(size_t classes) : data_(classes) {}
    void add(size_t cls, double x, double y, double w, double h) {
        string& d = data_[cls];
        d.append("M").append(SvgCanvas::number(x)).append(" ").append(SvgCanvas::number(y));
        d.append("h").append(SvgCanvas::number(w)).append("v").append(SvgCanvas::number(h));
        d.append("h-").append(SvgCanvas::number(w)).append("z");
    }
    const string& operator[](size_t cls) const { return data_[cls]; }

private:
    std::vector<string> data_;
};

// Runs of equal classes along a row of cells; class -1 draws nothing.
template <typename ClassOf>
void addRow(CellPaths& paths, int cells, ClassOf classOf, double x0, double y, double cell) {
    for (int c = 0; c < cells;) {
        const int cls = classOf(c);
        int run = 1;
        while (c + run < cells && classOf(c + run) == cls) ++run;
        if (cls >= 0) paths.add(static_cast<size_t>(cls), x0 + c * cell, y, run * cell, cell);
        c += run;
    }
}

// Shade 0 to kShades - 1 of a count on a log scale up to maxCount.
int shadeOf(int64_t count, int64_t maxCount) {
    if (maxCount <= 1) return kShades - 1;
    const double t = std::log(static_cast<double>(count)) / std::log(static_cast<double>(maxCount));
    return std::clamp(static_cast<int>(std::lround(t * (kShades - 1))), 0, kShades - 1);
}

const Rgb kSameLight{198, 219, 239}, kSameDark{8, 48, 107};
const Rgb kOppositeLight{252, 187, 161}, kOppositeDark{103, 0, 13};

// Yellow to green to blue, light to dark.
string heatColour(double t) {
    const Rgb low{255, 255, 204}, middle{65, 182, 196}, high{37, 52, 148};
    return t < 0.5 ? blend(low, middle, t * 2) : blend(middle, high, (t - 0.5) * 2);
}

double niceStep(double range, int ticks) {
    const double raw = std::max(range / ticks, 1.0);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= raw) return factor * magnitude;
    }
    return 10 * magnitude;
}

std::vector<int64_t> toplevelOffsets(const ViewSpecies& species) {
    std::vector<int64_t> offsets(1, 0);
    for (const ViewToplevel& toplevel : species.toplevels) offsets.push_back(offsets.back() + toplevel.length);
    return offsets;
}

string speciesTitle(const ViewSpecies& species) {
    return species.name.empty() || species.name == species.organismId ? species.organismId
                                                                      : species.organismId + " (" + species.name + ")";
}

}  // namespace

string heatmapSvg(const std::vector<string>& species, const std::vector<HeatmapPanel>& panels, const string& title) {
    const size_t count = species.size();
    const size_t group = std::max<size_t>(1, (count + kHeatmapMaxCells - 1) / kHeatmapMaxCells);
    const size_t cells = (count + group - 1) / group;
    std::vector<string> labels;
    size_t longest = 4;
    for (size_t g = 0; g < cells; ++g) {
        const size_t last = std::min(count, (g + 1) * group) - 1;
        labels.push_back(group == 1 ? shortLabel(species[g], 16)
                                    : shortLabel(species[g * group], 10) + "\u2013" + shortLabel(species[last], 10));
        longest = std::max(longest, labels.back().size());
    }
    const double cell = std::clamp(420.0 / std::max<size_t>(cells, 1), 3.0, 72.0);
    const double side = cell * static_cast<double>(cells);
    const bool labelled = cell >= 10;
    const double labelSpace = labelled ? 12 + 6.5 * static_cast<double>(longest) : 10;
    const double panelWidth = labelSpace + side + 50;
    const double top = 84 + labelSpace;
    const double width = std::max(40 + panelWidth * static_cast<double>(panels.size()), 480.0);
    const double height = top + side + 110;
    SvgCanvas svg(width, height, title);
    svg.text(20, 30, title, 18, "start", 0, "font-weight=\"bold\"");
    svg.text(20, 50,
             "row: species of a node, column: species at the other end; shade: count on a log scale" +
                 string(group > 1 ? "; species gathered in groups of " + std::to_string(group) : ""),
             12, "start", 0, "fill=\"#444444\"");
    for (size_t p = 0; p < panels.size(); ++p) {
        const HeatmapPanel& panel = panels[p];
        // Counts of the cells, species gathered into groups.
        std::vector<int64_t> sums(cells * cells, 0);
        for (size_t i = 0; i < panel.counts.size() && i < count; ++i) {
            for (size_t j = 0; j < panel.counts[i].size() && j < count; ++j) {
                sums[(i / group) * cells + j / group] += panel.counts[i][j];
            }
        }
        // The shades span the counts present, smallest to largest.
        int64_t minCount = 0, maxCount = 0;
        for (int64_t sum : sums) {
            if (sum > 0 && (minCount == 0 || sum < minCount)) minCount = sum;
            maxCount = std::max(maxCount, sum);
        }
        const double left = 20 + static_cast<double>(p) * panelWidth + labelSpace;
        svg.text(left, 76, panel.title, 14, "start", 0, "font-weight=\"bold\"");
        if (labelled) {
            for (size_t g = 0; g < cells; ++g) {
                const double centre = (static_cast<double>(g) + 0.5) * cell;
                svg.text(left - 6, top + centre + 4, labels[g], 11, "end");
                svg.text(left + centre + 4, top - 6, labels[g], 11, "start", -90);
            }
        }
        // One path per shade: 32 shades of the ramp and a grey for zero.
        constexpr int kLevels = 32;
        auto level = [&](int64_t value) {
            if (value <= 0) return kLevels;
            if (maxCount == minCount) return kLevels - 1;
            const double t = std::log(static_cast<double>(value) / static_cast<double>(minCount)) /
                             std::log(static_cast<double>(maxCount) / static_cast<double>(minCount));
            return std::clamp(static_cast<int>(std::lround(t * (kLevels - 1))), 0, kLevels - 1);
        };
        CellPaths paths(kLevels + 1);
        for (size_t i = 0; i < cells; ++i) {
            addRow(
                paths, static_cast<int>(cells), [&](int j) { return level(sums[i * cells + static_cast<size_t>(j)]); },
                left, top + static_cast<double>(i) * cell, cell);
        }
        for (int l = 0; l < kLevels; ++l)
            svg.path(heatColour(static_cast<double>(l) / (kLevels - 1)), paths[static_cast<size_t>(l)]);
        svg.path("#eeeeee", paths[kLevels]);
        svg.rect(left, top, side, side, "none", "stroke=\"#888888\" stroke-width=\"0.8\"");
        // Counts written in cells wide enough for them.
        for (size_t i = 0; cell >= 26 && i < cells; ++i) {
            for (size_t j = 0; j < cells; ++j) {
                const int64_t value = sums[i * cells + j];
                const string shown = groupedNumber(value);
                const double size = std::min(12.0, cell / 3);
                if (static_cast<double>(shown.size()) * size * 0.62 > cell - 4) continue;
                const int l = level(value);
                const bool dark = l < kLevels && l > kLevels * 0.55;
                svg.text(left + (static_cast<double>(j) + 0.5) * cell,
                         top + (static_cast<double>(i) + 0.5) * cell + size / 3, shown, size, "middle", 0,
                         dark ? "fill=\"#ffffff\"" : "fill=\"#222222\"");
            }
        }
        // Colour bar.
        const double barTop = top + side + 24;
        const double barWidth = std::min(side, 240.0);
        for (int k = 0; k < 24; ++k) {
            svg.rect(left + barWidth * k / 24, barTop, barWidth / 24 + 0.3, 12, heatColour(k / 23.0));
        }
        svg.rect(left, barTop, barWidth, 12, "none", "stroke=\"#888888\" stroke-width=\"0.5\"");
        svg.text(left, barTop + 26, groupedNumber(minCount), 11);
        svg.text(left + barWidth, barTop + 26, groupedNumber(maxCount), 11, "end");
        svg.text(left, barTop + 42, "grey: none", 11, "start", 0, "fill=\"#444444\"");
    }
    return svg.finish();
}

string dotPlotSvg(const ViewGraph& graph, int32_t xs, int32_t ys) {
    const ViewSpecies& xSpecies = graph.species[static_cast<size_t>(xs)];
    const ViewSpecies& ySpecies = graph.species[static_cast<size_t>(ys)];
    const std::vector<int64_t> xOffsets = toplevelOffsets(xSpecies);
    const std::vector<int64_t> yOffsets = toplevelOffsets(ySpecies);
    const double xTotal = static_cast<double>(std::max<int64_t>(xOffsets.back(), 1));
    const double yTotal = static_cast<double>(std::max<int64_t>(yOffsets.back(), 1));
    // Few edges get larger cells, so that each stays visible.
    int64_t pairEdges = 0;
    for (size_t i = 0; i + 1 < xSpecies.edgeStart.size() && i < xSpecies.nodes.size(); ++i) {
        for (int64_t e = xSpecies.edgeStart[i]; e < xSpecies.edgeStart[i + 1]; ++e) {
            pairEdges += xSpecies.edges[static_cast<size_t>(e)].toSpecies == ys;
        }
    }
    const int grid = pairEdges <= 1000 ? kDotGrid / 3 : pairEdges <= 20000 ? kDotGrid * 2 / 3 : kDotGrid;
    std::vector<int64_t> same(static_cast<size_t>(grid) * grid, 0), opposite(same.size(), 0);
    int64_t edges = 0;
    auto cellOf = [grid](double position, double total) {
        return std::clamp(static_cast<int>(position * grid / total), 0, grid - 1);
    };
    for (size_t i = 0; i + 1 < xSpecies.edgeStart.size() && i < xSpecies.nodes.size(); ++i) {
        const ViewNode& node = xSpecies.nodes[i];
        const double x = static_cast<double>(xOffsets[static_cast<size_t>(node.toplevel)]) +
                         (static_cast<double>(node.begin) + node.end) / 2;
        for (int64_t e = xSpecies.edgeStart[i]; e < xSpecies.edgeStart[i + 1]; ++e) {
            const ViewEdge& edge = xSpecies.edges[static_cast<size_t>(e)];
            if (edge.toSpecies != ys) continue;
            const ViewNode& other = ySpecies.nodes[static_cast<size_t>(edge.toNode)];
            const double y = static_cast<double>(yOffsets[static_cast<size_t>(other.toplevel)]) +
                             (static_cast<double>(other.begin) + other.end) / 2;
            const size_t at = static_cast<size_t>(cellOf(y, yTotal)) * grid + static_cast<size_t>(cellOf(x, xTotal));
            ++(node.orientation * other.orientation < 0 ? opposite : same)[at];
            ++edges;
        }
    }
    int64_t maxCount = 0;
    for (size_t c = 0; c < same.size(); ++c) maxCount = std::max(maxCount, same[c] + opposite[c]);

    const double plot = 720, cell = plot / grid, left = 190, top = 84;
    const double width = left + plot + 270, height = top + plot + 150;
    const string title =
        xSpecies.organismId + " vs " + ySpecies.organismId + " dot plot: " + groupedNumber(edges) + " edges";
    SvgCanvas svg(width, height, title);
    svg.text(20, 30, title, 18, "start", 0, "font-weight=\"bold\"");
    svg.text(20, 52,
             "each edge from a node of " + xSpecies.organismId + " to a node of " + ySpecies.organismId +
                 " placed at the middle of the two nodes; cells of " + baseLength(xTotal / grid) + " x " +
                 baseLength(yTotal / grid),
             12, "start", 0, "fill=\"#444444\"");
    svg.rect(left, top, plot, plot, "#fbfbfb");

    // Toplevel boundaries, at most one every 3 pixels.
    double lastLine = -10;
    for (size_t t = 1; t + 1 < xOffsets.size(); ++t) {
        const double at = static_cast<double>(xOffsets[t]) * plot / xTotal;
        if (at - lastLine < 3) continue;
        svg.line(left + at, top, left + at, top + plot, "#d4d4d4", 0.7);
        lastLine = at;
    }
    lastLine = -10;
    for (size_t t = 1; t + 1 < yOffsets.size(); ++t) {
        const double at = static_cast<double>(yOffsets[t]) * plot / yTotal;
        if (at - lastLine < 3) continue;
        svg.line(left, top + plot - at, left + plot, top + plot - at, "#d4d4d4", 0.7);
        lastLine = at;
    }

    // Cells: classes 0..7 same strand, 8..15 opposite strand, by shade.
    CellPaths paths(2 * kShades);
    for (int row = 0; row < grid; ++row) {
        auto classOf = [&](int column) {
            const size_t at = static_cast<size_t>(row) * grid + static_cast<size_t>(column);
            const int64_t total = same[at] + opposite[at];
            if (total == 0) return -1;
            return (opposite[at] > same[at] ? kShades : 0) + shadeOf(total, maxCount);
        };
        addRow(paths, grid, classOf, left, top + plot - (row + 1) * cell, cell);
    }
    for (int k = 0; k < kShades; ++k) {
        const double t = 0.15 + 0.85 * k / (kShades - 1);
        svg.path(blend(kSameLight, kSameDark, t), paths[static_cast<size_t>(k)]);
        svg.path(blend(kOppositeLight, kOppositeDark, t), paths[static_cast<size_t>(kShades + k)]);
    }
    svg.rect(left, top, plot, plot, "none", "stroke=\"#666666\" stroke-width=\"1\"");

    // Toplevel IDs where they fit.
    auto labelAxis = [&](const ViewSpecies& species, const std::vector<int64_t>& offsets, double total, bool xAxis) {
        double lastLabel = -100;
        int drawn = 0;
        for (size_t t = 0; t + 1 < offsets.size(); ++t) {
            const double start = static_cast<double>(offsets[t]) * plot / total;
            const double end = static_cast<double>(offsets[t + 1]) * plot / total;
            const double centre = (start + end) / 2;
            if (end - start < 11 || centre - lastLabel < 12) continue;
            const string label = shortLabel(species.toplevels[t].id, 16);
            if (xAxis)
                svg.text(left + centre + 3.5, top + plot + 7, label, 10, "end", -90);
            else
                svg.text(left - 7, top + plot - centre + 3.5, label, 10, "end");
            lastLabel = centre;
            ++drawn;
        }
        return drawn;
    };
    const int xLabels = labelAxis(xSpecies, xOffsets, xTotal, true);
    const int yLabels = labelAxis(ySpecies, yOffsets, yTotal, false);
    auto axisTitle = [](const ViewSpecies& species, double total, int labels) {
        const size_t toplevels = species.toplevels.size();
        string text = speciesTitle(species) + ": " + groupedNumber(static_cast<int64_t>(toplevels)) +
                      (toplevels == 1 ? " toplevel, " : " toplevels, ") + baseLength(total) +
                      ", in sequence-file order";
        if (static_cast<size_t>(labels) < toplevels) text += " (IDs where they fit)";
        return text;
    };
    svg.text(left + plot / 2, top + plot + 132, axisTitle(xSpecies, xTotal, xLabels), 13, "middle");
    svg.text(26, top + plot / 2, axisTitle(ySpecies, yTotal, yLabels), 13, "middle", -90);

    // Legend.
    const double legendX = left + plot + 30;
    svg.text(legendX, top + 10, "Edges in a cell", 13, "start", 0, "font-weight=\"bold\"");
    const bool distinct = graph.distinct;
    const std::array<const char*, 2> names{distinct ? "same strand" : "edges", "opposite strand"};
    for (int k = 0; k < (distinct ? 2 : 1); ++k) {
        const double rowY = top + 30 + k * 44;
        for (int s = 0; s < kShades; ++s) {
            const double t = 0.15 + 0.85 * s / (kShades - 1);
            svg.rect(legendX + s * 16, rowY, 16, 14,
                     k == 0 ? blend(kSameLight, kSameDark, t) : blend(kOppositeLight, kOppositeDark, t));
        }
        svg.text(legendX, rowY + 28, "1", 10);
        svg.text(legendX + kShades * 16, rowY + 28, groupedNumber(std::max<int64_t>(maxCount, 1)), 10, "end");
        svg.text(legendX + kShades * 16 + 8, rowY + 11, names[static_cast<size_t>(k)], 11);
    }
    const double notesY = top + (distinct ? 126 : 82);
    svg.text(legendX, notesY, "shade: edges in the cell,", 11, "start", 0, "fill=\"#444444\"");
    svg.text(legendX, notesY + 15, "log scale; colour: the strand", 11, "start", 0, "fill=\"#444444\"");
    svg.text(legendX, notesY + 30, distinct ? "most of its edges have" : "(strands not distinct)", 11, "start", 0,
             "fill=\"#444444\"");
    svg.text(legendX, notesY + 54, "grey lines: toplevel ends", 11, "start", 0, "fill=\"#444444\"");
    return svg.finish();
}

string degreeHistogramSvg(const ViewGraph& graph) {
    int64_t maxDegree = 0, nodes = 0;
    for (const ViewSpecies& species : graph.species) {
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
        names.push_back(speciesCount > kSeries && s + 1 == series ? "other species"
                                                                  : shortLabel(graph.species[s].organismId, 16));
    }
    std::vector<std::vector<int64_t>> counts(series, std::vector<int64_t>(bins.size(), 0));
    for (size_t s = 0; s < speciesCount; ++s) {
        for (const ViewNode& node : graph.species[s].nodes)
            ++counts[std::min(s, series - 1)][degreeBinOf(node.edgeCount)];
    }
    std::vector<int64_t> totals(bins.size(), 0);
    for (size_t b = 0; b < bins.size(); ++b) {
        for (size_t s = 0; s < series; ++s) totals[b] += counts[s][b];
    }
    const int64_t highest = std::max<int64_t>(1, *std::max_element(totals.begin(), totals.end()));
    const double step = niceStep(static_cast<double>(highest), 5);
    const double yMax = std::ceil(static_cast<double>(highest) / step) * step;

    const double left = 90, top = 84, plotHeight = 360;
    const double slot = std::clamp(640.0 / static_cast<double>(bins.size()), 22.0, 80.0);
    const double plotWidth = slot * static_cast<double>(bins.size());
    const double width = left + plotWidth + 200, height = top + plotHeight + 90;
    const string title = "Node degree histogram: " + groupedNumber(nodes) + " nodes of " +
                         std::to_string(speciesCount) + (speciesCount == 1 ? " species" : " species");
    SvgCanvas svg(std::max(width, 560.0), height, title);
    svg.text(20, 30, title, 18, "start", 0, "font-weight=\"bold\"");
    svg.text(20, 52, "degree: the number of edges of a node; bars stacked by species", 12, "start", 0,
             "fill=\"#444444\"");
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
        double base = 0;
        for (size_t s = 0; s < series; ++s) {
            if (counts[s][b] == 0) continue;
            const double h = static_cast<double>(counts[s][b]) / yMax * plotHeight;
            svg.rect(x, top + plotHeight - base - h, barWidth, h, kPalette[s]);
            base += h;
        }
        const string total = groupedNumber(totals[b]);
        if (static_cast<double>(total.size()) * 6.2 <= slot) {
            svg.text(x + barWidth / 2, top + plotHeight - base - 4, total, 10, "middle");
        }
        const string label = bins[b].label();
        const double centre = x + barWidth / 2;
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
