/*
 * Supplies the number, colour and label helpers the pictures draw with, each a pure function of
 * its arguments except for the one that appends to a caller's string.
 */
#include "pictures/plot_kit.h"

#include <algorithm>

#include "run/sequence_labels.h"

namespace trelvik::view {

using std::string;

// The longest int64_t takes 20 characters, so the buffer cannot run out.
void appendInt(string& out, int64_t value) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The ramp bends at 0.5: t = 0.25 lies halfway between low and middle.
string heatColour(double t) {
    const Rgb low{255, 255, 204}, middle{65, 182, 196}, high{37, 52, 148};
    return t < 0.5 ? blend(low, middle, t * 2) : blend(middle, high, (t - 0.5) * 2);
}

// A range of 430 in 5 ticks gives raw 86, magnitude 10 and the step 100. Steps never fall below 1.
double niceStep(double range, int ticks) {
    const double raw = std::max(range / ticks, 1.0);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= raw) return factor * magnitude;
    }
    return 10 * magnitude;
}

int64_t niceAtLeast(double value) {
    int64_t step = 1;
    while (true) {
        for (int64_t factor : {1, 2, 5}) {
            if (static_cast<double>(step * factor) >= value) return step * factor;
        }
        // Leaves before another multiplication could overflow int64_t.
        if (step > INT64_MAX / 100) return step * 10;
        step *= 10;
    }
}

string speciesTitle(const ViewSpecies& species) {
    return species.name.empty() || species.name == species.organismId ? species.organismId
                                                                      : species.organismId + " (" + species.name + ")";
}

string sequenceLabel(const ViewToplevel& toplevel, bool detail) {
    string label(accessionOf(toplevel.shownName()));
    if (detail && !toplevel.detail.empty() && toplevel.detail != label) label += " " + toplevel.detail;
    return shortLabel(label, 28);
}

// The cap at 1 keeps the text within the buffer; 0.9996 rounds to "100.0 %", 0.0004 to a sliver.
string percent(double share) {
    if (share <= 0) return "0 %";
    char text[16];
    // Halves round up, as a reader rounds them (6.25 % reads 6.3 %).
    const double value = std::round(std::min(share, 1.0) * 1000) / 10;
    // A sliver of a genome reads as such, not as 0.0 %.
    if (value < 0.1) return "<0.1 %";
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return string(text, end) + " %";
}

}  // namespace trelvik::view
