// Pieces the SVG pictures share: cell paths, nice steps, tick labels in bp,
// kb or Mb, titles and shares as people read them.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/svg_canvas.h"
#include "run/view_records.h"

namespace trelvik::view {

void appendInt(std::string& out, int64_t value);

// Rectangles of one fill gathered into one path, neighbouring cells of a row merged.
class CellPaths {
public:
    explicit CellPaths(size_t classes) : data_(classes) {}
    void add(size_t cls, double x, double y, double w, double h) {
        std::string& d = data_[cls];
        d.append("M").append(SvgCanvas::number(x)).append(" ").append(SvgCanvas::number(y));
        d.append("h").append(SvgCanvas::number(w)).append("v").append(SvgCanvas::number(h));
        d.append("h-").append(SvgCanvas::number(w)).append("z");
    }
    // A run of whole cells, in cell units.
    void addCells(size_t cls, int64_t column, int64_t row, int64_t run) {
        std::string& d = data_[cls];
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
    const std::string& operator[](size_t cls) const { return data_[cls]; }
    size_t bytes() const {
        size_t total = 0;
        for (const std::string& d : data_) total += d.size();
        return total;
    }

private:
    std::vector<std::string> data_;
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

// Yellow to green to blue, light to dark; t from 0 to 1.
std::string heatColour(double t);

// A round step (1, 2 or 5 times a power of ten) giving about `ticks` steps.
double niceStep(double range, int ticks);

// The smallest of 1, 2, 5, 10, 20, ... that is at least `value`.
int64_t niceAtLeast(double value);

// "hsa (Homo sapiens)", or the organism ID alone.
std::string speciesTitle(const ViewSpecies& species);

// A share of 0 to 1 as "12.5 %", a sliver as "<0.1 %".
std::string percent(double share);

// Tick labels in bp, kb or Mb, with as many decimals as the step needs.
struct TickFormat {
    double unit = 1;
    const char* name = "bp";
    int decimals = 0;

    TickFormat(int64_t step, int64_t largest) {
        if (largest >= 1000000) {
            unit = 1e6;
            name = "Mb";
        } else if (largest >= 1000) {
            unit = 1e3;
            name = "kb";
        }
        double scaled = static_cast<double>(step) / unit;
        while (decimals < 6 && std::fabs(scaled - std::round(scaled)) > 1e-9) {
            scaled *= 10;
            ++decimals;
        }
    }
    std::string operator()(int64_t position) const {
        if (position == 0) return "0";
        char text[32];
        auto [end, ec] = std::to_chars(text, text + sizeof text, static_cast<double>(position) / unit,
                                       std::chars_format::fixed, decimals);
        return std::string(text, end) + " " + name;
    }
};

// A sequence in a picture: its accession (CP001235.1 of a gi|...|gb|...|
// name) and, with `detail`, what tells it from its genome's other sequences
// ("CP001235.1 chromosome I"); at most 28 characters.
std::string sequenceLabel(const ViewToplevel& toplevel, bool detail);

// Whether a genome's sequences may be drawn reverse-complemented to lie
// along another genome: only an assembly in pieces (more than
// kCompleteGenomeSequences sequences), whose contigs' strands are arbitrary.
// The chromosomes and plasmids of a complete genome keep the strand their
// file gives them, so that an inversion is drawn inverted whatever its size.
inline constexpr size_t kCompleteGenomeSequences = 8;
inline bool turnsSequences(const ViewSpecies& species) {
    return species.toplevels.size() > kCompleteGenomeSequences;
}

// The minus sign after a sequence drawn reverse-complemented.
inline constexpr const char* kMinus = "\u2212";

}  // namespace trelvik::view
