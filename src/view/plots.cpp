/*
 * Draws three SVG plots from a graph of species, their nodes and edges: a heatmap of the letters
 * each pair shares, a dot plot of two species, and a histogram of node degrees. Each plot first
 * works out its numbers and layout, then writes to an SvgCanvas from back to front, since later
 * shapes cover earlier ones, and returns the finished text. The heatmap takes its shares from
 * merged hit regions, computed in parallel with one row per task. The dot plot lays sequences
 * along two axes, spreads the letters of each hit over a grid and coarsens that grid until its
 * paths are small enough; a text region has to go through findPlotRegion before it can serve as a
 * window there. Both grids turn cells into classes and gather each class into one path, which
 * keeps the files short.
 */
#include "view/plots.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "parallel/ordered_tasks.h"
#include "view/svg_canvas.h"
#include "view/text_outputs.h"
#include "view/view_graph.h"

namespace trelvik::view {

namespace {

using std::string;

// The 24 characters hold the longest int64_t, which takes 20 with its sign, so the conversion
// cannot run out of room.
void appendInt(string& out, int64_t value) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Rectangles of one fill gathered into one path, neighbouring cells of a row merged.
class CellPaths {
public:
    // The number of classes is fixed here and the other members index without a check, so a caller
    // must keep each class below it.
    explicit CellPaths(size_t classes) : data_(classes) {}
    void add(size_t cls, double x, double y, double w, double h) {
        string& d = data_[cls];
        // Width and height must not be negative: the way back is written as "h-" followed by the
        // width, and a second minus sign would break the path.
        d.append("M").append(SvgCanvas::number(x)).append(" ").append(SvgCanvas::number(y));
        d.append("h").append(SvgCanvas::number(w)).append("v").append(SvgCanvas::number(h));
        d.append("h-").append(SvgCanvas::number(w)).append("z");
    }
    // A run of whole cells, in cell units.
    void addCells(size_t cls, int64_t column, int64_t row, int64_t run) {
        // Whole numbers keep the text short, and a transform on the path scales them to pixels.
        // Column 3, row 2 and run 4 give "M3 2h4v1h-4z".
        string& d = data_[cls];
        d += 'M';
        appendInt(d, column);
        d += ' ';
        appendInt(d, row);
        d += 'h';
        appendInt(d, run);
        d += "v1h-";
        appendInt(d, run);
        d += 'z';
    }
    const string& operator[](size_t cls) const { return data_[cls]; }
    // Measures the path data alone, without the markup around it; dotPlotSvg compares it with its
    // size limit to decide whether to coarsen the grid.
    size_t bytes() const {
        size_t total = 0;
        for (const string& d : data_) total += d.size();
        return total;
    }

private:
    std::vector<string> data_;
};

// Runs of equal classes along a row of cells; class -1 draws nothing.
template <typename ClassOf>
void addRow(CellPaths& paths, int cells, ClassOf classOf, double x0, double y, double cell) {
    // The classes 2, 2, -1, 5 give one rectangle two cells wide, a gap and one rectangle a cell
    // wide. A run of -1 is skipped in one go like any other run.
    for (int c = 0; c < cells;) {
        const int cls = classOf(c);
        int run = 1;
        while (c + run < cells && classOf(c + run) == cls) ++run;
        if (cls >= 0) paths.add(static_cast<size_t>(cls), x0 + c * cell, y, run * cell, cell);
        c += run;
    }
}

// Yellow to green to blue, light to dark.
string heatColour(double t) {
    // Expects t from 0 to 1. Each half of the range has its own blend, stretched to 0 to 1: t =
    // 0.25 lies halfway from low to middle, and t = 0.75 halfway from middle to high.
    const Rgb low{255, 255, 204}, middle{65, 182, 196}, high{37, 52, 148};
    return t < 0.5 ? blend(low, middle, t * 2) : blend(middle, high, (t - 0.5) * 2);
}

// Picks a round axis step of 1, 2, 5 or 10 times a power of ten that splits the range into about
// the given number of ticks or fewer. A range of 1200 with 5 ticks gives raw 240 and magnitude
// 100, so the step is 500.
double niceStep(double range, int ticks) {
    // The floor of 1 keeps the steps whole, since the axis counts nodes, and keeps log10 away from
    // zero and negative input.
    const double raw = std::max(range / ticks, 1.0);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= raw) return factor * magnitude;
    }
    // Catches a logarithm that rounding has put just below a whole power; otherwise the factor 10
    // has already matched.
    return 10 * magnitude;
}

// The smallest of 1, 2, 5, 10, 20, ... that is at least `value`.
int64_t niceAtLeast(double value) {
    // For 7 the tries are 1, 2, 5 and 10, and 10 is returned. Zero and negative values give 1, so
    // the result can be used as a divisor.
    int64_t step = 1;
    while (true) {
        for (int64_t factor : {1, 2, 5}) {
            if (static_cast<double>(step * factor) >= value) return step * factor;
        }
        // Ends the ladder before step * 10, or five times that in the next round, could overflow.
        if (step > INT64_MAX / 100) return step * 10;
        step *= 10;
    }
}

// The id stands alone when the name is missing or merely repeats it, so that no title reads "x
// (x)".
string speciesTitle(const ViewSpecies& species) {
    return species.name.empty() || species.name == species.organismId ? species.organismId
                                                                      : species.organismId + " (" + species.name + ")";
}

// Expects a share from 0 to 1; a larger one is shown as 100.0 %. Zero has its own text, so that it
// differs from a share too small to show: 0.0004 rounds to 0 and reads "<0.1 %".
string percent(double share) {
    if (share <= 0) return "0 %";
    char text[16];
    // Halves round up, as a reader rounds them (6.25 % reads 6.3 %).
    const double value = std::round(std::min(share, 1.0) * 1000) / 10;
    // A sliver of a genome reads as such, not as 0.0 %.
    if (value < 0.1) return "<0.1 %";
    // The value is already rounded to one decimal, so this call merely prints it; the longest
    // result, "100.0", fits the buffer easily.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return string(text, end) + " %";
}

}  // namespace

// ---- Shared letters and the heatmap ----

double SharedLetters::share(size_t i, size_t j) const {
    // covered[i][j] counts letters on genome i and covered[j][i] letters on genome j, which can
    // differ. For genomes of 1000 and 400 letters with 300 and 240 covered, the share is 240 / 400
    // = 0.6. An empty genome gives 0 instead of a division by zero.
    const int64_t smaller = std::min(genomeLength[i], genomeLength[j]);
    if (smaller <= 0) return 0;
    const int64_t letters = std::min(covered[i][j], covered[j][i]);
    return std::min(1.0, static_cast<double>(letters) / static_cast<double>(smaller));
}

