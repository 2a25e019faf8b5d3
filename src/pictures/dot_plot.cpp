/*
 * Draws the hits between two species as an SVG dot plot and resolves a region typed as text into a
 * window for it. Hits are streamed from the graph's edge lists, cut to the windows on both axes,
 * spread over a grid of cells per relative strand, and the cells are then classed by strand and
 * coverage and written as merged runs. The two axes are the shared state: each lays stretches of
 * sequences end to end, and they must be complete before any hit is rasterised. When one axis is
 * zoomed, it is built first, because the other is cropped, ordered or oriented from the hits that
 * reach it. Names, ticks and legend are laid out last, since they depend on the final scale.
 */
#include "pictures/plots.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "parallel/ordered_tasks.h"
#include "pictures/plot_kit.h"
#include "pictures/svg_canvas.h"
#include "run/record_filter.h"
#include "run/view_graph.h"

namespace trelvik::view {

using std::string;

namespace {

// One hit between x and y: index 0 is its x side, 1 its y side.
struct PairHit {
    // Indices into each species' toplevels. The start and end below are half-open base ranges on
    // those sequences, at least one base long as filled by forEachPairHit, so the divisions by
    // length in clip are defined.
    std::array<int32_t, 2> toplevel{};
    std::array<int64_t, 2> start{}, end{};
    int relative = 0;  // 1 same strand, -1 opposite strands, 0 strands not kept apart
    double letters = 0;

