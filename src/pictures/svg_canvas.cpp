/*
 * Writes an SVG document as text into one growing buffer. The constructor opens the document, each
 * drawing call appends an element, and finishing closes it and hands the buffer over. Elements are
 * painted in call order, so later calls cover earlier ones. The free functions prepare colours and
 * labels for the callers.
 */
#include "pictures/svg_canvas.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace trelvik::view {

namespace {

// The cast matters: where char is signed, bytes of UTF-8 sequences would be negative and turn into
// '?'. Tabs and newlines are replaced as well.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters are not allowed in XML text.
                out.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
        }
    }
}

}  // namespace

// t is clamped to 0 to 1. Channels must lie in 0 to 255 to fit the two hex digits each that the
// buffer has room for.
std::string blend(Rgb lo, Rgb hi, double t) {
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    auto channel = [t](double a, double b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(lo.r, hi.r), channel(lo.g, hi.g), channel(lo.b, hi.b));
    return text;
}

// Keeps one decimal and drops it for whole values: 12.25 becomes "12.3", 12.04 becomes "12". The
// test for zero turns -0.04 into "0" rather than "-0".
std::string SvgCanvas::number(double value) {
    const double rounded = std::round(value * 10) / 10;
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, rounded == 0 ? 0.0 : rounded, std::chars_format::fixed,
                                   std::fmod(rounded, 1.0) == 0 ? 0 : 1);
    return std::string(text, end);
}

SvgCanvas::SvgCanvas(double width, double height, std::string_view title) {
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    out_ += number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " +
            number(height) + "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n<title>";
    appendEscaped(out_, title);
    out_ += "</title>\n";
    // The white background has to be the first element, or it would hide the drawing.
    rect(0, 0, width, height, "#ffffff");
}

// fill and extra are written as they are, so extra must be well-formed attribute text.
void SvgCanvas::rect(double x, double y, double w, double h, std::string_view fill, std::string_view extra) {
    out_ += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(w) + "\" height=\"" + number(h) +
            "\" fill=\"";
    out_ += fill;
    out_ += '"';
    if (!extra.empty()) out_.append(" ").append(extra);
    out_ += "/>\n";
}

void SvgCanvas::line(double x1, double y1, double x2, double y2, std::string_view stroke, double width) {
    out_ += "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" + number(y2) +
            "\" stroke=\"";
    out_ += stroke;
    out_ += "\" stroke-width=\"" + number(width) + "\"/>\n";
}

void SvgCanvas::text(double x, double y, std::string_view content, double size, std::string_view anchor, double rotate,
                     std::string_view extra) {
    out_ += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + number(size) + "\"";
    if (anchor != "start") out_.append(" text-anchor=\"").append(anchor).append("\"");
    // Rotation is about the text's own anchor point, so x and y keep their meaning at any angle.
    if (rotate != 0) out_ += " transform=\"rotate(" + number(rotate) + " " + number(x) + " " + number(y) + ")\"";
    if (!extra.empty()) out_.append(" ").append(extra);
    out_ += '>';
    appendEscaped(out_, content);
    out_ += "</text>\n";
}

void SvgCanvas::path(std::string_view fill, std::string_view data, std::string_view extra) {
    // Lets callers pass the path of an unused class without testing it.
    if (data.empty()) return;
    out_ += "<path fill=\"";
    out_ += fill;
    out_ += '"';
    if (!extra.empty()) out_.append(" ").append(extra);
    out_ += " d=\"";
    out_ += data;
    out_ += "\"/>\n";
}

// Moves the buffer out, so it must be the last call on a canvas.
std::string SvgCanvas::finish() {
    out_ += "</svg>\n";
    return std::move(out_);
}

// Counts the bytes that do not continue a UTF-8 sequence: "a–b" has five bytes and gives 3.
size_t glyphCount(std::string_view text) {
    size_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return count;
}

// The limit is in bytes and must be at least 1. Twelve letters with a limit of 10 become nine
// letters and the ellipsis.
std::string shortLabel(std::string_view text, size_t maxChars) {
    if (text.size() <= maxChars) return std::string(text);
    return std::string(text.substr(0, maxChars - 1)) + "\u2026";
}

// Three significant digits, trailing zeros dropped: 4641652 gives "4.64 Mb", 1500 gives "1.5 kb".
std::string baseLength(double bases) {
    char text[32];
    if (bases >= 1e9)
        std::snprintf(text, sizeof text, "%.3g Gb", bases / 1e9);
    else if (bases >= 1e6)
        std::snprintf(text, sizeof text, "%.3g Mb", bases / 1e6);
    else if (bases >= 1e3)
        std::snprintf(text, sizeof text, "%.3g kb", bases / 1e3);
    else
        std::snprintf(text, sizeof text, "%.0f b", bases);
    return text;
}

}  // namespace trelvik::view
