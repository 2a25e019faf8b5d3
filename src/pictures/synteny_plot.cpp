#include "pictures/synteny_plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "parallel/ordered_tasks.h"
#include "pictures/plot_kit.h"
#include "pictures/svg_canvas.h"

namespace trelvik::view {

namespace {

using std::string;

constexpr double kLeft = 150, kPlotWidth = 900, kBar = 14;
// Above a bar its sequences' names, below it their ticks; the ribbons fill
// the rest of the band between two bars.
constexpr double kNames = 16, kTicks = 26, kBand = 150;
const char* const kSameColour = "#3b75af";
const char* const kInvertedColour = "#e8710a";
const char* const kUnknownColour = "#8c8c8c";

// A genome's sequences laid end to end: the order and orientation they are
// drawn in, and where each begins, in pixels.
struct Track {
    int32_t species = 0;
    struct Piece {
        int32_t toplevel = 0;
        bool reversed = false;
        double x = 0;  // pixels from the left end of the plot
        int64_t length = 0;
        // A circular sequence is drawn from `shift` letters along the way
        // it is drawn, round its origin.
        int64_t shift = 0;
        bool circular = false;
    };
    std::vector<Piece> pieces;
    std::vector<int32_t> pieceOf;  // by toplevel
    int64_t total = 0;
    int reversedPieces = 0;