// Fills an ordered table: row s holds the letters of species s that hits with each other species
// cover, overlaps counted once. The lengths are summed before the tasks start, and each task
// writes to its own row of a table already at full size, so the tasks need no lock.
SharedLetters sharedLetters(const ViewGraph& graph, unsigned threads) {
    const size_t count = graph.species.size();
    SharedLetters result;
    result.covered.assign(count, std::vector<int64_t>(count, 0));
    for (const ViewSpecies& species : graph.species) {
        int64_t length = 0;
        for (const ViewToplevel& toplevel : species.toplevels) length += toplevel.length;
        result.genomeLength.push_back(length);
    }
    // Every hit gives an edge on each side, so the edges of species i alone
    // hold i's side of all its hits: their regions, sorted by the species at
    // the other end and the sequence, merge into the covered stretches.
    struct Region {
        int32_t toSpecies, toplevel;
        int64_t start, end;
        // The end is left out of the order because merging takes the largest end seen, whichever
        // of two regions with the same start comes first.
        bool operator<(const Region& other) const {
            return std::tie(toSpecies, toplevel, start) < std::tie(other.toSpecies, other.toplevel, other.start);
        }
    };
    // Species side by side, each filling its own row.
    trelvik::runTasks(count, trelvik::taskThreads(count, threads), [&](size_t s) {
        std::vector<Region> regions;
        const ViewSpecies& species = graph.species[s];
        // The edges of node i lie from edgeStart[i] up to edgeStart[i + 1]. Adding 1 on the left,
        // rather than subtracting 1 from the size, keeps an empty edgeStart from wrapping around.
        for (size_t i = 0; i + 1 < species.edgeStart.size() && i < species.nodes.size(); ++i) {
            const int32_t toplevel = species.nodes[i].toplevel;
            for (int64_t e = species.edgeStart[i]; e < species.edgeStart[i + 1]; ++e) {
                const ViewEdge& edge = species.edges[static_cast<size_t>(e)];
                // An edge without a region covers no letters. The dot plot differs here: it draws
                // such an edge with length 1.
                if (edge.fromLength <= 0) continue;
                regions.push_back(
                    {edge.toSpecies, toplevel, edge.fromStart, int64_t{edge.fromStart} + edge.fromLength});
            }
        }
        std::sort(regions.begin(), regions.end());
        // Each round takes one group of the same other species and the same sequence, and sweeps
        // it from left to right with one open stretch. Regions 0-100, 50-120 and 200-230 close a
        // first stretch of 120 letters and a second of 30, so 150 are counted.
        for (size_t r = 0; r < regions.size();) {
            const Region& first = regions[r];
            int64_t start = first.start, end = first.end, letters = 0;
            size_t next = r + 1;
            for (; next < regions.size() && regions[next].toSpecies == first.toSpecies &&
                   regions[next].toplevel == first.toplevel;
                 ++next) {
                if (regions[next].start > end) {
                    letters += end - start;
                    start = regions[next].start;
                }
                // The larger end is kept because a region can lie wholly inside the open stretch
                // and must not shorten it.
                end = std::max(end, regions[next].end);
            }
            // The last stretch is still open when the group ends, since the loop adds a stretch
            // only when a gap follows.
            letters += end - start;
            // Added rather than assigned, because the other species has one group for each
            // sequence of this genome that its hits reach.
            result.covered[s][static_cast<size_t>(first.toSpecies)] += letters;
            r = next;
        }
    });
    return result;
}

// A null `hits` leaves out the hit counts and changes the note that explains the figures; the
// shares and edge counts do not depend on it.
string heatmapSvg(const ViewGraph& graph, const CountMatrix* hits, unsigned threads) {
    const size_t count = graph.species.size();
    const SharedLetters shared = sharedLetters(graph, threads);
    const CountMatrix edges = edgeCountsByPair(graph);
    // Rounds up, so that the cells stay within the limit: if that were 100, then 250 species would
    // form groups of 3 and 84 cells. The lower bound of 1 keeps the next division valid when there
    // are no species.
    const size_t group = std::max<size_t>(1, (count + kHeatmapMaxCells - 1) / kHeatmapMaxCells);
    const size_t cells = (count + group - 1) / group;
    std::vector<string> labels;
    size_t longest = 4;
    for (size_t g = 0; g < cells; ++g) {
        // The last group may hold fewer species than the others, so its end is cut to the species
        // count.
        const size_t last = std::min(count, (g + 1) * group) - 1;
        const string& first = graph.species[g * group].organismId;
        labels.push_back(group == 1
                             ? shortLabel(first, 16)
                             : shortLabel(first, 10) + "\u2013" + shortLabel(graph.species[last].organismId, 10));
        longest = std::max(longest, labels.back().size());
    }
    // Groups of species: the mean share over their pairs, the counts added up.
    std::vector<double> shares(cells * cells, 0);
    std::vector<int64_t> hitSums(cells * cells, 0), edgeSums(cells * cells, 0), pairs(cells * cells, 0);
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = 0; j < count; ++j) {
            // Row-major index of the group pair. With groups of 3 and 84 cells a side, species 7
            // and 2 fall in row 2, column 0, which is index 168.
            const size_t at = (i / group) * cells + j / group;
            shares[at] += shared.share(i, j);
            ++pairs[at];
            // A pair outside the count matrix adds 0, so a matrix smaller than the species list is
            // accepted.
            edgeSums[at] += i < edges.size() && j < edges[i].size() ? edges[i][j] : 0;
            if (hits && i < hits->size() && j < (*hits)[i].size()) hitSums[at] += (*hits)[i][j];
        }
    }
    // Turns the sums into means. The shorter last group has fewer pairs, which is why they are
    // counted for each cell.
    for (size_t c = 0; c < shares.size(); ++c) shares[c] /= static_cast<double>(std::max<int64_t>(pairs[c], 1));

    // Up to 4 cells are drawn at 110 pixels and 20 cells at 22. Beyond 146 cells the lower bound
    // of 3 takes over and the plot grows instead of the cells shrinking further.
    const double cell = std::clamp(440.0 / static_cast<double>(std::max<size_t>(cells, 1)), 3.0, 110.0);
    const double side = cell * static_cast<double>(cells);
    const bool labelled = cell >= 10;
    // Room for the longest label at about 6.5 pixels a character. The same space is used on the
    // left and at the top, where the labels stand on end.
    const double labelSpace = labelled ? 12 + 6.5 * static_cast<double>(longest) : 10;
    const double left = 20 + labelSpace, top = 126 + labelSpace;
    const double width = std::max(left + side + 40, 740.0);
    const double height = top + side + 100;
    const string title = "Aligned letters shared by each species pair";
    SvgCanvas svg(width, height, title);
    svg.text(20, 30, title, 18, "start", 0, "font-weight=\"bold\"");
    const std::array<string, 4> notes{
        "Shade and figure: the letters of each genome covered by the pair's hits (each letter once),",
        "the smaller of the two counts as a share of the smaller genome; diagonal: a genome's hits with itself.",
        hits ? "Below the share: the pair's hits (HCE counts) and the edges from the row's species to the column's."
             : "Below the share: the edges from the row's species to the column's.",
        group > 1 ? "Species gathered in groups of " + std::to_string(group) +
                        ": the mean share over their pairs, the counts added up."
                  : ""};
    // The note about groups is empty when each cell is one species, and an empty note is not
    // drawn.
    for (size_t k = 0; k < notes.size(); ++k) {
        if (!notes[k].empty())
            svg.text(20, 52 + 16 * static_cast<double>(k), notes[k], 12, "start", 0, "fill=\"#444444\"");
    }
    if (labelled) {
        for (size_t g = 0; g < cells; ++g) {
            const double centre = (static_cast<double>(g) + 0.5) * cell;
            svg.text(left - 6, top + centre + 4, labels[g], 11, "end");
            svg.text(left + centre + 4, top - 6, labels[g], 11, "start", -90);
        }
    }
    // One path per shade: 32 steps of the ramp from 0 to 100 % and a grey for none.
    constexpr int kLevels = 32;
    // Class kLevels is the grey for no shared letters. A small share such as 0.01 rounds to level
    // 0 and so still gets a colour, which keeps it apart from none; 0.5 gives 15.5 and rounds to
    // 16.
    auto level = [&](size_t at) {
        if (shares[at] <= 0) return kLevels;
        return std::clamp(static_cast<int>(std::lround(shares[at] * (kLevels - 1))), 0, kLevels - 1);
    };
    // One class more than the levels, for the grey.
    CellPaths paths(kLevels + 1);
    for (size_t i = 0; i < cells; ++i) {
        addRow(
            paths, static_cast<int>(cells), [&](int j) { return level(i * cells + static_cast<size_t>(j)); }, left,
            top + static_cast<double>(i) * cell, cell);
    }
    for (int l = 0; l < kLevels; ++l)
        svg.path(heatColour(static_cast<double>(l) / (kLevels - 1)), paths[static_cast<size_t>(l)]);
    svg.path("#eeeeee", paths[kLevels]);
    svg.rect(left, top, side, side, "none", "stroke=\"#888888\" stroke-width=\"0.8\"");
    // Figures in cells wide enough for them: the share, then the counts when there is room.
    for (size_t i = 0; cell >= 30 && i < cells; ++i) {
        // This loop runs just for cells at least 30 pixels wide. The figures come after the shade
        // paths so that they lie on top of them.
        for (size_t j = 0; j < cells; ++j) {
            const size_t at = i * cells + j;
            const double x = left + (static_cast<double>(j) + 0.5) * cell;
            const double y = top + static_cast<double>(i) * cell;
            // White text above a share of 0.55, where the ramp is in its darker half, and dark
            // text below.
            const string colour = shares[at] > 0.55 ? "fill=\"#ffffff\"" : "fill=\"#222222\"";
            std::vector<string> counts;
            if (hits) counts.push_back(groupedNumber(hitSums[at]) + (hitSums[at] == 1 ? " hit" : " hits"));
            counts.push_back(groupedNumber(edgeSums[at]) + (edgeSums[at] == 1 ? " edge" : " edges"));
            size_t widest = 0;
            for (const string& text : counts) widest = std::max(widest, text.size());
            // Needs both height and width: 41 pixels for one line of counts or 54 for two, and
            // about 6 pixels for each character of the longest. Either all lines of counts are
            // drawn or none.
            const bool withCounts = cell >= 28.0 + 13.0 * static_cast<double>(counts.size()) &&
                                    static_cast<double>(widest) * 6.0 <= cell - 6;
            const double shareSize = std::min(13.0, cell / 4.5);
            const double block = shareSize + (withCounts ? 13.0 * static_cast<double>(counts.size()) : 0);
            // Centres the share and its counts as one block. Text is placed by its baseline, taken
            // as 0.85 of the font size below the top of the line. In a cell of 110 pixels with two
            // counts the block is 39 high and the first baseline lies 46.55 below the cell's top.
            double line = y + (cell - block) / 2 + shareSize * 0.85;
            svg.text(x, line, percent(shares[at]), shareSize, "middle", 0, colour + " font-weight=\"bold\"");
            for (size_t k = 0; withCounts && k < counts.size(); ++k) {
                line += 13;
                svg.text(x, line, counts[k], 10, "middle", 0, colour);
            }
        }
    }
    // Colour bar: linear from 0 to 100 %.
    const double barTop = top + side + 28;
    const double barWidth = std::clamp(side, 200.0, 300.0);
    // Forty strips, each 0.3 pixels wider than its step so that no seam shows between neighbours.
    // Dividing by 39 lets the last strip reach the end of the ramp.
    for (int k = 0; k < 40; ++k) {
        svg.rect(left + barWidth * k / 40, barTop, barWidth / 40 + 0.3, 12, heatColour(k / 39.0));
    }
    svg.rect(left, barTop, barWidth, 12, "none", "stroke=\"#888888\" stroke-width=\"0.5\"");
    for (int k = 0; k <= 4; ++k) {
        const double x = left + barWidth * k / 4;
        svg.line(x, barTop + 12, x, barTop + 16, "#666666", 0.8);
        svg.text(x, barTop + 28, std::to_string(k * 25) + " %", 11, "middle");
    }
    // The grey has a swatch of its own because it is no point on the ramp: the bar's left end
    // stands for very small shares.
    svg.rect(left + barWidth + 24, barTop, 12, 12, "#eeeeee", "stroke=\"#888888\" stroke-width=\"0.5\"");
    svg.text(left + barWidth + 42, barTop + 10, "no aligned letters", 11, "start", 0, "fill=\"#444444\"");
    return svg.finish();
}

