/*
 * Builds an SVG heatmap with one cell per species pair, or per pair of species groups. The covered
 * letters of each species are measured first, one parallel task per species, and turned into
 * shares only once both sides of a pair are known. Shares, hits and edges are then summed into
 * flat row-major tables that every later step reads by the same cell index. The cell size, derived
 * from the number of cells, decides the type size and whether figures are written. Drawing runs
 * from back to front: shades, frame, figures, then the colour bar.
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
#include "synteny/range_letters.h"
#include "pictures/svg_canvas.h"
#include "run/view_graph.h"

namespace trelvik::view {

using std::string;

// Takes the smaller side of the pair over the shorter genome. With lengths 1000 and 4000 and
// covered letters 600 and 900, the share is 600 / 1000 = 0.6. A genome without length gives 0
// instead of a division by zero.
double SharedLetters::share(size_t i, size_t j) const {
    const int64_t smaller = std::min(genomeLength[i], genomeLength[j]);
    if (smaller <= 0) return 0;
    const int64_t letters = std::min(covered[i][j], covered[j][i]);
    return std::min(1.0, static_cast<double>(letters) / static_cast<double>(smaller));
}

// Row s of the result holds what species s has covered by each partner, so the matrix is generally
// not symmetric and share() has to read both [i][j] and [j][i].
SharedLetters sharedLetters(const ViewGraph& graph, unsigned threads) {
    const size_t count = graph.species.size();
    SharedLetters result;
    // The full matrix is allocated before the tasks start, so a task only assigns to existing
    // elements of its own row and needs no lock.
    result.covered.assign(count, std::vector<int64_t>(count, 0));
    for (const ViewSpecies& species : graph.species) result.genomeLength.push_back(species.genomeLength());
    // Every hit gives an edge on each side, so the edges of species i alone
    // hold i's side of all its hits: their regions, by the species at the
    // other end, merge into the covered stretches. Species side by side,
    // each filling its own row.
    trelvik::runTasks(count, trelvik::taskThreads(count, threads), [&](size_t s) {
        std::vector<std::vector<Range>> regions(count);
        const ViewSpecies& species = graph.species[s];
        // edgeStart is an offset table: node i owns the edges from edgeStart[i] up to, not
        // including, edgeStart[i + 1]. Writing the test as i + 1 < size() also copes with an empty
        // table, where size() - 1 would wrap.
        for (size_t i = 0; i + 1 < species.edgeStart.size() && i < species.nodes.size(); ++i) {
            const int32_t toplevel = species.nodes[i].toplevel;
            const ViewToplevel& sequence = species.toplevels[static_cast<size_t>(toplevel)];
            for (int64_t e = species.edgeStart[i]; e < species.edgeStart[i + 1]; ++e) {
                const ViewEdge& edge = species.edges[static_cast<size_t>(e)];
                // Empty regions and regions outside their sequence are left out of the count. The
                // end is added up in 64 bits, whatever the width of the fields.
                if (edge.fromLength <= 0 || !sequence.holds(edge.fromStart, int64_t{edge.fromStart} + edge.fromLength))
                    continue;
                // toSpecies indexes the lists directly, so it must be a valid species index of
                // this graph.
                regions[static_cast<size_t>(edge.toSpecies)].push_back(
                    {toplevel, edge.fromStart, int64_t{edge.fromStart} + edge.fromLength});
            }
        }
        // Merging comes before counting, otherwise overlaps would count twice: 0-100 and 50-150 on
        // one sequence give 150 letters, not 200. Each list is used once, so it can be moved from.
        for (size_t to = 0; to < count; ++to) result.covered[s][to] = lettersOf(merged(std::move(regions[to])));
    });
    return result;
}

string heatmapSvg(const ViewGraph& graph, const CountMatrix* hits, unsigned threads) {
    const size_t count = graph.species.size();
    const SharedLetters shared = sharedLetters(graph, threads);
    const CountMatrix edges = edgeCountsByPair(graph);
    // Both divisions round up. 401 species give groups of (401 + 199) / 200 = 3 and (401 + 2) / 3
    // = 134 cells, the last group holding the remaining 2 species. Up to 200 species the group
    // size is 1 and each has its own cell.
    const size_t group = std::max<size_t>(1, (count + kHeatmapMaxCells - 1) / kHeatmapMaxCells);
    const size_t cells = (count + group - 1) / group;
    std::vector<string> labels;
    size_t longest = 4;
    for (size_t g = 0; g < cells; ++g) {
        // The last group may be short, so its end is cut to the species count.
        const size_t last = std::min(count, (g + 1) * group) - 1;
        const string& first = graph.species[g * group].organismId;
        labels.push_back(group == 1
                             ? shortLabel(first, 16)
                             : shortLabel(first, 10) + "\u2013" + shortLabel(graph.species[last].organismId, 10));
        // size() counts bytes, so a dash or ellipsis of three bytes reserves a little more room
        // than it takes.
        longest = std::max(longest, labels.back().size());
    }
    // Groups of species: the mean share over their pairs, the counts added up.
    std::vector<double> shares(cells * cells, 0);
    // pairs counts the species pairs that fall in each cell; it is the divisor of the mean and is
    // smaller along the edges of a short last group.
    std::vector<int64_t> hitSums(cells * cells, 0), edgeSums(cells * cells, 0), pairs(cells * cells, 0);
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = 0; j < count; ++j) {
            // With groups of 3 and 134 cells, species 7 and 4 fall in row 2, column 1: index 2 *
            // 134 + 1 = 269.
            const size_t at = (i / group) * cells + j / group;
            shares[at] += shared.share(i, j);
            ++pairs[at];
            // A count matrix smaller than the species list is read as zero beyond its end.
            edgeSums[at] += i < edges.size() && j < edges[i].size() ? edges[i][j] : 0;
            if (hits && i < hits->size() && j < (*hits)[i].size()) hitSums[at] += (*hits)[i][j];
        }
    }
    // The mean gives each species pair the same weight, whatever the genome lengths.
    for (size_t c = 0; c < shares.size(); ++c) shares[c] /= static_cast<double>(std::max<int64_t>(pairs[c], 1));

    // Cells no smaller than the smallest type that still reads when zoomed.
    const double cell = std::clamp(440.0 / static_cast<double>(std::max<size_t>(cells, 1)), 8.0, 110.0);
    const double side = cell * static_cast<double>(cells);
    const double labelSize = std::clamp(cell - 1, 7.0, 11.0);
    // Allows 0.6 of the type size per character. The same space is kept at the left for row labels
    // and on top for the turned column labels.
    const double labelSpace = 12 + 0.6 * labelSize * static_cast<double>(longest);
    const double left = 20 + labelSpace, top = 126 + labelSpace;
    const double width = std::max(left + side + 40, 740.0);
    const double height = top + side + 100;
    // The counts of a cell, written below its share when they fit.
    auto countsOf = [&](size_t at) {
        std::vector<string> counts;
        if (hits) counts.push_back(groupedNumber(hitSums[at]) + (hitSums[at] == 1 ? " hit" : " hits"));
        counts.push_back(groupedNumber(edgeSums[at]) + (edgeSums[at] == 1 ? " edge" : " edges"));
        return counts;
    };
    auto countsFit = [&](const std::vector<string>& counts) {
        size_t widest = 0;
        for (const string& text : counts) widest = std::max(widest, text.size());
        return cell >= 30 && cell >= 28.0 + 13.0 * static_cast<double>(counts.size()) &&
               static_cast<double>(widest) * 6.0 <= cell - 6;
    };
    bool anyCounts = false;
    // One cell with room is enough to keep the note that explains the counts; the scan stops
    // there.
    for (size_t at = 0; at < shares.size() && !anyCounts; ++at) anyCounts = countsFit(countsOf(at));
    string title = "Aligned letters shared by each species pair";
    if (count > 4) {
        title = "Aligned letters shared by each pair of the " + std::to_string(count) + " genomes";
    } else {
        for (size_t s = 0; s < count; ++s) title += (s == 0 ? ": " : ", ") + graph.species[s].organismId;
    }
    SvgCanvas svg(width, height, title);
    svg.text(20, 30, title, 18, "start", 0, "font-weight=\"bold\"");
    const std::array<string, 4> notes{
        "Shade and figure: the letters of each genome covered by the pair's hits (each letter once),",
        "the smaller of the two counts as a share of the smaller genome; diagonal: a genome's hits with itself.",
        !anyCounts ? "The cells are too small for the hits and edges of each pair: trelvik-view summary lists them."
        : hits     ? "Below the share: the pair's hits (HCE counts) and the edges from the row's species to the column's."
                   : "Below the share: the edges from the row's species to the column's.",
        group > 1 ? "Species gathered in groups of " + std::to_string(group) +
                        ": the mean share over their pairs, the counts added up."
                  : ""};
    for (size_t k = 0; k < notes.size(); ++k) {
        // Only the last note can be empty, so skipping it leaves no gap between the lines.
        if (!notes[k].empty())
            svg.text(20, 52 + 16 * static_cast<double>(k), notes[k], 12, "start", 0, "fill=\"#444444\"");
    }
    for (size_t g = 0; g < cells; ++g) {
        // Labels are anchored on the cell's centre; the shift by 0.35 of the type size moves the
        // baseline so that the letters sit around it.
        const double centre = (static_cast<double>(g) + 0.5) * cell;
        svg.text(left - 4, top + centre + labelSize * 0.35, labels[g], labelSize, "end");
        svg.text(left + centre + labelSize * 0.35, top - 4, labels[g], labelSize, "start", -90);
    }
    // One path per shade: 32 steps of the ramp from 0 to 100 % and a grey for none.
    constexpr int kLevels = 32;
    // Only a share of zero gets the grey class kLevels. A share of 0.01 gives 0.31, rounded to
    // level 0, and so still takes the lightest colour; 0.5 gives 15.5, rounded to 16.
    auto level = [&](size_t at) {
        if (shares[at] <= 0) return kLevels;
        return std::clamp(static_cast<int>(std::lround(shares[at] * (kLevels - 1))), 0, kLevels - 1);
    };
    // The extra path is the grey one at index kLevels.
    CellPaths paths(kLevels + 1);
    for (size_t i = 0; i < cells; ++i) {
        addRow(
            paths, static_cast<int>(cells), [&](int j) { return level(i * cells + static_cast<size_t>(j)); }, left,
            top + static_cast<double>(i) * cell, cell);
    }
    // Dividing by kLevels - 1 makes the last level reach the dark end of the ramp. Levels without
    // cells write nothing, as path() skips empty data.
    for (int l = 0; l < kLevels; ++l)
        svg.path(heatColour(static_cast<double>(l) / (kLevels - 1)), paths[static_cast<size_t>(l)]);
    svg.path("#eeeeee", paths[kLevels]);
    svg.rect(left, top, side, side, "none", "stroke=\"#888888\" stroke-width=\"0.8\"");
    // Figures in cells wide enough for them: the share, then the counts when there is room.
    for (size_t i = 0; cell >= 30 && i < cells; ++i) {
        for (size_t j = 0; j < cells; ++j) {
            const size_t at = i * cells + j;
            const double x = left + (static_cast<double>(j) + 0.5) * cell;
            const double y = top + static_cast<double>(i) * cell;
            const string colour = shares[at] > 0.55 ? "fill=\"#ffffff\"" : "fill=\"#222222\"";
            const std::vector<string> counts = countsOf(at);
            // Decided cell by cell: a pair with long counts loses its own lines while its
            // neighbours keep theirs.
            const bool withCounts = countsFit(counts);
            // Bold figures take about 0.62 of their size each; they keep a margin.
            const string share = percent(shares[at]);
            // The tightest of three limits wins. For "12.5 %" in a cell of 44 they are 13, 9.8 and
            // 36 / 3.72 = 9.7, so the size is 9.7.
            const double shareSize =
                std::min({13.0, cell / 4.5, (cell - 8) / (0.62 * static_cast<double>(share.size()))});
            // Share and counts are centred as one block. In a cell of 110 with two counts the
            // block is 13 + 26 = 39 high, and the baselines lie about 46.6, 59.6 and 72.6 below
            // the cell's top.
            const double block = shareSize + (withCounts ? 13.0 * static_cast<double>(counts.size()) : 0);
            double line = y + (cell - block) / 2 + shareSize * 0.85;
            svg.text(x, line, share, shareSize, "middle", 0, colour + " font-weight=\"bold\"");
            for (size_t k = 0; withCounts && k < counts.size(); ++k) {
                line += 13;
                svg.text(x, line, counts[k], 10, "middle", 0, colour);
            }
        }
    }
    // Colour bar: linear from 0 to 100 %.
    const double barTop = top + side + 28;
    const double barWidth = std::clamp(side, 200.0, 300.0);
    // Strips are 0.3 wider than their spacing so that no seams show between them; k / 39.0 brings
    // the last one to the full end of the ramp.
    for (int k = 0; k < 40; ++k) {
        svg.rect(left + barWidth * k / 40, barTop, barWidth / 40 + 0.3, 12, heatColour(k / 39.0));
    }
    svg.rect(left, barTop, barWidth, 12, "none", "stroke=\"#888888\" stroke-width=\"0.5\"");
    for (int k = 0; k <= 4; ++k) {
        const double x = left + barWidth * k / 4;
        svg.line(x, barTop + 12, x, barTop + 16, "#666666", 0.8);
        svg.text(x, barTop + 28, std::to_string(k * 25) + " %", 11, "middle");
    }
    // Grey has its own swatch because the bar's left end shows the lightest shade, which stands
    // for small shares above zero.
    svg.rect(left + barWidth + 24, barTop, 12, 12, "#eeeeee", "stroke=\"#888888\" stroke-width=\"0.5\"");
    svg.text(left + barWidth + 42, barTop + 10, "no aligned letters", 11, "start", 0, "fill=\"#444444\"");
    return svg.finish();
}


}  // namespace trelvik::view
