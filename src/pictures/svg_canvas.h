// A small SVG writer: shapes and text appended to a string, numbers written
// short, text escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run/text_lines.h"

namespace trelvik::view {

struct Rgb {
    double r = 0, g = 0, b = 0;
};
// "#rrggbb" of the colour at t (0 to 1) along lo..hi.
std::string blend(Rgb lo, Rgb hi, double t);

class SvgCanvas {
public:
    SvgCanvas(double width, double height, std::string_view title);

    void rect(double x, double y, double w, double h, std::string_view fill, std::string_view extra = {});
    void line(double x1, double y1, double x2, double y2, std::string_view stroke, double width = 1);
    // anchor: "start", "middle" or "end"; rotate in degrees about (x, y).
    void text(double x, double y, std::string_view content, double size, std::string_view anchor = "start",
              double rotate = 0, std::string_view extra = {});
    // A path of closed squares and rectangles given as "M x y h w v h h -w z" runs.
    void path(std::string_view fill, std::string_view data, std::string_view extra = {});
    // Markup written as given: groups, clip paths.
    void raw(std::string_view markup) { out_ += markup; }
    // The finished document.
    std::string finish();

    static std::string number(double value);

private:
    std::string out_;
};

// Characters of UTF-8 text, each counted once however many bytes it takes.
size_t glyphCount(std::string_view text);
// The width text takes in the pictures' font, estimated generously: DejaVu
// Sans letters average well under 0.63 of the font size, bold ones 0.70.
inline double textWidth(std::string_view text, double size, bool bold = false) {
    return static_cast<double>(glyphCount(text)) * size * (bold ? 0.70 : 0.63);
}

// Text shortened to at most maxChars characters, an ellipsis marking the cut.
std::string shortLabel(std::string_view text, size_t maxChars);
// 12,000 bases as "12 kb", 3,100,000 as "3.1 Mb".
std::string baseLength(double bases);

}  // namespace trelvik::view