// ---- Dot plot ----

namespace {

// One hit between x and y: index 0 is its x side, 1 its y side.
struct PairHit {
    std::array<int32_t, 2> toplevel{};
    // Half-open ranges on each side's own sequence, with start below end on both sides even for
    // opposite strands; `relative` alone carries the direction.
    std::array<int64_t, 2> start{}, end{};
    int relative = 0;  // 1 same strand, -1 opposite strands, 0 strands not kept apart
    double letters = 0;

    // Position on side s at t (0 to 1) along the hit: an opposite-strand
    // hit runs backwards on y.
    double position(size_t s, double t) const {
        // Lets both sides be walked with the same t. For a y range of 100 to 200 on the opposite
        // strand, t = 0.25 lies at 175 instead of 125.
        const double length = static_cast<double>(end[s] - start[s]);
        return s == 1 && relative < 0 ? static_cast<double>(end[s]) - t * length
                                      : static_cast<double>(start[s]) + t * length;
    }
    // The t range where side s lies within [low, high); false when empty.
    bool clip(size_t s, int64_t low, int64_t high, double& t0, double& t1) const {
        // Narrows t0 and t1 rather than setting them, so a caller starts with 0 and 1 and can clip
        // to both sides in turn. The range must not be empty, as its length is a divisor;
        // forEachPairHit makes it at least 1. A hit at 100 to 200 in a window from 150 to 300
        // keeps t from 0.5 to 1.
        const double length = static_cast<double>(end[s] - start[s]);
        double a = static_cast<double>(low - start[s]) / length, b = static_cast<double>(high - start[s]) / length;
        // On a side that runs backwards the window's high end is met first, so the bounds swap.
        // The same hit and window then keep t from 0 to 0.5.
        if (s == 1 && relative < 0) {
            a = static_cast<double>(end[s] - high) / length;
            b = static_cast<double>(end[s] - low) / length;
        }
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 < t1;
    }
};

// Calls `visit` for each edge from species xs to species ys, by scanning all edges of xs. Both
// indices must be valid. The same PairHit is refilled for each call, so a visitor has to copy what
// it wants to keep.
template <typename Visit>
void forEachPairHit(const ViewGraph& graph, int32_t xs, int32_t ys, Visit visit) {
    const ViewSpecies& from = graph.species[static_cast<size_t>(xs)];
    const ViewSpecies& to = graph.species[static_cast<size_t>(ys)];
    PairHit hit;
    for (size_t i = 0; i + 1 < from.edgeStart.size() && i < from.nodes.size(); ++i) {
        const ViewNode& node = from.nodes[i];
        for (int64_t e = from.edgeStart[i]; e < from.edgeStart[i + 1]; ++e) {
            const ViewEdge& edge = from.edges[static_cast<size_t>(e)];
            if (edge.toSpecies != ys) continue;
            const ViewNode& other = to.nodes[static_cast<size_t>(edge.toNode)];
            // A hit without regions still marks its place.
            const int32_t fromLength = std::max<int32_t>(edge.fromLength, 1),
                          toLength = std::max<int32_t>(edge.toLength, 1);
            hit.toplevel = {node.toplevel, other.toplevel};
            hit.start = {edge.fromStart, edge.toStart};
            hit.end = {int64_t{edge.fromStart} + fromLength, int64_t{edge.toStart} + toLength};
            // The product is 1 for equal orientations, -1 for opposite ones, and 0 as soon as one
            // of the two is 0.
            hit.relative = node.orientation * other.orientation;
            // The two sides can differ in length, so the hit counts with their mean: 100 and 110
            // letters give 105.
            hit.letters = (fromLength + toLength) / 2.0;
            visit(hit);
        }
    }
}

// Stretches of sequences laid end to end along an axis.
struct Axis {
    struct Piece {
        int32_t toplevel = 0;
        int64_t start = 0, end = 0;  // window on the toplevel
        bool reversed = false;
        int64_t offset = 0;  // bases before it along the axis
    };
    std::vector<Piece> pieces;
    std::vector<int32_t> pieceOf;  // by toplevel; -1 when not on the axis
    int64_t total = 0;