    // Pixels of a position on a toplevel.
    double at(int32_t toplevel, double position, double scale) const {
        const Piece& piece = pieces[static_cast<size_t>(pieceOf[static_cast<size_t>(toplevel)])];
        double along = piece.reversed ? static_cast<double>(piece.length) - position : position;
        if (piece.circular) {
            along = std::fmod(along - static_cast<double>(piece.shift), static_cast<double>(piece.length));
            if (along < 0) along += static_cast<double>(piece.length);
        }
        return piece.x + along * scale;
    }
    // The place drawn at the left end of a sequence, where a range is cut.
    int64_t cut(int32_t toplevel) const {
        const Piece& piece = pieces[static_cast<size_t>(pieceOf[static_cast<size_t>(toplevel)])];
        const int64_t at = piece.reversed ? piece.length - piece.shift : piece.shift;
        return piece.length > 0 ? ((at % piece.length) + piece.length) % piece.length : 0;
    }
};

// Gaps between sequences: a few pixels, less when there are many.
double gapOf(size_t pieces) {
    return pieces < 2 ? 0 : std::min(6.0, kPlotWidth * 0.08 / static_cast<double>(pieces - 1));
}

// Where the blocks with the genome above put each sequence of `below`: the
// letter-weighted median of their places on the track above, and whether
// most of those letters run the opposite way there.
std::vector<std::pair<double, bool>> placesAlong(const Track& above, const ViewSpecies& below,
                                                 const std::vector<SyntenyBlock>& blocks) {
    struct Mark {
        int32_t toplevel;
        double at, letters;
        int strand;
    };
    std::vector<Mark> marks;
    for (const SyntenyBlock& block : blocks) {
        const Track::Piece& piece =
            above.pieces[static_cast<size_t>(above.pieceOf[static_cast<size_t>(block.toplevelA)])];
        const double middle = above.at(
            block.toplevelA,
            static_cast<double>(block.startA) +
                static_cast<double>(sideLength(block.startA, block.endA, piece.length)) / 2,
            1.0);
        marks.push_back({block.toplevelB, middle, static_cast<double>(block.letters),
                         block.strand * (piece.reversed ? -1 : 1)});
    }
    std::sort(marks.begin(), marks.end(),
              [](const Mark& l, const Mark& r) { return std::tie(l.toplevel, l.at) < std::tie(r.toplevel, r.at); });
    std::vector<std::pair<double, bool>> places(below.toplevels.size(), {-1.0, false});
    for (size_t m = 0; m < marks.size();) {
        size_t last = m;
        double letters = 0, opposite = 0;
        for (; last < marks.size() && marks[last].toplevel == marks[m].toplevel; ++last) {
            letters += marks[last].letters;
            if (marks[last].strand < 0) opposite += marks[last].letters;
        }
        double below = 0;
        double median = marks[m].at;
        for (size_t k = m; k < last && below < letters / 2; ++k) {
            median = marks[k].at;
            below += marks[k].letters;
        }
        places[static_cast<size_t>(marks[m].toplevel)] = {median, opposite > letters / 2};
        m = last;
    }
    return places;
}

Track layTrack(const ViewSpecies& species, int32_t index, const std::vector<std::pair<double, bool>>* places) {
    Track track;
    track.species = index;
    track.pieceOf.assign(species.toplevels.size(), -1);
    std::vector<int32_t> order(species.toplevels.size());
    for (size_t t = 0; t < order.size(); ++t) order[t] = static_cast<int32_t>(t);
    if (places != nullptr) {
        // Sequences without blocks above close the track, in file order.
        std::stable_sort(order.begin(), order.end(), [&](int32_t l, int32_t r) {
            const double a = (*places)[static_cast<size_t>(l)].first, b = (*places)[static_cast<size_t>(r)].first;
            if ((a < 0) != (b < 0)) return b < 0;
            return a < b;
        });
    }
    for (int32_t t : order) {
        // Only an assembly's contigs are turned, as in the dot plot.
        const bool reversed =
            places != nullptr && turnsSequences(species) && (*places)[static_cast<size_t>(t)].second;
        track.reversedPieces += reversed;
        track.pieceOf[static_cast<size_t>(t)] = static_cast<int32_t>(track.pieces.size());
        track.pieces.push_back({t, reversed, 0, species.toplevels[static_cast<size_t>(t)].length, 0,
                                species.toplevels[static_cast<size_t>(t)].circular});
        track.total += species.toplevels[static_cast<size_t>(t)].length;
    }
    return track;
}

// Each circular sequence of the lower track drawn from the place that
// lines the largest of its blocks up with the track above, so that a block
// round its origin, or a genome that begins elsewhere, runs straight.
void lineUpOrigins(const Track& above, Track& below, const std::vector<SyntenyBlock>& blocks) {
    std::vector<const SyntenyBlock*> largest(below.pieceOf.size(), nullptr);
    for (const SyntenyBlock& block : blocks) {
        const SyntenyBlock*& kept = largest[static_cast<size_t>(block.toplevelB)];
        if (kept == nullptr || block.letters > kept->letters) kept = &block;
    }
    for (Track::Piece& piece : below.pieces) {
        const SyntenyBlock* block = largest[static_cast<size_t>(piece.toplevel)];
        if (!piece.circular || block == nullptr || piece.length <= 0) continue;
        const Track::Piece& upper = above.pieces[static_cast<size_t>(above.pieceOf[static_cast<size_t>(block->toplevelA)])];
        const double offset = above.at(block->toplevelA, static_cast<double>(block->startA), 1.0) - upper.x;
        const int64_t partner = block->strand >= 0 ? block->startB : block->endB;
        const int64_t drawn = piece.reversed ? piece.length - partner : partner;
        piece.shift = ((drawn - static_cast<int64_t>(std::llround(offset))) % piece.length + piece.length) % piece.length;
    }
}

}  // namespace

string syntenyPlotSvg(const ViewGraph& graph, const SyntenyPlotOptions& options, unsigned threads) {
    const size_t count = options.species.size();
    std::vector<std::vector<SyntenyBlock>> blocks(count > 0 ? count - 1 : 0);
    std::vector<std::vector<char>> repeat(blocks.size());
    runTasks(blocks.size(), taskThreads(blocks.size(), threads), [&](size_t k) {
        blocks[k] = findBlocks(graph, options.species[k], options.species[k + 1], options.blocks);
        joinAcrossOrigins(graph, blocks[k], options.blocks);
        const MultiplyAligned repeats(graph, options.species[k], options.species[k + 1]);
        for (const SyntenyBlock& block : blocks[k]) repeat[k].push_back(repeats.repeat(block) ? 1 : 0);
    });

    // Tracks laid out from the top, each along the one above; then one scale
    // for all, the longest genome and its gaps filling the width.
    std::vector<Track> tracks;
    for (size_t k = 0; k < count; ++k) {
        const ViewSpecies& species = graph.species[static_cast<size_t>(options.species[k])];
        std::vector<std::pair<double, bool>> places;
        if (k > 0 && !options.fileOrder) places = placesAlong(tracks.back(), species, blocks[k - 1]);
        tracks.push_back(layTrack(species, options.species[k], k > 0 && !options.fileOrder ? &places : nullptr));
        if (k > 0 && !options.fileOrder) lineUpOrigins(tracks[k - 1], tracks.back(), blocks[k - 1]);
        // Provisional: places along this track are only compared with each other.
        double x = 0;
        for (Track::Piece& piece : tracks.back().pieces) {
            piece.x = x;
            x += static_cast<double>(piece.length) + 1;
        }
    }
    double scale = kPlotWidth;
    for (const Track& track : tracks) {
        const double room = kPlotWidth - gapOf(track.pieces.size()) * static_cast<double>(track.pieces.size() - 1);
        if (track.total > 0) scale = std::min(scale, room / static_cast<double>(track.total));
    }
    for (Track& track : tracks) {
        double x = 0;
        for (Track::Piece& piece : track.pieces) {
            piece.x = x;
            x += static_cast<double>(piece.length) * scale + gapOf(track.pieces.size());
        }
    }

    int64_t shown = 0, inverted = 0, unknown = 0, repeats = 0;
    for (size_t k = 0; k < blocks.size(); ++k) {
        shown += static_cast<int64_t>(blocks[k].size());
        for (size_t b = 0; b < blocks[k].size(); ++b) {
            inverted += blocks[k][b].strand < 0;
            unknown += blocks[k][b].strand == 0;
            repeats += repeat[k][b];
        }
    }
    const double top = options.leftOut > 0 ? 112 : 96;
    const double trackHeight = kNames + kBar + kTicks;
    // Bands narrow beyond six genomes, so that twelve still fit a screen or two.
    const double band = count > 6 ? std::max(60.0, kBand * 6 / static_cast<double>(count)) : kBand;
    const double height = top + static_cast<double>(count) * trackHeight +
                          static_cast<double>(count > 0 ? count - 1 : 0) * band + 70;
    const double width = kLeft + kPlotWidth + 40;
    // A few genomes by name, more by their count and the two ends.
    string names;
    auto idOf = [&](size_t k) -> const string& {
        return graph.species[static_cast<size_t>(options.species[k])].organismId;
    };
    if (count <= 4) {
        for (size_t k = 0; k < count; ++k) names += (k == 0 ? "" : ", ") + idOf(k);
    } else {
        names = std::to_string(count) + " genomes (" + shortLabel(idOf(0), 16) + " to " +
                shortLabel(idOf(count - 1), 16) + ")";
    }
    const string title = "Synteny of " + names + ": " + groupedNumber(shown) + (shown == 1 ? " block" : " blocks");
    SvgCanvas svg(width, height, title);
    svg.text(20, 30, title, 18, "start", 0, "font-weight=\"bold\"");
    svg.text(20, 52,
             "ribbons: blocks of neighbouring genomes with at least " + groupedNumber(options.blocks.minLength) +
                 " aligned letters, gaps of up to " + groupedNumber(options.blocks.maxGap) + " letters bridged",
             12, "start", 0, "fill=\"#444444\"");
    string order = options.fileOrder ? "sequences in file order"
                                     : "each genome's sequences ordered along the genome above (an assembly's also "
                                       "oriented)";
    bool anyReversed = false;
    for (const Track& track : tracks) anyReversed = anyReversed || track.reversedPieces > 0;
    if (anyReversed) order += string(" (") + kMinus + ": drawn reverse-complemented)";
    bool anyShifted = false;
    for (const Track& track : tracks)
        for (const Track::Piece& piece : track.pieces) anyShifted = anyShifted || piece.shift != 0;
    if (anyShifted) order += "; circular ones drawn from where they line up, 0 at the origin";
    svg.text(20, 68, order + "; one scale for all", 12, "start", 0, "fill=\"#444444\"");
    if (options.leftOut > 0) {
        svg.text(20, 84,
                 std::to_string(count) + " of the run's " + std::to_string(count + options.leftOut) +
                     " genomes, the first in the configuration; --species A,B,... picks and orders others",
                 12, "start", 0, "fill=\"#444444\"");
    }

    auto barTop = [&](size_t k) { return top + static_cast<double>(k) * (trackHeight + band) + kNames; };
    // Ribbons first, so that bars and labels stay on top; inverted blocks
    // after the others, so that they show where both overlap.
    for (size_t k = 0; k + 1 < count; ++k) {
        const Track& upper = tracks[k];
        const Track& lower = tracks[k + 1];
        const double y0 = barTop(k) + kBar + kTicks - 4, y1 = barTop(k + 1) - kNames - 1;
        const double middle = (y0 + y1) / 2;
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t n = 0; n < blocks[k].size(); ++n) {
                const SyntenyBlock& block = blocks[k][n];
                const Track::Piece& a = upper.pieces[static_cast<size_t>(upper.pieceOf[static_cast<size_t>(block.toplevelA)])];
                const Track::Piece& b = lower.pieces[static_cast<size_t>(lower.pieceOf[static_cast<size_t>(block.toplevelB)])];
                const int drawn = block.strand * (a.reversed ? -1 : 1) * (b.reversed ? -1 : 1);
                if ((drawn < 0) != (pass == 1)) continue;
                const bool thin = repeat[k][n] && options.repeats == RepeatRibbons::thin;
                if (repeat[k][n] && options.repeats == RepeatRibbons::hide) continue;
                const char* colour = drawn < 0 ? kInvertedColour : drawn > 0 ? kSameColour : kUnknownColour;
                // Along the block from A's start: A's places rise, B's rise or
                // fall by the strand. Parted where either is cut to be drawn
                // (a circular origin), each part a ribbon of its own.
                const double lengthA = static_cast<double>(sideLength(block.startA, block.endA, a.length));
                const double lengthB = static_cast<double>(sideLength(block.startB, block.endB, b.length));
                const bool falling = block.strand < 0;
                std::vector<double> cuts{0.0, 1.0};
                auto addCut = [&cuts](double along, double length) {
                    if (length > 0 && along > 0 && along < length) cuts.push_back(along / length);
                };
                auto forward = [](int64_t from, int64_t to, int64_t length) {
                    return static_cast<double>(length > 0 ? ((to - from) % length + length) % length : 0);
                };
                addCut(forward(block.startA, upper.cut(block.toplevelA), a.length), lengthA);
                addCut(falling ? forward(lower.cut(block.toplevelB), block.endB, b.length)
                               : forward(block.startB, lower.cut(block.toplevelB), b.length),
                       lengthB);
                std::sort(cuts.begin(), cuts.end());
                for (size_t c = 0; c + 1 < cuts.size(); ++c) {
                    const double from = cuts[c], to = cuts[c + 1], mid = (from + to) / 2;
                    const double halfA = (to - from) * lengthA / 2 * scale, halfB = (to - from) * lengthB / 2 * scale;
                    const double midA =
                        kLeft + upper.at(block.toplevelA, static_cast<double>(block.startA) + mid * lengthA, scale);
                    const double midB =
                        kLeft + lower.at(block.toplevelB,
                                         falling ? static_cast<double>(block.endB) - mid * lengthB
                                                 : static_cast<double>(block.startB) + mid * lengthB,
                                         scale);
                    string data;
                    auto point = [&data](const char* command, double x, double y) {
                        data.append(command).append(SvgCanvas::number(x)).append(" ").append(SvgCanvas::number(y));
                    };
                    if (thin) {
                        point("M", midA, y0);
                        point("C", midA, middle);
                        point(" ", midB, middle);
                        point(" ", midB, y1);
                        svg.path("none", data,
                                 string("stroke=\"") + colour + "\" stroke-width=\"0.7\" stroke-opacity=\"0.8\"");
                        continue;
                    }
                    // At least a hairline wide; an inverted block crosses over.
                    double a0 = midA - std::max(halfA, 0.3), a1 = midA + std::max(halfA, 0.3);
                    double b0 = midB - std::max(halfB, 0.3), b1 = midB + std::max(halfB, 0.3);
                    if (drawn < 0) std::swap(b0, b1);
                    point("M", a0, y0);
                    point("C", a0, middle);
                    point(" ", b0, middle);
                    point(" ", b0, y1);
                    point("L", b1, y1);
                    point("C", b1, middle);
                    point(" ", a1, middle);
                    point(" ", a1, y0);
                    data += 'Z';
                    // A thin edge of the ribbon's own colour parts neighbouring ribbons.
                    svg.path(colour, data,
                             string(drawn < 0 ? "fill-opacity=\"0.7\"" : "fill-opacity=\"0.4\"") + " stroke=\"" +
                                 colour + "\" stroke-width=\"0.6\" stroke-opacity=\"0.9\"");
                }
            }
        }
    }

    for (size_t k = 0; k < count; ++k) {
        const Track& track = tracks[k];
        const ViewSpecies& species = graph.species[static_cast<size_t>(track.species)];
        const double y = barTop(k);
        svg.text(kLeft - 12, y + 11, shortLabel(species.organismId, 15), 13, "end", 0, "font-weight=\"bold\"");
        svg.text(kLeft - 12, y + 26, baseLength(static_cast<double>(track.total)), 11, "end", 0,
                 "fill=\"#444444\"");
        int64_t largest = 1;
        for (const Track::Piece& piece : track.pieces) largest = std::max(largest, piece.length);
        const int64_t step = niceAtLeast(90 / scale);
        double lastName = -1e9;
        size_t named = 0;
        for (size_t p = 0; p < track.pieces.size(); ++p) {
            const Track::Piece& piece = track.pieces[p];
            const double x = kLeft + piece.x, w = std::max(static_cast<double>(piece.length) * scale, 0.5);
            svg.rect(x, y, w, kBar, p % 2 == 0 ? "#5f5f5f" : "#8a8a8a");
            // The accession alone when the words after it do not fit.
            const ViewToplevel& sequence = species.toplevels[static_cast<size_t>(piece.toplevel)];
            const string minus = piece.reversed ? string(" ") + kMinus : string();
            string name = sequenceLabel(sequence, true) + minus;
            if (textWidth(name, 10) > w + 8) name = sequenceLabel(sequence, false) + minus;
            // Moved right past the name before when it still fits above its bar.
            const double nameWidth = textWidth(name, 10), nameAt = std::max(x, lastName + 6);
            if (nameAt + nameWidth <= x + w + 8) {
                svg.text(nameAt, y - 4, name, 10);
                lastName = nameAt + nameWidth;
                ++named;
            }
            // Ticks in the sequence's own coordinates, where it is long enough for two.
            if (w < 120) continue;
            for (int64_t at = 0; at < piece.length || (at == piece.length && !piece.circular); at += step) {
                const double tx = kLeft + track.at(piece.toplevel, at, scale);
                if (static_cast<double>(piece.length - at) * scale < 30 && at > 0) break;
                svg.line(tx, y + kBar, tx, y + kBar + 4, "#666666", 0.8);
                svg.text(tx, y + kBar + 14, TickFormat(step, largest)(at), 9, "middle", 0, "fill=\"#444444\"");
            }
        }
        // Beside the bar, not above it, where it would lie over names.
        if (named < track.pieces.size() && track.pieces.size() > 1) {
            svg.text(kLeft - 12, y + 39, groupedNumber(static_cast<int64_t>(track.pieces.size())) + " sequences", 10,
                     "end", 0, "fill=\"#666666\"");
            svg.text(kLeft - 12, y + 51, "names where they fit", 10, "end", 0, "fill=\"#666666\"");
        }
    }

    const double legendY = height - 36;
    svg.rect(kLeft, legendY, 22, 12, kSameColour, "fill-opacity=\"0.45\"");
    svg.text(kLeft + 28, legendY + 10, "same strand", 11);
    svg.rect(kLeft + 130, legendY, 22, 12, kInvertedColour, "fill-opacity=\"0.75\"");
    svg.text(kLeft + 158, legendY + 10, "inverted (opposite strands)", 11);
    string counts = groupedNumber(inverted) + " inverted";
    if (repeats > 0)
        counts += ", " + groupedNumber(repeats) + (repeats == 1 ? " repeat copy" : " repeat copies") +
                  (options.repeats == RepeatRibbons::hide   ? " left out"
                   : options.repeats == RepeatRibbons::thin ? (repeats == 1 ? " drawn as a line" : " drawn as lines")
                                                            : "");
    if (unknown > 0) {
        svg.rect(kLeft + 340, legendY, 22, 12, kUnknownColour, "fill-opacity=\"0.45\"");
        svg.text(kLeft + 368, legendY + 10, "a single edge, strand unknown", 11);
        counts += ", " + groupedNumber(unknown) + " of unknown strand";
    }
    svg.text(kLeft + kPlotWidth, legendY + 10, counts, 11, "end", 0, "fill=\"#444444\"");
    return svg.finish();
}

}  // namespace trelvik::view