    // Position on side s at t (0 to 1) along the hit: an opposite-strand
    // hit runs backwards on y.
    double position(size_t s, double t) const {
        // For a hit covering 100 to 200 on both sides, t = 0.25 is 125 on x; on y it is 125 for
        // the same strand and 175 for opposite strands. Strand 0 is treated as the same strand.
        const double length = static_cast<double>(end[s] - start[s]);
        return s == 1 && relative < 0 ? static_cast<double>(end[s]) - t * length
                                      : static_cast<double>(start[s]) + t * length;
    }
    // The t range where side s lies within [low, high); false when empty.
    bool clip(size_t s, int64_t low, int64_t high, double& t0, double& t1) const {
        // Narrows the caller's t0 and t1 rather than setting them, so they must start as a valid
        // range (0 and 1), and calls for side 0 and side 1 can be chained to leave the part inside
        // both windows.
        const double length = static_cast<double>(end[s] - start[s]);
        double a = static_cast<double>(low - start[s]) / length, b = static_cast<double>(high - start[s]) / length;
        // On a backward side the high end of the window bounds the early t. A hit 100 to 200
        // against the window 150 to 400 gives a = -2 and b = 0.5, so t is 0 to 0.5, which position
        // maps back to 200 down to 150.
        if (s == 1 && relative < 0) {
            a = static_cast<double>(end[s] - high) / length;
            b = static_cast<double>(end[s] - low) / length;
        }
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        // Strict, so a hit that only touches the edge of the window is refused.
        return t0 < t1;
    }
};

// Calls visit for each usable edge from species xs to species ys, walking the edge lists of xs
// only. One PairHit is refilled for all calls, so a visitor that wants to keep a hit must copy
// what it needs. xs and ys index graph.species unchecked.
template <typename Visit>
void forEachPairHit(const ViewGraph& graph, int32_t xs, int32_t ys, Visit visit) {
    const ViewSpecies& from = graph.species[static_cast<size_t>(xs)];
    const ViewSpecies& to = graph.species[static_cast<size_t>(ys)];
    PairHit hit;
    // The edges of node i are edges[edgeStart[i]] up to, but not including, edges[edgeStart[i +
    // 1]], hence the need for one more entry in edgeStart than the nodes walked.
    for (size_t i = 0; i + 1 < from.edgeStart.size() && i < from.nodes.size(); ++i) {
        const ViewNode& node = from.nodes[i];
        for (int64_t e = from.edgeStart[i]; e < from.edgeStart[i + 1]; ++e) {
            const ViewEdge& edge = from.edges[static_cast<size_t>(e)];
            if (edge.toSpecies != ys) continue;
            const ViewNode& other = to.nodes[static_cast<size_t>(edge.toNode)];
            // A hit without regions still marks its place.
            const int32_t fromLength = std::max<int32_t>(edge.fromLength, 1),
                          toLength = std::max<int32_t>(edge.toLength, 1);
            // Edges whose region is not held by its toplevel on either side are passed over here,
            // so they are missing from the drawing and from the edge counts in the title alike.
            if (!from.toplevels[static_cast<size_t>(node.toplevel)].holds(edge.fromStart, edge.fromStart + fromLength) ||
                !to.toplevels[static_cast<size_t>(other.toplevel)].holds(edge.toStart, edge.toStart + toLength))
                continue;
            hit.toplevel = {node.toplevel, other.toplevel};
            hit.start = {edge.fromStart, edge.toStart};
            // The start is widened first so that the sum is formed in 64 bits.
            hit.end = {int64_t{edge.fromStart} + fromLength, int64_t{edge.toStart} + toLength};
            // Two reversed nodes give 1 again, one reversed node gives -1, and an orientation of 0
            // on either side makes the product 0, which ends up in the third colour.
            hit.relative = node.orientation * other.orientation;
            // The mean of the two lengths: regions of 300 and 500 bases weigh 400 letters. With
            // the minimum length of 1, no hit weighs nothing.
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
        // A whole circular sequence drawn from this many bases along the way
        // it is drawn, round its origin.
        int64_t shift = 0;
    };
    // In drawing order, with each offset equal to the sum of the lengths before it. Offsets are
    // fixed on adding, so pieces can only be appended, not reordered.
    std::vector<Piece> pieces;
    // Holds a single index per toplevel, so a sequence should be added at most once; a second add
    // would leave hits finding just the later piece.
    std::vector<int32_t> pieceOf;  // by toplevel; -1 when not on the axis
    int64_t total = 0;

    explicit Axis(size_t toplevels) : pieceOf(toplevels, -1) {}
    // Adding windows of 1000 and then 500 bases gives offsets 0 and 1000 and a total of 1500. The
    // shift starts at 0 and is set afterwards, by lineUpOrigins alone.
    void add(int32_t toplevel, int64_t start, int64_t end, bool reversed) {
        pieceOf[static_cast<size_t>(toplevel)] = static_cast<int32_t>(pieces.size());
        pieces.push_back({toplevel, start, end, reversed, total});
        total += end - start;
    }
    // Turns a position on the sequence into bases along the axis. On a reversed piece 0 to 1000 at
    // offset 5000, position 200 is 800 along, so 5800; with a shift of 300 it becomes 500 along,
    // so 5500.
    double at(const Piece& piece, double position) const {
        double along = piece.reversed ? static_cast<double>(piece.end) - position
                                      : position - static_cast<double>(piece.start);
        // Unshifted pieces skip the wrap, because fmod would fold a position at the very end of
        // the piece back to its beginning.
        if (piece.shift != 0) {
            const auto length = static_cast<double>(piece.end - piece.start);
            along = std::fmod(along - static_cast<double>(piece.shift), length);
            // fmod keeps the sign of its first argument: 100 along with a shift of 300 on 1000
            // bases gives -200, which has to become 800.
            if (along < 0) along += length;
        }
        return static_cast<double>(piece.offset) + along;
    }
    // The place drawn first on a shifted piece, where a hit is cut in two.
    double cut(const Piece& piece) const {
        // The position for which at() gives the piece's own offset. With 1000 bases and a shift of
        // 300 it is 300 on a forward piece and 700 on a reversed one.
        return piece.reversed ? static_cast<double>(piece.end - piece.shift)
                              : static_cast<double>(piece.start + piece.shift);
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
    // Counted on the chosen piece only. Hits whose strands are not kept apart add to neither, so a
    // sequence with only such hits has both at 0.
    double same = 0, opposite = 0;
    // Unlike the counts above, this stretch spans the hits on all pieces of `along`, not just the
    // chosen one, so cropping to it loses none of them.
    int64_t low = 0, high = 0;
};

// Gathers one mark per hit that reaches a piece, sorts the marks into groups, then reduces each
// group to one Placement. Pass a = 0 when `along` is the x axis and a = 1 when it is the y axis.
// The result has one entry per sequence that has hits there, in ascending toplevel order;
// sequences without hits have none.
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
        const int32_t p = along.pieceOf[static_cast<size_t>(hit.toplevel[a])];
        if (p < 0) return;
        const Axis::Piece& piece = along.pieces[static_cast<size_t>(p)];
        double t0 = 0, t1 = 1;
        // Only the part of the hit inside the piece counts. Its ends are then carried over to the
        // other side through the same t, so low and high describe just that part.
        if (!hit.clip(a, piece.start, piece.end, t0, t1)) return;
        const double u = hit.position(b, t0), v = hit.position(b, t1);
        // A hit of 100 letters clipped to t from 0.5 to 1 leaves 50 letters, placed at the middle
        // of the clipped part. The strand is flipped on a reversed piece, so it is relative to the
        // axis as drawn, and the covered stretch is rounded outwards to whole bases.
        marks.push_back({hit.toplevel[b], p, along.at(piece, hit.position(a, (t0 + t1) / 2)), hit.letters * (t1 - t0),
                         hit.relative * (piece.reversed ? -1 : 1), static_cast<int64_t>(std::floor(std::min(u, v))),
                         static_cast<int64_t>(std::ceil(std::max(u, v)))});
    });
    // The scan below depends on this order: marks of one sequence are adjacent, within it those of
    // one piece are adjacent, and within those positions rise, as the median needs.
    std::sort(marks.begin(), marks.end(), [](const Mark& l, const Mark& r) {
        return std::tie(l.toplevel, l.piece, l.position) < std::tie(r.toplevel, r.piece, r.position);
    });
    std::vector<Placement> placements;
    for (size_t m = 0; m < marks.size();) {
        size_t last = m;
        Placement placement{marks[m].toplevel, marks[m].piece, 0, 0, 0, marks[m].low, marks[m].high};
        size_t best = m, bestEnd = m;
        double bestLetters = -1;
        // Each turn takes the run of marks on one piece, and the run with the most letters is
        // remembered as best to bestEnd.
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
            // Strict, so when two pieces hold equally many letters the earlier one on the axis is
            // kept.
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
            // The median is the last mark with less than half the letters before it. With letters
            // 10, 50 and 40 half is 50: the sums before them are 0, 10 and 60, so the second
            // mark's position is taken.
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

// Index 0 is the same strand, 1 opposite strands and 2 strands not kept apart. The letter grids,
// the cell classes and the legend rows all use this order, so it has to change in all of them
// together.
const std::array<Rgb, 3> kStrandLight{Rgb{158, 202, 225}, Rgb{252, 146, 114}, Rgb{188, 189, 220}};
const std::array<Rgb, 3> kStrandDark{Rgb{8, 48, 107}, Rgb{165, 15, 21}, Rgb{63, 0, 125}};
// Shades by the share of a cell's width its letters align.
constexpr std::array<double, 3> kCoverSteps{0.1, 0.3, 0.6};
// One more shade than thresholds, for the cells below the first step.
constexpr int kCoverShades = static_cast<int>(kCoverSteps.size()) + 1;
// Written by hand to match kCoverSteps; a changed step needs its label changed too.
const std::array<const char*, kCoverShades> kCoverLabels{"<10%", "10-30%", "30-60%", "\u226560%"};

string strandShade(size_t strand, int shade) {
    // Shades 0 to 3 pass the fractions 0, 1/3, 2/3 and 1 to blend.
    return blend(kStrandLight[strand], kStrandDark[strand], static_cast<double>(shade) / (kCoverShades - 1));
}

const char* const kLaidEnd = "ticks along the sequences laid end to end";
// The fewest pixels of a sequence that a name lying flat along x, or any other, is drawn for.
constexpr double kFlatPixels = 12, kNamedPixels = 3;

// The shift of each whole circular sequence on y: the letter-weighted most
// common offset, in 1 kb bins, between where its hits drawn rising lie on
// y and on x.
void lineUpOrigins(const ViewGraph& graph, int32_t xs, int32_t ys, const Axis& xAxis, Axis& yAxis) {
    const ViewSpecies& ySpecies = graph.species[static_cast<size_t>(ys)];
    // One sparse histogram per y piece, keyed by bin. Each bin keeps its letters and the sum of
    // letters times offset, so that dividing the two gives the weighted mean offset within the
    // bin.
    std::vector<std::map<int64_t, std::pair<double, double>>> bins(yAxis.pieces.size());
    bool any = false;
    for (const Axis::Piece& piece : yAxis.pieces) {
        const ViewToplevel& toplevel = ySpecies.toplevels[static_cast<size_t>(piece.toplevel)];
        any = any || (toplevel.circular && piece.start == 0 && piece.end == toplevel.length);
    }
    // Saves a whole pass over the edges when no circular sequence is on y from end to end.
    if (!any) return;
    constexpr int64_t kBin = 1000;
    forEachPairHit(graph, xs, ys, [&](const PairHit& hit) {
        const int32_t px = xAxis.pieceOf[static_cast<size_t>(hit.toplevel[0])];
        const int32_t py = yAxis.pieceOf[static_cast<size_t>(hit.toplevel[1])];
        if (px < 0 || py < 0) return;
        const Axis::Piece& xPiece = xAxis.pieces[static_cast<size_t>(px)];
        const Axis::Piece& yPiece = yAxis.pieces[static_cast<size_t>(py)];
        const ViewToplevel& toplevel = ySpecies.toplevels[static_cast<size_t>(yPiece.toplevel)];
        // Only a whole circle can be wrapped: at() takes the shift modulo the piece's length,
        // which would join unrelated ends on a window or a linear sequence.
        if (!toplevel.circular || toplevel.length <= 0 || yPiece.end - yPiece.start != toplevel.length) return;
        // Only hits drawn rising vote. Along a rising line y - x stays constant, while along a
        // falling one it changes with the place on the hit. Hits of unknown strand give 0 and are
        // left out too.
        if (hit.relative * (xPiece.reversed ? -1 : 1) * (yPiece.reversed ? -1 : 1) <= 0) return;
        double t0 = 0, t1 = 1;
        if (!hit.clip(0, xPiece.start, xPiece.end, t0, t1)) return;
        const double x = xAxis.at(xPiece, hit.position(0, (t0 + t1) / 2));
        // All shifts must still be 0 here, as they are until the loop after this pass; otherwise
        // the offset would be measured against an already turned piece.
        const double y = yAxis.at(yPiece, hit.position(1, (t0 + t1) / 2));
        const auto length = static_cast<double>(toplevel.length);
        double offset = std::fmod(y - x, length);
        // On a circle of 5000 bases at offset 0, a hit at x = 2000 and y = 800 has y - x = -1200,
        // so its offset is 3800, in bin 3. With that shift at() gives 800 - 3800 + 5000 = 2000,
        // level with x.
        if (offset < 0) offset += length;
        auto& bin = bins[static_cast<size_t>(py)][static_cast<int64_t>(offset) / kBin];
        bin.first += hit.letters;
        bin.second += hit.letters * offset;
    });
    for (size_t p = 0; p < yAxis.pieces.size(); ++p) {
        double best = 0;
        for (const auto& [bin, letters] : bins[p]) {
            // The map runs through the bins in rising order and only a larger weight replaces the
            // best, so ties go to the smaller offset. A piece without votes keeps its shift of 0.
            if (letters.first <= best) continue;
            best = letters.first;
            // The remainder is needed because rounding can reach the full length: a mean of 4999.7
            // on 5000 bases rounds to 5000, which must become 0.
            yAxis.pieces[p].shift = static_cast<int64_t>(std::llround(letters.second / letters.first)) %
                                    std::max<int64_t>(yAxis.pieces[p].end - yAxis.pieces[p].start, 1);
        }
    }
}

}  // namespace

bool findPlotRegion(const ViewSpecies& species, const string& text, PlotRegion& region, string& error) {
    RecordFilter filter;
    if (!parseRegion(text, filter, error)) return false;
    // Both searches below run while the toplevel is negative, so they count on a fresh region
    // having a negative one. If parsing fails, the caller's region is left as it was.
    region = {};
    // A shown name is looked for in all sequences before any other name is tried, so that another
    // sequence's alternative name earlier in the file cannot win over it. Within each search the
    // first match in file order is taken.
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
    // A start past the end is an error, while an end past it is merely cut: 900 to 5000 on a
    // sequence of 1200 letters becomes 900 to 1200.
    if (filter.start >= toplevel.length) {
        error = "region '" + text + "' starts past the end of " + toplevel.shownName() + " (" +
                groupedNumber(toplevel.length) + " letters)";
        return false;
    }
    region.start = filter.start;
    region.end = std::min(filter.end, toplevel.length);
    return true;
}

// Works in a fixed order: y orientations, zoomed axes, the remaining axes, cell size and grid,
// titles and scale, then the drawing itself. options.x and options.y index graph.species without a
// check, so they must be valid species indices.
string dotPlotSvg(const ViewGraph& graph, const DotPlotOptions& options) {
    const int32_t xs = options.x, ys = options.y;
    const ViewSpecies& xSpecies = graph.species[static_cast<size_t>(xs)];
    const ViewSpecies& ySpecies = graph.species[static_cast<size_t>(ys)];
    // A region with a negative toplevel means that the axis is not zoomed.
    const bool xZoom = options.xRegion.toplevel >= 0, yZoom = options.yRegion.toplevel >= 0;
    Axis xAxis(xSpecies.toplevels.size()), yAxis(ySpecies.toplevels.size());
    // The y sequences drawn reverse-complemented, as the whole view turns
    // them, so that a zoom colours every hit as the whole view does.
    std::vector<char> turned(ySpecies.toplevels.size(), 0);
    if (!options.fileOrder && turnsSequences(ySpecies)) {
        // A temporary x axis of the whole genome, used even when x is zoomed, so that the
        // orientation of a y sequence does not depend on the window.
        Axis whole(xSpecies.toplevels.size());
        for (size_t t = 0; t < xSpecies.toplevels.size(); ++t)
            whole.add(static_cast<int32_t>(t), 0, xSpecies.toplevels[t].length, false);
        // Turned only on a strict majority of opposite-strand letters on its best x sequence; an
        // even split, or hits without known strands, leaves it as its file gives it.
        for (const Placement& placement : placeAlong(graph, xs, ys, whole, 0))
            turned[static_cast<size_t>(placement.toplevel)] = placement.opposite > placement.same;
    }
    int reversedPieces = 0;
    if (xZoom) xAxis.add(options.xRegion.toplevel, options.xRegion.start, options.xRegion.end, false);
    if (yZoom) {
        const bool reversed = turned[static_cast<size_t>(options.yRegion.toplevel)] != 0;
        reversedPieces += reversed;
        yAxis.add(options.yRegion.toplevel, options.yRegion.start, options.yRegion.end, reversed);
    }
    // A stretch reached from a window, with a little room around it.
    auto widened = [](const Placement& placement, int64_t length, int64_t& start, int64_t& end) {
        // A twentieth of the stretch on each side, but at least 100 bases, then cut to the
        // sequence: 10000 to 14000 gets a margin of 200 and becomes 9800 to 14200.
        const int64_t margin = std::max<int64_t>((placement.high - placement.low) / 20, 100);
        start = std::max<int64_t>(0, placement.low - margin);
        end = std::min(length, placement.high + margin);
    };
    // An axis cropped to what the other axis's window reaches; the whole
    // genome when the window reaches nothing.
    bool xCropped = !xZoom && yZoom, yCropped = !yZoom && xZoom;
    if (!xZoom) {
        if (xCropped) {
            // Side 1 of the hits lies on the y axis, whose window was added above, so the
            // placements returned are for x sequences.
            std::vector<Placement> placements = placeAlong(graph, xs, ys, yAxis, 1);
            std::sort(placements.begin(), placements.end(),
                      [](const Placement& l, const Placement& r) { return l.toplevel < r.toplevel; });
            for (const Placement& placement : placements) {
                int64_t start = 0, end = 0;
                widened(placement, xSpecies.toplevels[static_cast<size_t>(placement.toplevel)].length, start, end);
                xAxis.add(placement.toplevel, start, end, false);
            }
            // When the window reaches nothing the flag is cleared, which both brings in the whole
            // genome below and keeps the title from speaking of stretches.
            xCropped = !xAxis.pieces.empty();
        }
        if (!xCropped) {
            for (size_t t = 0; t < xSpecies.toplevels.size(); ++t)
                xAxis.add(static_cast<int32_t>(t), 0, xSpecies.toplevels[t].length, false);
        }
    }
    int shiftedPieces = 0;
    if (!yZoom) {
        std::vector<Placement> placements;
        // In file order without an x window no placements are needed: the list stays empty and the
        // closing loop adds all y sequences in file order.
        if (xZoom || !options.fileOrder) placements = placeAlong(graph, xs, ys, xAxis, 0);
        if (!options.fileOrder) {
            std::sort(placements.begin(), placements.end(), [](const Placement& l, const Placement& r) {
                // Sorting by x piece and then by median lets the main hits climb from lower left
                // to upper right. The toplevel settles equal medians, so the order is the same on
                // each run.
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
            const bool reversed = turned[static_cast<size_t>(placement.toplevel)] != 0;
            reversedPieces += reversed;
            yAxis.add(placement.toplevel, start, end, reversed);
        }
        // A whole circular sequence is drawn from where most of its letters
        // line up with x: its hits' diagonal then runs unbroken, wherever
        // its file begins.
        if (!options.fileOrder && !yCropped) lineUpOrigins(graph, xs, ys, xAxis, yAxis);
        for (const Axis::Piece& piece : yAxis.pieces) shiftedPieces += piece.shift != 0;
        // Sequences without hits to x close the axis, in file order.
        yCropped = yCropped && !yAxis.pieces.empty();
        for (size_t t = 0; !yCropped && t < ySpecies.toplevels.size(); ++t) {
            if (yAxis.pieceOf[t] < 0) yAxis.add(static_cast<int32_t>(t), 0, ySpecies.toplevels[t].length, false);
        }
    }

    // Cells of `resolution` bases a side, coarsened while the paths would
    // make the file large: a fine grid filled with scattered hits is the
    // worst case.
    const int64_t span = std::max<int64_t>({xAxis.total, yAxis.total, 1});
    int64_t resolution =
        options.resolution > 0 ? options.resolution : niceAtLeast(static_cast<double>(span) / kDotCells);
    // The limit on cells along an axis also overrides a resolution asked for by the caller; the
    // note under the title then says so. The division rounds up: 1001 bases in cells of 500 take 3
    // cells.
    if ((span + resolution - 1) / resolution > kDotMaxCells)
        resolution = niceAtLeast(static_cast<double>(span) / kDotMaxCells);
    int64_t columns = 0, rows = 0, inView = 0, pairEdges = 0;
    CellPaths paths(3 * kCoverShades);
    // Each turn rasterises all hits anew at the current resolution and stops once the paths are
    // small enough. Columns, rows, grids, counts and paths are therefore set afresh inside the
    // loop, and the values of the last turn are the ones drawn.
    while (true) {
        columns = std::max<int64_t>(1, (xAxis.total + resolution - 1) / resolution);
        rows = std::max<int64_t>(1, (yAxis.total + resolution - 1) / resolution);
        std::array<std::vector<float>, 3> letters;
        for (auto& grid : letters) grid.assign(static_cast<size_t>(columns * rows), 0);
        inView = pairEdges = 0;
        const double cellBases = static_cast<double>(resolution);
        auto cellOf = [cellBases](double at, int64_t cells) {
            // A position exactly at the end of the axis would fall one cell past the last, so it
            // is held to the last cell.
            return std::clamp(static_cast<int64_t>(std::floor(at / cellBases)), int64_t{0}, cells - 1);
        };
        forEachPairHit(graph, xs, ys, [&](const PairHit& hit) {
            // Counted before any test of the view, to give the total in "n of m edges in view".
            ++pairEdges;
            const int32_t px = xAxis.pieceOf[static_cast<size_t>(hit.toplevel[0])];
            const int32_t py = yAxis.pieceOf[static_cast<size_t>(hit.toplevel[1])];
            if (px < 0 || py < 0) return;
            const Axis::Piece& xPiece = xAxis.pieces[static_cast<size_t>(px)];
            const Axis::Piece& yPiece = yAxis.pieces[static_cast<size_t>(py)];
            double from = 0, to = 1;
            // The second clip narrows the range left by the first, so from and to describe the
            // part of the hit inside both windows.
            if (!hit.clip(0, xPiece.start, xPiece.end, from, to) || !hit.clip(1, yPiece.start, yPiece.end, from, to))
                return;
            ++inView;
            // A hit across the place a shifted piece is drawn from: two parts.
            double split = to;
            if (yPiece.shift != 0) {
                const double length = static_cast<double>(hit.end[1] - hit.start[1]);
                // Finds the t at which the hit crosses the cut on y. For an opposite-strand hit on
                // 100 to 200 and a cut at 130, along is 0.3 and t is 0.7, which position turns
                // back into 130.
                const double along = (yAxis.cut(yPiece) - static_cast<double>(hit.start[1])) / length;
                const double t = hit.relative < 0 ? 1 - along : along;
                if (t > from && t < to) split = t;
            }
            // Without a crossing split equals to, so the second part is empty and is skipped.
            for (const auto& [t0, t1] : {std::pair{from, split}, std::pair{split, to}}) {
                if (t1 <= t0) continue;
                const double x0 = xAxis.at(xPiece, hit.position(0, t0)), x1 = xAxis.at(xPiece, hit.position(0, t1));
                double y0 = yAxis.at(yPiece, hit.position(1, t0)), y1 = yAxis.at(yPiece, hit.position(1, t1));
                // On a circle of 1000 bases shifted by 300, a same-strand hit 200 to 400 splits at
                // 300. The first part has its middle, 250, at 950 along and spans 900 to 1000;
                // at() would put its end, 300, at 0 instead and stretch the part across the whole
                // piece.
                if (yPiece.shift != 0) {
                    // From the middle, where no cut lies: an end on the cut is drawn at either end.
                    const double mid = (t0 + t1) / 2, middle = yAxis.at(yPiece, hit.position(1, mid));
                    const double slope = (hit.relative < 0 ? -1.0 : 1.0) * (yPiece.reversed ? -1.0 : 1.0) *
                                         static_cast<double>(hit.end[1] - hit.start[1]);
                    y0 = middle - slope * (mid - t0);
                    y1 = middle + slope * (t1 - mid);
                }
                // The colour follows the direction seen in the plot: an opposite-strand hit on a
                // reversed y piece gives -1 times -1, so it rises and goes to the same-strand
                // grid.
                const int drawn = hit.relative * (xPiece.reversed ? -1 : 1) * (yPiece.reversed ? -1 : 1);
                std::vector<float>& grid = letters[drawn > 0 ? 0 : drawn < 0 ? 1 : 2];
                // Ends just inside the stretch, so that a hit ending on a cell
                // boundary does not reach into the next cell.
                const double inset = std::min(0.5, std::fabs(x1 - x0) / 2);
                const int64_t c0 = cellOf(std::min(x0, x1) + inset, columns),
                              c1 = cellOf(std::max(x0, x1) - inset, columns);
                const double yInset = std::min(0.5, std::fabs(y1 - y0) / 2);
                const int64_t r0 = cellOf(std::min(y0, y1) + yInset, rows), r1 = cellOf(std::max(y0, y1) - yInset, rows);
                // One sample per cell along the longer direction: columns 2 to 5 and rows 7 to 8
                // take 4 steps, each adding a quarter of the letters. The sum over the cells thus
                // stays the hit's letters at any slope.
                const int64_t steps = std::max(c1 - c0, r1 - r0) + 1;
                const auto share = static_cast<float>(hit.letters * (t1 - t0) / static_cast<double>(steps));
                for (int64_t k = 0; k < steps; ++k) {
                    const double t = (static_cast<double>(k) + 0.5) / static_cast<double>(steps);
                    // Held to the cells found with the inset ends, as the samples themselves run
                    // between the ends without inset.
                    const int64_t column = std::clamp(cellOf(x0 + (x1 - x0) * t, columns), c0, c1);
                    const int64_t row = std::clamp(cellOf(y0 + (y1 - y0) * t, rows), r0, r1);
                    grid[static_cast<size_t>(row * columns + column)] += share;
                }
            }
        });
        paths = CellPaths(3 * kCoverShades);
        // Gives the index of the path a cell belongs to, or -1 for an empty cell. With 450
        // opposite-strand letters in a cell of 1000 bases the cover is 0.45, so shade 2 and class
        // 1 * 4 + 2 = 6.
        auto classOf = [&](size_t at) {
            const float same = letters[0][at], opposite = letters[1][at], unknown = letters[2][at];
            const double total = static_cast<double>(same) + opposite + unknown;
            if (total <= 0) return -1;
            // Strand 2 must exceed both others to win, and a tie between same and opposite goes to
            // same.
            const int strand = unknown > same && unknown > opposite ? 2 : opposite > same ? 1 : 0;
            // Overlapping hits add up, so the cover can exceed 1; such cells simply take the last
            // shade.
            const double cover = total / cellBases;
            int shade = 0;
            while (shade < kCoverShades - 1 && cover >= kCoverSteps[static_cast<size_t>(shade)]) ++shade;
            return strand * kCoverShades + shade;
        };
        for (int64_t row = 0; row < rows; ++row) {
            // Neighbouring cells of one class are added as a single run, which keeps the path text
            // short. Empty runs are stepped over without being written.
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
        resolution = niceAtLeast(static_cast<double>(resolution) * 1.5);
    }

    // What the axis holds; in which order; how to read its labels (added
    // once they are drawn).
    auto axisTitle = [&](const ViewSpecies& species, const Axis& axis, bool zoom, bool cropped, bool xTitle) {
        std::array<string, 3> lines{speciesTitle(species) + ": ", "", ""};
        const size_t count = axis.pieces.size();
        if (zoom) {
            const Axis::Piece& piece = axis.pieces.front();
            // Regions are stored from 0 with an exclusive end and shown from 1 with an inclusive
            // one, so 0 to 1000 reads as 1 to 1000.
            lines[0] += sequenceLabel(species.toplevels[static_cast<size_t>(piece.toplevel)], false) + ":" +
                        groupedNumber(piece.start + 1) + "-" + groupedNumber(piece.end) + " (" +
                        baseLength(static_cast<double>(piece.end - piece.start)) + ")";
            if (piece.reversed) lines[1] = "drawn reverse-complemented, as in the whole view";
            return lines;
        }
        if (cropped && count == 1)
            lines[0] += "the stretch of " +
                        sequenceLabel(species.toplevels[static_cast<size_t>(axis.pieces[0].toplevel)], false) +
                        " that the window's edges reach";
        else if (cropped)
            lines[0] += "stretches of the " + groupedNumber(static_cast<int64_t>(count)) +
                        " sequences that the window's edges reach";
        else
            lines[0] += groupedNumber(static_cast<int64_t>(count)) + (count == 1 ? " sequence, " : " sequences, ") +
                        baseLength(static_cast<double>(axis.total));
        // The x axis is in file order in all cases, as its pieces are added by rising toplevel.
        if (xTitle || options.fileOrder)
            lines[1] = "in sequence-file order";
        else if (turnsSequences(species))
            lines[1] = "ordered and oriented along " + xSpecies.organismId +
                       (reversedPieces > 0 ? string(" (") + kMinus + ": reverse-complemented)" : string());
        else
            lines[1] = "ordered along " + xSpecies.organismId + ", each as its file gives it";
        if (!xTitle && !options.fileOrder && shiftedPieces > 0)
            lines[1] += "; circular ones drawn from where they line up, 0 at the origin";
        return lines;
    };
    std::array<string, 3> xTitle = axisTitle(xSpecies, xAxis, xZoom, xCropped, true);
    std::array<string, 3> yTitle = axisTitle(ySpecies, yAxis, yZoom, yCropped, false);
    // Square cells, the longer axis 720 pixels; a very narrow axis is
    // stretched to stay readable, and the y axis to hold its title, the
    // notes about names and ticks counted in when there may be some.
    double yTitleLength = std::max(textWidth(yTitle[0], 13), textWidth(yTitle[1], 12));
    if (yAxis.pieces.size() > 1)
        yTitleLength = std::max(yTitleLength, textWidth(string("names where they fit; ") + kLaidEnd, 12));
    // With 1200 columns and 300 rows a cell is 0.6 pixels wide; 300 rows would be 180 pixels high,
    // so yPixels rises to at least 240 / 300 = 0.8 and the cells are no longer square.
    const double cellPixels = 720.0 / static_cast<double>(std::max(columns, rows));
    const double xPixels = std::max(cellPixels, 240.0 / static_cast<double>(columns));
    const double yPixels = std::max(cellPixels, std::max(240.0, yTitleLength + 20) / static_cast<double>(rows));
    // Pixels per base. The plot's size is taken from the bases, not from the cell count, so that
    // sequence ends, ticks and names share one scale with the cells.
    const double xScale = xPixels / static_cast<double>(resolution), yScale = yPixels / static_cast<double>(resolution);
    const double plotWidth = std::max(static_cast<double>(xAxis.total) * xScale, 1.0);
    const double plotHeight = std::max(static_cast<double>(yAxis.total) * yScale, 1.0);
    // Sequence names under the x axis lie flat when each fits its sequence's
    // width (the accession alone when the words after it do not), else stand
    // on end. Margins make room for the longest names.
    auto pieceName = [](const ViewSpecies& species, const Axis::Piece& piece, bool detail) {
        return sequenceLabel(species.toplevels[static_cast<size_t>(piece.toplevel)], detail) +
               (piece.reversed ? string(" ") + kMinus : string());
    };
    // The short name is returned even when it is still wider than w; the test for flat names below
    // measures exactly that.
    auto xName = [&](const Axis::Piece& piece, double w, bool flatNames) {
        string name = pieceName(xSpecies, piece, true);
        if (flatNames && textWidth(name, 11, true) > w) name = pieceName(xSpecies, piece, false);
        return name;
    };
    // Flat when every sequence wide enough holds its name, and those are at
    // least half of them. Names on end, and those along y, go to sequences
    // of a few pixels too, kept a line apart: every few contigs are named.
    bool flat = true;
    size_t wide = 0;
    double xNameWidth = 0, yNameWidth = 0;
    for (const Axis::Piece& piece : xAxis.pieces) {
        const double w = static_cast<double>(piece.end - piece.start) * xScale;
        if (w < kFlatPixels) continue;
        ++wide;
        if (textWidth(xName(piece, w, true), 11, true) > w) flat = false;
    }
    // With 10 sequences of which 4 are wide enough, 8 is less than 10 and the names stand on end,
    // even if all 4 would fit.
    flat = flat && 2 * wide >= xAxis.pieces.size();
    for (const Axis::Piece& piece : xAxis.pieces) {
        if (static_cast<double>(piece.end - piece.start) * xScale >= (flat ? kFlatPixels : kNamedPixels))
            xNameWidth = std::max(xNameWidth, textWidth(pieceName(xSpecies, piece, true), 11));
    }
    for (const Axis::Piece& piece : yAxis.pieces) {
        if (static_cast<double>(piece.end - piece.start) * yScale >= kNamedPixels)
            yNameWidth = std::max(yNameWidth, textWidth(pieceName(ySpecies, piece, true), 11, true));
    }
    // The 62 pixels next to the plot hold the tick labels, and the 60 at the outer edge the three
    // lines of the y title, which is turned on its side.
    const double left = std::max(200.0, 62 + yNameWidth + 60), top = 92;
    // Names on end hang down below the ticks, so the longest of them pushes the title down; flat
    // names need a fixed height.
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
    // Begins at the second piece, since the outer edges belong to the frame.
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
        // SVG counts y downwards while the axis grows upwards, so places on y are taken off the
        // bottom edge, here and for the ticks and names.
        svg.line(left, top + plotHeight - at, left + plotWidth, top + plotHeight - at, "#d4d4d4", 0.7);
        lastLine = at;
    }

    // Cells in cell units, row 0 at the bottom, clipped to the plot: the
    // last cell of an axis may reach past its end.
    svg.raw("<clipPath id=\"plot\"><rect x=\"" + SvgCanvas::number(left) + "\" y=\"" + SvgCanvas::number(top) +
            "\" width=\"" + SvgCanvas::number(plotWidth) + "\" height=\"" + SvgCanvas::number(plotHeight) +
            "\"/></clipPath>\n<g clip-path=\"url(#plot)\">\n");
    char transform[160];
    // Maps a cell corner (column, row) to left + column * xPixels and bottom - row * yPixels, so
    // the paths can keep short whole-number coordinates. The negative factor puts row 0 at the
    // bottom.
    std::snprintf(transform, sizeof transform, "transform=\"matrix(%.6g 0 0 %.6g %.6g %.6g)\"", xPixels, -yPixels, left,
                  top + plotHeight);
    for (size_t strand = 0; strand < 3; ++strand) {
        for (int shade = 0; shade < kCoverShades; ++shade) {
            // The index must match the class number made by classOf, strand * kCoverShades +
            // shade.
            svg.path(strandShade(strand, shade), paths[strand * kCoverShades + static_cast<size_t>(shade)], transform);
        }
    }
    svg.raw("</g>\n");
    svg.rect(left, top, plotWidth, plotHeight, "none", "stroke=\"#666666\" stroke-width=\"1\"");

    // Ticks in the coordinates of each sequence, on pieces long enough to
    // hold two; when none is, along the sequences laid end to end, so that
    // an axis of many small contigs still has a scale. True in that case.
    auto ticks = [&](const Axis& sequences, double scale, double spacing, bool xAxisTicks) {
        const int64_t step = niceAtLeast(spacing / scale);
        // Stays 0 when no piece is long enough for ticks of its own, which is the sign to fall
        // back on the laid-end axis.
        int64_t largest = 0;
        for (const Axis::Piece& piece : sequences.pieces) {
            if (static_cast<double>(piece.end - piece.start) * scale >= 1.5 * spacing)
                largest = std::max(largest, piece.end);
        }
        // A stand-alone axis with one made-up sequence as long as all the pieces together. It
        // stays empty unless needed, and whether it is empty is also the answer returned.
        Axis laidEnd(1);
        if (largest == 0) {
            laidEnd.add(0, 0, sequences.total, false);
            largest = sequences.total;
        }
        const Axis& axis = laidEnd.pieces.empty() ? sequences : laidEnd;
        const TickFormat format(step, largest);
        // Ticks of a reversed piece run backwards: each is kept apart from all drawn before.
        std::vector<double> drawn;
        for (const Axis::Piece& piece : axis.pieces) {
            if (static_cast<double>(piece.end - piece.start) * scale < 1.5 * spacing) continue;
            // The first multiple of step at or after the start: a start of 1500 and a step of 1000
            // give 2000.
            for (int64_t p = (piece.start + step - 1) / step * step; p <= piece.end; p += step) {
                // On a shifted piece, the origin's tick stands alone.
                if (piece.shift != 0 && p == piece.end) break;
                if (piece.shift != 0 && p != 0 &&
                    std::fabs(axis.at(piece, static_cast<double>(p)) - axis.at(piece, 0)) * scale < spacing * 0.75)
                    continue;
                const double at = axis.at(piece, static_cast<double>(p)) * scale;
                // Compared with all earlier ticks and not just the last, because on reversed or
                // shifted pieces the places do not rise steadily along the axis.
                if (std::any_of(drawn.begin(), drawn.end(),
                                [&](double other) { return std::fabs(at - other) < spacing * 0.75; }))
                    continue;
                if (xAxisTicks) {
                    svg.line(left + at, top + plotHeight, left + at, top + plotHeight + 5, "#666666", 0.8);
                    svg.text(left + at, top + plotHeight + 17, format(p), 10, "middle");
                } else {
                    svg.line(left - 5, top + plotHeight - at, left, top + plotHeight - at, "#666666", 0.8);
                    svg.text(left - 7, top + plotHeight - at + 3.5, format(p), 10, "end");
                }
                drawn.push_back(at);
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
            // Flat names record the right edge of their sequence, upright ones their centre. So a
            // sequence 20 pixels wide directly after one named flat goes unnamed, its centre being
            // only 10 pixels past that edge.
            if (w < (flat ? kFlatPixels : kNamedPixels) || centre - lastLabel < 13) continue;
            if (flat)
                svg.text(left + centre, top + plotHeight + 36, xName(piece, w, true), 11, "middle", 0,
                         "font-weight=\"bold\"");
            else
                svg.text(left + centre + 4, top + plotHeight + 26, xName(piece, w, false), 11, "end", -90);
            lastLabel = centre + (flat ? w / 2 : 0);
            // Compared with the number of pieces further down: any name left out adds the note
            // "names where they fit".
            ++xNames;
        }
        lastLabel = -100;
        for (const Axis::Piece& piece : yAxis.pieces) {
            const double h = static_cast<double>(piece.end - piece.start) * yScale;
            const double centre = static_cast<double>(piece.offset) * yScale + h / 2;
            if (h < kNamedPixels || centre - lastLabel < 13) continue;
            svg.text(left - 62, top + plotHeight - centre + 4, pieceName(ySpecies, piece, true), 11, "end", 0,
                     "font-weight=\"bold\"");
            lastLabel = centre;
            ++yNames;
        }
    }
    // Can run only after ticks and names are drawn, as only then is it known which notes apply.
    // Both notes share the third title line.
    auto addNotes = [](std::array<string, 3>& lines, bool allNames, bool laidEnd) {
        if (!allNames) lines[2] = "names where they fit";
        if (laidEnd) lines[2] += string(lines[2].empty() ? "" : "; ") + kLaidEnd;
    };
    addNotes(xTitle, xNames == xAxis.pieces.size(), xLaidEnd);
    addNotes(yTitle, yNames == yAxis.pieces.size(), yLaidEnd);
    for (size_t k = 0; k < 3; ++k) {
        const double size = k == 0 ? 13 : 12;
        const char* colour = k == 0 ? "" : "fill=\"#444444\"";
        if (!xTitle[k].empty())
            svg.text(left + plotWidth / 2, titleAt + 15.5 * static_cast<double>(k), xTitle[k], size, "middle", 0,
                     colour);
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
        // With graph.distinct the third row is left out; without it the first two are, so the
        // legend shows either the two strand rows or the single undivided one.
        if ((strand == 2) == distinct) continue;
        svg.text(legendX, rowY + 10, names[strand], 11);
        for (int s = 0; s < kCoverShades; ++s) {
            svg.rect(legendX + s * 44, rowY + 16, 44, 14, strandShade(strand, s));
            svg.text(legendX + s * 44 + 22, rowY + 42, kCoverLabels[static_cast<size_t>(s)], 10, "middle");
        }
        // Each row shown moves the start of the next down, so the notes below follow directly on
        // however many rows there were.
        rowY += 60;
    }
    const std::array<const char*, 4> notes{"colour: the strand most of a", "cell's letters have, as drawn",
                                           "grey lines: sequence ends", ""};
    for (size_t k = 0; k < notes.size(); ++k)
        svg.text(legendX, rowY + 6 + 15 * static_cast<double>(k), notes[k], 11, "start", 0, "fill=\"#444444\"");
    // Uses the slot of the empty fourth note: 6 + 15 * 3 = 51 below rowY.
    if (reversedPieces > 0) {
        svg.text(legendX, rowY + 51, string(kMinus) + " after a name: drawn", 11, "start", 0, "fill=\"#444444\"");
        svg.text(legendX, rowY + 66, "reverse-complemented", 11, "start", 0, "fill=\"#444444\"");
    }
    return svg.finish();
}

}  // namespace trelvik::view