    explicit Axis(size_t toplevels) : pieceOf(toplevels, -1) {}
    // The order of the calls is the order along the axis, as each piece starts where the total
    // stands. A sequence should be added once, because pieceOf keeps the index of its latest
    // piece.
    void add(int32_t toplevel, int64_t start, int64_t end, bool reversed) {
        pieceOf[static_cast<size_t>(toplevel)] = static_cast<int32_t>(pieces.size());
        pieces.push_back({toplevel, start, end, reversed, total});
        total += end - start;
    }
    // Maps a position on the sequence to one on the axis. For a window from 100 to 300 at offset
    // 1000, position 150 gives 1050, or 1150 when the piece is reversed.
    double at(const Piece& piece, double position) const {
        return static_cast<double>(piece.offset) + (piece.reversed ? static_cast<double>(piece.end) - position
                                                                   : position - static_cast<double>(piece.start));
    }
};

// Where the hits reaching the pieces of `along` (side a of the hits) fall
// on the sequences of the other side: for each such sequence, the piece of
// `along` that holds most of its aligned letters, the letter-weighted
// median position along the axis there, the letters on each relative strand
// there, and the stretch of the sequence the hits cover.
struct Placement {
    int32_t toplevel = 0;
    int32_t piece = 0;
    double median = 0;
    double same = 0, opposite = 0;
    // These span the hits on all pieces, while the piece, the median and the strand letters belong
    // to the chosen piece alone.
    int64_t low = 0, high = 0;
};

// Works in three steps: each hit that reaches a window on `along` becomes a mark, the marks are
// sorted so that those of one sequence and piece lie together by position, and one pass over them
// yields one placement for each sequence. The result is therefore ordered by sequence index, and
// sequences without a mark are absent. `a` is 0 when `along` is the x axis and 1 when it is the y
// axis.
std::vector<Placement> placeAlong(const ViewGraph& graph, int32_t xs, int32_t ys, const Axis& along, size_t a) {
    struct Mark {
        int32_t toplevel, piece;
        double position, letters;
        int relative;
        int64_t low, high;
    };
    std::vector<Mark> marks;
    const size_t b = 1 - a;
    forEachPairHit(graph, xs, ys, [&](const PairHit& hit) {
        // A sequence outside the axis has no piece, so its hits are left out.
        const int32_t p = along.pieceOf[static_cast<size_t>(hit.toplevel[a])];
        if (p < 0) return;
        const Axis::Piece& piece = along.pieces[static_cast<size_t>(p)];
        double t0 = 0, t1 = 1;
        if (!hit.clip(a, piece.start, piece.end, t0, t1)) return;
        const double u = hit.position(b, t0), v = hit.position(b, t1);
        // A clipped hit counts with the letters of the part inside the window and is placed by
        // that part's midpoint. A reversed piece flips the strand, so `same` means the same
        // direction as the axis is drawn. The bounds are rounded outwards so that the stretch
        // loses no letter.
        marks.push_back({hit.toplevel[b], p, along.at(piece, hit.position(a, (t0 + t1) / 2)), hit.letters * (t1 - t0),
                         hit.relative * (piece.reversed ? -1 : 1), static_cast<int64_t>(std::floor(std::min(u, v))),
                         static_cast<int64_t>(std::ceil(std::max(u, v)))});
    });
    std::sort(marks.begin(), marks.end(), [](const Mark& l, const Mark& r) {
        return std::tie(l.toplevel, l.piece, l.position) < std::tie(r.toplevel, r.piece, r.position);
    });
    std::vector<Placement> placements;
    for (size_t m = 0; m < marks.size();) {
        size_t last = m;
        Placement placement{marks[m].toplevel, marks[m].piece, 0, 0, 0, marks[m].low, marks[m].high};
        size_t best = m, bestEnd = m;
        // Below any sum of letters, so the first piece is taken in any case; on equal sums the
        // earlier piece stays.
        double bestLetters = -1;
        // `last` jumps from piece to piece within one sequence and the inner loop adds up one
        // piece's marks. When this ends, `last` is the first mark of the next sequence.
        while (last < marks.size() && marks[last].toplevel == placement.toplevel) {
            size_t run = last;
            double letters = 0;
            for (; run < marks.size() && marks[run].toplevel == placement.toplevel &&
                   marks[run].piece == marks[last].piece;
                 ++run) {
                letters += marks[run].letters;
                placement.low = std::min(placement.low, marks[run].low);
                placement.high = std::max(placement.high, marks[run].high);
            }
            if (letters > bestLetters) {
                bestLetters = letters;
                best = last;
                bestEnd = run;
            }
            last = run;
        }
        placement.piece = marks[best].piece;
        double below = 0;
        placement.median = marks[best].position;
        for (size_t k = best; k < bestEnd; ++k) {
            // Moves the median on while less than half of the letters lie before the mark. With
            // letters 10, 30 and 20 the half is 30: the second mark has 10 before it and is taken,
            // the third has 40 and is not.
            if (below < bestLetters / 2) placement.median = marks[k].position;
            below += marks[k].letters;
            if (marks[k].relative > 0) placement.same += marks[k].letters;
            if (marks[k].relative < 0) placement.opposite += marks[k].letters;
        }
        placements.push_back(placement);
        m = last;
    }
    return placements;
}

// Tick labels in bp, kb or Mb, with as many decimals as the step needs.
struct TickFormat {
    double unit = 1;
    const char* name = "bp";
    int decimals = 0;

    // The unit follows the largest position and the decimals follow the step, so that neighbouring
    // ticks do not get the same label. A step of 250000 in Mb is 0.25, which becomes whole after
    // two multiplications by ten, hence two decimals.
    TickFormat(int64_t step, int64_t largest) {
        if (largest >= 1000000) {
            unit = 1e6;
            name = "Mb";
        } else if (largest >= 1000) {
            unit = 1e3;
            name = "kb";
        }
        double scaled = static_cast<double>(step) / unit;
        // The tolerance absorbs the rounding of the division; without it a step that is whole in
        // decimal could still gain digits up to the limit of six.
        while (decimals < 6 && std::fabs(scaled - std::round(scaled)) > 1e-9) {
            scaled *= 10;
            ++decimals;
        }
    }
    string operator()(int64_t position) const {
        if (position == 0) return "0";
        char text[32];
        auto [end, ec] = std::to_chars(text, text + sizeof text, static_cast<double>(position) / unit,
                                       std::chars_format::fixed, decimals);
        return string(text, end) + " " + name;
    }
};

// Indexed by strand class: 0 same strand, 1 opposite strands, 2 strands not kept apart. The grids
// in dotPlotSvg and the names in its legend use the same order.
const std::array<Rgb, 3> kStrandLight{Rgb{158, 202, 225}, Rgb{252, 146, 114}, Rgb{188, 189, 220}};
const std::array<Rgb, 3> kStrandDark{Rgb{8, 48, 107}, Rgb{165, 15, 21}, Rgb{63, 0, 125}};
// Shades by the share of a cell's width its letters align.
constexpr std::array<double, 3> kCoverSteps{0.1, 0.3, 0.6};
// Three bounds separate four shades. The labels below need one entry for each shade, so the bounds
// and the labels have to change together.
constexpr int kCoverShades = static_cast<int>(kCoverSteps.size()) + 1;
const std::array<const char*, kCoverShades> kCoverLabels{"<10%", "10-30%", "30-60%", "\u226560%"};

// Shade 0 is the light end and shade 3 the dark end, with the others evenly between them.
string strandShade(size_t strand, int shade) {
    return blend(kStrandLight[strand], kStrandDark[strand], static_cast<double>(shade) / (kCoverShades - 1));
}

const char* const kMinus = "\u2212";
const char* const kLaidEnd = "ticks along the sequences laid end to end";

}  // namespace

// Turns a region typed as text into a sequence index and a window cut to that sequence. On false,
// `error` holds the reason and `region` must not be used, since it may be partly filled.
bool findPlotRegion(const ViewSpecies& species, const string& text, PlotRegion& region, string& error) {
    RecordFilter filter;
    if (!parseRegion(text, filter, error)) return false;
    region = {};
    // Runs in two passes, so that a sequence shown under the given name wins over an earlier one
    // that merely answers to it. Both loops stop at the first match and rely on the reset above
    // leaving a negative index.
    for (size_t t = 0; t < species.toplevels.size() && region.toplevel < 0; ++t) {
        if (species.toplevels[t].shownName() == filter.toplevel) region.toplevel = static_cast<int32_t>(t);
    }
    for (size_t t = 0; t < species.toplevels.size() && region.toplevel < 0; ++t) {
        if (species.toplevels[t].calledBy(filter.toplevel)) region.toplevel = static_cast<int32_t>(t);
    }
    if (region.toplevel < 0) {
        error = "no sequence '" + filter.toplevel + "' in " + species.organismId;
        return false;
    }
    const ViewToplevel& toplevel = species.toplevels[static_cast<size_t>(region.toplevel)];
    // A start equal to the length is refused as well, because the window would hold no letters.
    if (filter.start >= toplevel.length) {
        error = "region '" + text + "' starts past the end of " + toplevel.shownName() + " (" +
                groupedNumber(toplevel.length) + " letters)";
        return false;
    }
    region.start = filter.start;
    // An end past the sequence is cut back instead of refused.
    region.end = std::min(filter.end, toplevel.length);
    return true;
}

// Runs in a fixed order, as each phase needs the one before. The x axis is laid out first, since
// the y sequences are placed along it, and then the y axis. The hits fill the grid, which settles
// the resolution, the scales follow from the grid's size, and the drawing comes last. Both species
// indices must be valid. A window is in use when its toplevel is 0 or more, and it has to lie
// within its sequence.
string dotPlotSvg(const ViewGraph& graph, const DotPlotOptions& options) {
    const int32_t xs = options.x, ys = options.y;
    const ViewSpecies& xSpecies = graph.species[static_cast<size_t>(xs)];
    const ViewSpecies& ySpecies = graph.species[static_cast<size_t>(ys)];
    const bool xZoom = options.xRegion.toplevel >= 0, yZoom = options.yRegion.toplevel >= 0;
    Axis xAxis(xSpecies.toplevels.size()), yAxis(ySpecies.toplevels.size());
    if (xZoom) xAxis.add(options.xRegion.toplevel, options.xRegion.start, options.xRegion.end, false);
    if (yZoom) yAxis.add(options.yRegion.toplevel, options.yRegion.start, options.yRegion.end, false);
    // A stretch reached from a window, with a little room around it.
    auto widened = [](const Placement& placement, int64_t length, int64_t& start, int64_t& end) {
        // Adds a twentieth of the stretch on either side, at least 100 bases, and stays within the
        // sequence. A stretch from 1000 to 5000 becomes 800 to 5200.
        const int64_t margin = std::max<int64_t>((placement.high - placement.low) / 20, 100);
        start = std::max<int64_t>(0, placement.low - margin);
        end = std::min(length, placement.high + margin);
    };
    // An axis cropped to what the other axis's window reaches; the whole
    // genome when the window reaches nothing.
    bool xCropped = !xZoom && yZoom, yCropped = !yZoom && xZoom;
    // The cropped case places x sequences along the y window, which is possible because a zoomed y
    // axis was filled above. Without a window on either side the y axis is still empty here, and
    // the whole x genome is laid out.
    if (!xZoom) {
        if (xCropped) {
            std::vector<Placement> placements = placeAlong(graph, xs, ys, yAxis, 1);
            std::sort(placements.begin(), placements.end(),
                      [](const Placement& l, const Placement& r) { return l.toplevel < r.toplevel; });
            for (const Placement& placement : placements) {
                int64_t start = 0, end = 0;
                widened(placement, xSpecies.toplevels[static_cast<size_t>(placement.toplevel)].length, start, end);
                xAxis.add(placement.toplevel, start, end, false);
            }
            // With no placements the flag is withdrawn, which both triggers the whole-genome
            // layout below and picks the matching title later.
            xCropped = !xAxis.pieces.empty();
        }
        if (!xCropped) {
            for (size_t t = 0; t < xSpecies.toplevels.size(); ++t)
                xAxis.add(static_cast<int32_t>(t), 0, xSpecies.toplevels[t].length, false);
        }
    }
    int reversedPieces = 0;
    if (!yZoom) {
        std::vector<Placement> placements;
        // File order without a window needs no placements: the loop further down then adds each y
        // sequence whole.
        if (xZoom || !options.fileOrder) placements = placeAlong(graph, xs, ys, xAxis, 0);
        if (!options.fileOrder) {
            std::sort(placements.begin(), placements.end(), [](const Placement& l, const Placement& r) {
                // Sorting by x piece and then by median makes the hits climb roughly along a
                // diagonal. The sequence index settles ties, so the same graph gives the same
                // plot.
                return std::tie(l.piece, l.median, l.toplevel) < std::tie(r.piece, r.median, r.toplevel);
            });
        } else {
            std::sort(placements.begin(), placements.end(),
                      [](const Placement& l, const Placement& r) { return l.toplevel < r.toplevel; });
        }
        for (const Placement& placement : placements) {
            const int64_t length = ySpecies.toplevels[static_cast<size_t>(placement.toplevel)].length;
            int64_t start = 0, end = length;
            if (yCropped) widened(placement, length, start, end);
            // A sequence is turned around when more of its letters on its main piece run against
            // the axis than along it. Equal amounts, and hits whose strands are not kept apart,
            // leave it as it is.
            const bool reversed = !options.fileOrder && placement.opposite > placement.same;
            reversedPieces += reversed;
            yAxis.add(placement.toplevel, start, end, reversed);
        }
        // Sequences without hits to x close the axis, in file order.
        yCropped = yCropped && !yAxis.pieces.empty();
        // Skipped when the axis is cropped to placed sequences. Otherwise the pieceOf test keeps a
        // sequence that already has its place from being added twice.
        for (size_t t = 0; !yCropped && t < ySpecies.toplevels.size(); ++t) {
            if (yAxis.pieceOf[t] < 0) yAxis.add(static_cast<int32_t>(t), 0, ySpecies.toplevels[t].length, false);
        }
    }

    // Cells of `resolution` bases a side, coarsened while the paths would
    // make the file large: a fine grid filled with scattered hits is the
    // worst case.
    const int64_t span = std::max<int64_t>({xAxis.total, yAxis.total, 1});
    // A requested resolution is used as given; otherwise a round one is derived from the longer
    // axis. Either is replaced below if it would give more cells than the limit allows.
    int64_t resolution =
        options.resolution > 0 ? options.resolution : niceAtLeast(static_cast<double>(span) / kDotCells);
    if ((span + resolution - 1) / resolution > kDotMaxCells)
        resolution = niceAtLeast(static_cast<double>(span) / kDotMaxCells);
    int64_t columns = 0, rows = 0, inView = 0, pairEdges = 0;
    // A class is strand * kCoverShades + shade, so strand 1 with shade 2 is class 6. Filling,
    // drawing and the legend's colours depend on this layout.
    CellPaths paths(3 * kCoverShades);
    // Each pass rebuilds the grids and paths from the hits at one resolution, and the loop ends
    // once the path data fits the limit. Letters are not carried over, because a hit's cells
    // depend on the cell size.
    while (true) {
        // Rounded up, so that a partly filled last cell still counts.
        columns = std::max<int64_t>(1, (xAxis.total + resolution - 1) / resolution);
        rows = std::max<int64_t>(1, (yAxis.total + resolution - 1) / resolution);
        std::array<std::vector<float>, 3> letters;
        for (auto& grid : letters) grid.assign(static_cast<size_t>(columns * rows), 0);
        // Reset for each pass, otherwise a coarsened plot would count its edges several times.
        // pairEdges counts all edges of the pair, inView those with a part inside both windows.
        inView = pairEdges = 0;
        const double cellBases = static_cast<double>(resolution);
        auto cellOf = [cellBases](double at, int64_t cells) {
            // A position exactly at the axis end would fall one cell too far, so the index is held
            // within the grid.
            return std::clamp(static_cast<int64_t>(std::floor(at / cellBases)), int64_t{0}, cells - 1);
        };
        forEachPairHit(graph, xs, ys, [&](const PairHit& hit) {
            ++pairEdges;
            const int32_t px = xAxis.pieceOf[static_cast<size_t>(hit.toplevel[0])];
            const int32_t py = yAxis.pieceOf[static_cast<size_t>(hit.toplevel[1])];
            if (px < 0 || py < 0) return;
            const Axis::Piece& xPiece = xAxis.pieces[static_cast<size_t>(px)];
            const Axis::Piece& yPiece = yAxis.pieces[static_cast<size_t>(py)];
            double t0 = 0, t1 = 1;
            // Both calls narrow the same t range, so what remains is the part of the hit inside
            // both windows. Two ranges that do not overlap leave nothing, and the hit is not
            // drawn.
            if (!hit.clip(0, xPiece.start, xPiece.end, t0, t1) || !hit.clip(1, yPiece.start, yPiece.end, t0, t1))
                return;
            ++inView;
            const double x0 = xAxis.at(xPiece, hit.position(0, t0)), x1 = xAxis.at(xPiece, hit.position(0, t1));
            const double y0 = yAxis.at(yPiece, hit.position(1, t0)), y1 = yAxis.at(yPiece, hit.position(1, t1));
            // Each reversed piece flips the direction in which the hit appears, and two reversed
            // pieces cancel out. The colour therefore matches the slope on the plot.
            const int drawn = hit.relative * (xPiece.reversed ? -1 : 1) * (yPiece.reversed ? -1 : 1);
            std::vector<float>& grid = letters[drawn > 0 ? 0 : drawn < 0 ? 1 : 2];
            // Ends just inside the stretch, so that a hit ending on a cell
            // boundary does not reach into the next cell.
            const double inset = std::min(0.5, std::fabs(x1 - x0) / 2);
            const int64_t c0 = cellOf(std::min(x0, x1) + inset, columns),
                          c1 = cellOf(std::max(x0, x1) - inset, columns);
            const double yInset = std::min(0.5, std::fabs(y1 - y0) / 2);
            const int64_t r0 = cellOf(std::min(y0, y1) + yInset, rows), r1 = cellOf(std::max(y0, y1) - yInset, rows);
            // One step for each cell on the longer side, so that the line has no gaps. A hit over
            // 4 columns and 2 rows takes 4 steps, and 400 letters put 100 in each.
            const int64_t steps = std::max(c1 - c0, r1 - r0) + 1;
            const auto share = static_cast<float>(hit.letters * (t1 - t0) / static_cast<double>(steps));
            for (int64_t k = 0; k < steps; ++k) {
                const double t = (static_cast<double>(k) + 0.5) / static_cast<double>(steps);
                // Samples at the middle of each step. Holding the cell between the end cells keeps
                // rounding from reaching a neighbour that the inset has just excluded.
                const int64_t column = std::clamp(cellOf(x0 + (x1 - x0) * t, columns), c0, c1);
                const int64_t row = std::clamp(cellOf(y0 + (y1 - y0) * t, rows), r0, r1);
                grid[static_cast<size_t>(row * columns + column)] += share;
            }
        });
        // Starts the path data afresh; otherwise the text of the finer grid would remain and the
        // size could not drop.
        paths = CellPaths(3 * kCoverShades);
        auto classOf = [&](size_t at) {
            const float same = letters[0][at], opposite = letters[1][at], unknown = letters[2][at];
            const double total = static_cast<double>(same) + opposite + unknown;
            if (total <= 0) return -1;
            // The strand with the most letters gives the colour. Strands not kept apart must beat
            // both others, and a tie between same and opposite goes to same.
            const int strand = unknown > same && unknown > opposite ? 2 : opposite > same ? 1 : 0;
            // Overlapping hits add up here, unlike in sharedLetters, so the cover can exceed 1; it
            // then gets the darkest shade.
            const double cover = total / cellBases;
            // Counts the bounds reached: a cover of 0.45 passes 0.1 and 0.3 but not 0.6, so it
            // gets shade 2, labelled "30-60%".
            int shade = 0;
            while (shade < kCoverShades - 1 && cover >= kCoverSteps[static_cast<size_t>(shade)]) ++shade;
            return strand * kCoverShades + shade;
        };
        for (int64_t row = 0; row < rows; ++row) {
            for (int64_t column = 0; column < columns;) {
                const size_t at = static_cast<size_t>(row * columns + column);
                const int cls = classOf(at);
                int64_t run = 1;
                while (column + run < columns && classOf(at + static_cast<size_t>(run)) == cls) ++run;
                if (cls >= 0) paths.addCells(static_cast<size_t>(cls), column, row, run);
                column += run;
            }
        }
        if (paths.bytes() <= kDotPathBytes) break;
        // Moves to a coarser round size: 1000 gives 1500 and so 2000, and 2000 gives 3000 and so
        // 5000. Fewer cells mean shorter paths.
        resolution = niceAtLeast(static_cast<double>(resolution) * 1.5);
    }

    // What the axis holds; in which order; how to read its labels (added
    // once they are drawn).
    auto axisTitle = [&](const ViewSpecies& species, const Axis& axis, bool zoom, bool cropped, bool xTitle) {
        // Three lines: the contents, the order, and notes on names and ticks. The last stays empty
        // here because it depends on what the drawing below manages to fit.
        std::array<string, 3> lines{speciesTitle(species) + ": ", "", ""};
        const size_t count = axis.pieces.size();
        if (zoom) {
            // A zoomed axis holds exactly one piece, its window. Adding 1 to the start turns the
            // half-open range counted from 0 into an inclusive one counted from 1: start 999 and
            // end 2000 read as 1000 to 2000.
            const Axis::Piece& piece = axis.pieces.front();
            lines[0] += species.toplevels[static_cast<size_t>(piece.toplevel)].shownName() + ":" +
                        groupedNumber(piece.start + 1) + "-" + groupedNumber(piece.end) + " (" +
                        baseLength(static_cast<double>(piece.end - piece.start)) + ")";
            return lines;
        }
        if (cropped && count == 1)
            lines[0] += "the stretch of " +
                        species.toplevels[static_cast<size_t>(axis.pieces[0].toplevel)].shownName() +
                        " that the window's edges reach";
        else if (cropped)
            lines[0] += "stretches of the " + groupedNumber(static_cast<int64_t>(count)) +
                        " sequences that the window's edges reach";
        else
            lines[0] += groupedNumber(static_cast<int64_t>(count)) + (count == 1 ? " sequence, " : " sequences, ") +
                        baseLength(static_cast<double>(axis.total));
        // The x axis keeps file order in all cases, while the y axis does so only on request.
        if (xTitle || options.fileOrder)
            lines[1] = "in sequence-file order";
        else
            lines[1] = "ordered and oriented along " + xSpecies.organismId +
                       (reversedPieces > 0 ? string(" (") + kMinus + ": reverse-complemented)" : string());
        return lines;
    };
    std::array<string, 3> xTitle = axisTitle(xSpecies, xAxis, xZoom, xCropped, true);
    std::array<string, 3> yTitle = axisTitle(ySpecies, yAxis, yZoom, yCropped, false);
    // Square cells, the longer axis 720 pixels; a very narrow axis is
    // stretched to stay readable, and the y axis to hold its title, the
    // notes about names and ticks counted in when there may be some.
    double yTitleLength =
        std::max(static_cast<double>(yTitle[0].size()) * 7.2, static_cast<double>(yTitle[1].size()) * 6.6);
    // The 22 is the length of "names where they fit; ", the text addNotes may put before kLaidEnd.
    // Room is reserved now because the plot height has to be settled before the ticks and names
    // are drawn.
    if (yAxis.pieces.size() > 1) yTitleLength = std::max(yTitleLength, (22.0 + std::strlen(kLaidEnd)) * 6.6);
    const double cellPixels = 720.0 / static_cast<double>(std::max(columns, rows));
    // With 600 columns and 30 rows a cell is 1.2 pixels wide, and the plot would be 36 pixels
    // high; the minimum of 240 makes the rows at least 8 pixels instead. The cells are then no
    // longer square.
    const double xPixels = std::max(cellPixels, 240.0 / static_cast<double>(columns));
    const double yPixels = std::max(cellPixels, std::max(240.0, yTitleLength + 20) / static_cast<double>(rows));
    // Pixels per base, used for everything placed by position, while xPixels and yPixels scale
    // whole cells.
    const double xScale = xPixels / static_cast<double>(resolution), yScale = yPixels / static_cast<double>(resolution);
    // Follows the bases rather than the whole cells, so the plot ends where its sequences end. The
    // lower bound keeps an empty axis drawable.
    const double plotWidth = std::max(static_cast<double>(xAxis.total) * xScale, 1.0);
    const double plotHeight = std::max(static_cast<double>(yAxis.total) * yScale, 1.0);
    // Sequence names under the x axis lie flat when all fit, else stand on end.
    // Margins make room for the longest names, up to 24 letters (a whole
    // gi|...|ref|...| name).
    auto pieceName = [](const ViewSpecies& species, const Axis::Piece& piece) {
        // Used both to measure the margins and to draw the names, so that the room reserved
        // matches the text, the minus sign included.
        return shortLabel(species.toplevels[static_cast<size_t>(piece.toplevel)].shownName(), 24) +
               (piece.reversed ? string(" ") + kMinus : string());
    };
    bool flat = true;
    double xNameWidth = 0, yNameWidth = 0;
    for (const Axis::Piece& piece : xAxis.pieces) {
        const double w = static_cast<double>(piece.end - piece.start) * xScale;
        // The same bound as in the drawing loop further down: a piece too narrow to be named must
        // not make the names stand on end or widen the margin. The two have to change together, as
        // do the bounds of 10 for the y axis.
        if (w < 12) continue;
        const double textWidth = static_cast<double>(pieceName(xSpecies, piece).size()) * 6.6;
        if (textWidth > w) flat = false;
        xNameWidth = std::max(xNameWidth, textWidth);
    }
    for (const Axis::Piece& piece : yAxis.pieces) {
        if (static_cast<double>(piece.end - piece.start) * yScale >= 10)
            yNameWidth = std::max(yNameWidth, static_cast<double>(pieceName(ySpecies, piece).size()) * 6.6);
    }
    // The y names end 62 pixels left of the plot, which leaves that strip to the tick labels. The
    // other 60 hold the three lines of the y title.
    const double left = std::max(200.0, 62 + yNameWidth + 60), top = 92;
    // Names that stand on end reach down by their own length, so the title moves below the longest
    // of them.
    const double titleAt = top + plotHeight + (flat ? 66 : 42 + xNameWidth);
    const double width = left + plotWidth + 250, height = titleAt + 45;
    const bool zoomed = xZoom || yZoom;
    const string title = xSpecies.organismId + " vs " + ySpecies.organismId + " dot plot: " +
                         (zoomed ? groupedNumber(inView) + " of " + groupedNumber(pairEdges) + " edges in view"
                                 : groupedNumber(pairEdges) + (pairEdges == 1 ? " edge" : " edges"));
    SvgCanvas svg(std::max(width, 760.0), height, title);
    svg.text(20, 30, title, 18, "start", 0, "font-weight=\"bold\"");
    string note = "each edge drawn from its hit's region on " + xSpecies.organismId + " to its region on " +
                  ySpecies.organismId + "; cells of " + groupedNumber(resolution) + " bases a side";
    if (options.resolution > 0 && resolution != options.resolution)
        note += " (" + groupedNumber(options.resolution) + " asked: coarsened to keep the file small)";
    svg.text(20, 52, note, 12, "start", 0, "fill=\"#444444\"");
    svg.rect(left, top, plotWidth, plotHeight, "#fbfbfb");

    // Sequence ends, at most one every 3 pixels.
    double lastLine = -10;
    // Starts at the second piece, because the first begins at the plot's edge. Skipping lines
    // closer than 3 pixels keeps many small sequences from merging into a grey block.
    for (size_t p = 1; p < xAxis.pieces.size(); ++p) {
        const double at = static_cast<double>(xAxis.pieces[p].offset) * xScale;
        if (at - lastLine < 3) continue;
        svg.line(left + at, top, left + at, top + plotHeight, "#d4d4d4", 0.7);
        lastLine = at;
    }
    lastLine = -10;
    for (size_t p = 1; p < yAxis.pieces.size(); ++p) {
        const double at = static_cast<double>(yAxis.pieces[p].offset) * yScale;
        if (at - lastLine < 3) continue;
        svg.line(left, top + plotHeight - at, left + plotWidth, top + plotHeight - at, "#d4d4d4", 0.7);
        lastLine = at;
    }

    // Cells in cell units, row 0 at the bottom, clipped to the plot: the
    // last cell of an axis may reach past its end.
    svg.raw("<clipPath id=\"plot\"><rect x=\"" + SvgCanvas::number(left) + "\" y=\"" + SvgCanvas::number(top) +
            "\" width=\"" + SvgCanvas::number(plotWidth) + "\" height=\"" + SvgCanvas::number(plotHeight) +
            "\"/></clipPath>\n<g clip-path=\"url(#plot)\">\n");
    char transform[160];
    // Maps cell units to pixels: a column c lands at left + c * xPixels. The negative y scale
    // measures upwards from the plot's bottom edge, as SVG's own y axis points down.
    std::snprintf(transform, sizeof transform, "transform=\"matrix(%.6g 0 0 %.6g %.6g %.6g)\"", xPixels, -yPixels, left,
                  top + plotHeight);
    for (size_t strand = 0; strand < 3; ++strand) {
        for (int shade = 0; shade < kCoverShades; ++shade) {
            svg.path(strandShade(strand, shade), paths[strand * kCoverShades + static_cast<size_t>(shade)], transform);
        }
    }
    // Closes the clipped group before the frame is drawn, so that the frame's stroke is not cut in
    // half at the plot's edge.
    svg.raw("</g>\n");
    svg.rect(left, top, plotWidth, plotHeight, "none", "stroke=\"#666666\" stroke-width=\"1\"");

    // Ticks in the coordinates of each sequence, on pieces long enough to
    // hold two; when none is, along the sequences laid end to end, so that
    // an axis of many small contigs still has a scale. True in that case.
    auto ticks = [&](const Axis& sequences, double scale, double spacing, bool xAxisTicks) {
        // The step is a round number of bases at least `spacing` pixels apart. At 0.0005 pixels a
        // base, a spacing of 80 needs 160000 bases, and the step becomes 200000.
        const int64_t step = niceAtLeast(spacing / scale);
        int64_t largest = 0;
        for (const Axis::Piece& piece : sequences.pieces) {
            if (static_cast<double>(piece.end - piece.start) * scale >= 1.5 * spacing)
                largest = std::max(largest, piece.end);
        }
        Axis laidEnd(1);
        // Zero means that no piece is at least 1.5 spacings long. The whole axis then stands in as
        // a single piece, and the ticks count bases from its start.
        if (largest == 0) {
            laidEnd.add(0, 0, sequences.total, false);
            largest = sequences.total;
        }
        const Axis& axis = laidEnd.pieces.empty() ? sequences : laidEnd;
        const TickFormat format(step, largest);
        double last = -1e9;
        for (const Axis::Piece& piece : axis.pieces) {
            if (static_cast<double>(piece.end - piece.start) * scale < 1.5 * spacing) continue;
            // Starts at the first multiple of the step within the piece: start 1234 and step 500
            // give 1500. Ticks thus show round positions of the sequence, even in a window.
            for (int64_t p = (piece.start + step - 1) / step * step; p <= piece.end; p += step) {
                const double at = axis.at(piece, static_cast<double>(p)) * scale;
                // Drops a tick too close to the one drawn before it, as happens where two pieces
                // meet. The distance is taken without its sign, because positions on a reversed
                // piece run backwards along the axis.
                if (std::fabs(at - last) < spacing * 0.75) continue;
                if (xAxisTicks) {
                    svg.line(left + at, top + plotHeight, left + at, top + plotHeight + 5, "#666666", 0.8);
                    svg.text(left + at, top + plotHeight + 17, format(p), 10, "middle");
                } else {
                    svg.line(left - 5, top + plotHeight - at, left, top + plotHeight - at, "#666666", 0.8);
                    svg.text(left - 7, top + plotHeight - at + 3.5, format(p), 10, "end");
                }
                last = at;
            }
        }
        return !laidEnd.pieces.empty();
    };
    const bool xLaidEnd = ticks(xAxis, xScale, 80, true);
    const bool yLaidEnd = ticks(yAxis, yScale, 40, false);

    // Sequence names where they fit; "−" marks one drawn reverse-complemented.
    size_t xNames = 0, yNames = 0;
    {
        double lastLabel = -100;
        for (const Axis::Piece& piece : xAxis.pieces) {
            const double start = static_cast<double>(piece.offset) * xScale;
            const double w = static_cast<double>(piece.end - piece.start) * xScale;
            const double centre = start + w / 2;
            // Leaves out names of narrow pieces and those less than 13 pixels from the last label,
            // so that the text does not overlap.
            if (w < 12 || centre - lastLabel < 13) continue;
            if (flat)
                svg.text(left + centre, top + plotHeight + 36, pieceName(xSpecies, piece), 11, "middle", 0,
                         "font-weight=\"bold\"");
            else
                svg.text(left + centre + 4, top + plotHeight + 26, pieceName(xSpecies, piece), 11, "end", -90);
            // A flat name occupies its piece's width, so the next distance counts from the piece's
            // right edge; a standing name counts from its centre.
            lastLabel = centre + (flat ? w / 2 : 0);
            ++xNames;
        }
        lastLabel = -100;
        for (const Axis::Piece& piece : yAxis.pieces) {
            const double h = static_cast<double>(piece.end - piece.start) * yScale;
            const double centre = static_cast<double>(piece.offset) * yScale + h / 2;
            if (h < 10 || centre - lastLabel < 13) continue;
            svg.text(left - 62, top + plotHeight - centre + 4, pieceName(ySpecies, piece), 11, "end", 0,
                     "font-weight=\"bold\"");
            lastLabel = centre;
            ++yNames;
        }
    }
    auto addNotes = [](std::array<string, 3>& lines, bool allNames, bool laidEnd) {
        if (!allNames) lines[2] = "names where they fit";
        if (laidEnd) lines[2] += string(lines[2].empty() ? "" : "; ") + kLaidEnd;
    };
    // Has to follow the ticks and the names, whose results decide the third line. A name count
    // below the number of pieces means that some were left out.
    addNotes(xTitle, xNames == xAxis.pieces.size(), xLaidEnd);
    addNotes(yTitle, yNames == yAxis.pieces.size(), yLaidEnd);
    for (size_t k = 0; k < 3; ++k) {
        const double size = k == 0 ? 13 : 12;
        const char* colour = k == 0 ? "" : "fill=\"#444444\"";
        if (!xTitle[k].empty())
            svg.text(left + plotWidth / 2, titleAt + 15.5 * static_cast<double>(k), xTitle[k], size, "middle", 0,
                     colour);
        // The y title is turned on its side, so its lines step to the right where those of the x
        // title step down.
        if (!yTitle[k].empty())
            svg.text(18 + 15.5 * static_cast<double>(k), top + plotHeight / 2, yTitle[k], size, "middle", -90, colour);
    }

    // Legend: its shades stand for shares of a cell, whatever the number of edges.
    const double legendX = left + plotWidth + 28;
    svg.text(legendX, top + 10, "Letters aligned in a cell", 13, "start", 0, "font-weight=\"bold\"");
    svg.text(legendX, top + 26, "as a share of its " + groupedNumber(resolution) + " bases", 11, "start", 0,
             "fill=\"#444444\"");
    const bool distinct = graph.distinct;
    const std::array<const char*, 3> names{"same strand", "opposite strands", "strands not kept apart"};
    double rowY = top + 44;
    for (size_t strand = 0; strand < 3; ++strand) {
        // Shows the same and opposite strands when the graph keeps them distinct, and otherwise
        // just the third row.
        if ((strand == 2) == distinct) continue;
        svg.text(legendX, rowY + 10, names[strand], 11);
        for (int s = 0; s < kCoverShades; ++s) {
            svg.rect(legendX + s * 44, rowY + 16, 44, 14, strandShade(strand, s));
            svg.text(legendX + s * 44 + 22, rowY + 42, kCoverLabels[static_cast<size_t>(s)], 10, "middle");
        }
        rowY += 60;
    }
    const std::array<const char*, 4> notes{"colour: the strand most of a", "cell's letters have, as drawn",
                                           "grey lines: sequence ends", ""};
    for (size_t k = 0; k < notes.size(); ++k)
        svg.text(legendX, rowY + 6 + 15 * static_cast<double>(k), notes[k], 11, "start", 0, "fill=\"#444444\"");
    // Explained only when the plot has a reversed piece, so that the legend does not mention a
    // mark that appears nowhere.
    if (reversedPieces > 0) {
        svg.text(legendX, rowY + 51, string(kMinus) + " after a name: drawn", 11, "start", 0, "fill=\"#444444\"");
        svg.text(legendX, rowY + 66, "reverse-complemented", 11, "start", 0, "fill=\"#444444\"");
    }
    return svg.finish();
}

// Counts nodes by degree in one pass after a first pass has found the largest degree, which the
// bins are built from. The bars are stacked by species, and their height scale follows the highest
// total, not the highest single species.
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
        // With more than eight species the last series gathers the remainder: 12 species give
        // seven named series and one that holds five. Counting below uses the same rule by capping
        // the series index.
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
    // Needs at least one bin to read from. The lower bound of 1 keeps the scale valid when there
    // are no nodes.
    const int64_t highest = std::max<int64_t>(1, *std::max_element(totals.begin(), totals.end()));
    const double step = niceStep(static_cast<double>(highest), 5);
    // Rounds the axis up to a whole number of steps: a highest bar of 37 has a step of 10 and an
    // axis up to 40.
    const double yMax = std::ceil(static_cast<double>(highest) / step) * step;

    const double left = 90, top = 84, plotHeight = 360;
    // Ten bins get 64 pixels each. From 30 bins on the slots stay at 22 and the plot widens
    // instead.
    const double slot = std::clamp(640.0 / static_cast<double>(bins.size()), 22.0, 80.0);
    const double plotWidth = slot * static_cast<double>(bins.size());
    const double width = left + plotWidth + 200, height = top + plotHeight + 90;
    const string title = "Node degree histogram: " + groupedNumber(nodes) + " nodes of " +
                         std::to_string(speciesCount) + (speciesCount == 1 ? " species" : " species");
    SvgCanvas svg(std::max(width, 560.0), height, title);
    svg.text(20, 30, title, 18, "start", 0, "font-weight=\"bold\"");
    svg.text(20, 52, "degree: the number of edges of a node; bars stacked by species", 12, "start", 0,
             "fill=\"#444444\"");
    // The extra half step makes sure that the top tick is drawn even if repeated addition has
    // drifted slightly above yMax.
    for (double tick = 0; tick <= yMax + step / 2; tick += step) {
        const double y = top + plotHeight - tick / yMax * plotHeight;
        svg.line(left, y, left + plotWidth, y, tick == 0 ? "#666666" : "#e2e2e2", tick == 0 ? 1 : 0.7);
        svg.text(left - 6, y + 4, groupedNumber(static_cast<int64_t>(tick)), 11, "end");
    }
    // One colour for each possible series, so the palette has to grow along with kSeries.
    static constexpr std::array<const char*, kSeries> kPalette{"#0072b2", "#e69f00", "#009e73", "#d55e00",
                                                               "#cc79a7", "#56b4e9", "#f0e442", "#999999"};
    const double barWidth = slot * 0.72;
    for (size_t b = 0; b < bins.size(); ++b) {
        const double x = left + slot * static_cast<double>(b) + (slot - barWidth) / 2;
        // Height already stacked in this bar. Each series sits on those before it, and the total
        // is written just above the final height.
        double base = 0;
        for (size_t s = 0; s < series; ++s) {
            if (counts[s][b] == 0) continue;
            const double h = static_cast<double>(counts[s][b]) / yMax * plotHeight;
            svg.rect(x, top + plotHeight - base - h, barWidth, h, kPalette[s]);
            base += h;
        }
        const string total = groupedNumber(totals[b]);
        // Left out when the figure, at about 6.2 pixels a character, would run into the
        // neighbouring bars.
        if (static_cast<double>(total.size()) * 6.2 <= slot) {
            svg.text(x + barWidth / 2, top + plotHeight - base - 4, total, 10, "middle");
        }
        const string label = bins[b].label();
        const double centre = x + barWidth / 2;
        // A label too wide for its slot is slanted and ends at the bar's centre, so that long
        // ranges stay readable side by side.
        if (static_cast<double>(label.size()) * 6.5 <= slot)
            svg.text(centre, top + plotHeight + 16, label, 11, "middle");
        else
            svg.text(centre + 4, top + plotHeight + 8, label, 11, "end", -60);
    }
    svg.text(left + plotWidth / 2, top + plotHeight + 70, "edges per node", 13, "middle");
    svg.text(28, top + plotHeight / 2, "nodes", 13, "middle", -90);
    const double legendX = left + plotWidth + 30;
    svg.text(legendX, top + 10, "Species", 13, "start", 0, "font-weight=\"bold\"");
    // Runs in the order of the stacking, so the first entry names the lowest part of each bar.
    for (size_t s = 0; s < series; ++s) {
        const double y = top + 24 + 20 * static_cast<double>(s);
        svg.rect(legendX, y, 14, 14, kPalette[s]);
        svg.text(legendX + 20, y + 11, names[s], 12);
    }
    return svg.finish();
}

}  // namespace trelvik::view
