/*
 * Turns dump lines into numbers and graph edges, converting the written start-and-length form into
 * the ends and offsets used in memory. Node and edge lines first go through a fast reader for the
 * plain written form; when that declines, the same line is parsed again from its start, field by
 * field with stream rules. The parsers hold no state, and their outputs may be partly filled after
 * a false return.
 */
#include "dump/dump_lines.h"

#include <cstdlib>
#include <limits>

#include "io/stream_numbers.h"

namespace trelvik {

LineRead readDumpLine(LineReader& in, std::string_view& line) {
    // A false next() stands for both a finished input and a read error, so failed() has to tell
    // them apart; otherwise a broken read would pass for a complete file.
    if (!in.next(line)) return in.failed() ? LineRead::bad : LineRead::end;
    if (!in.lastLineHadEnd() || line.size() > kMaxLineLength) return LineRead::bad;
    return LineRead::ok;
}

bool readDumpToken(const char*& p, const char* end, std::string_view& token) {
    p = skipStreamSpace(p, end);
    const char* start = p;
    while (p != end && !isStreamSpace(*p)) ++p;
    // The token is a view into the line, not a copy, so ToplevelLine::id is valid only as long as
    // the line's own bytes.
    token = std::string_view(start, static_cast<size_t>(p - start));
    return !token.empty();
}

namespace {

template <typename T>
bool fitsIn(int64_t value) {
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

// Start and length as written to the end they describe.
bool rangeEnd(int32_t start, int32_t length, int32_t& end) {
    // Ends are inclusive: start 10 with length 5 gives 14, and length 0 gives start - 1. The sum
    // is taken in 64 bits so that an overflow is detected rather than wrapped.
    int64_t last = int64_t{start} + length - 1;
    if (!fitsIn<int32_t>(last)) return false;
    end = static_cast<int32_t>(last);
    return true;
}

// Widened first because the absolute value of the lowest 32-bit integer does not fit 32 bits.
int64_t magnitude(int32_t value) { return std::llabs(int64_t{value}); }

}  // namespace

bool parseToplevelLine(std::string_view line, ToplevelLine& out) {
    const char* p = line.data();
    const char* end = p + line.size();
    return readStreamInteger(p, end, out.index) && readStreamInteger(p, end, out.number) &&
           readDumpToken(p, end, out.id) && readStreamInteger(p, end, out.length) &&
           readStreamInteger(p, end, out.nodeCount) && readStreamInteger(p, end, out.edgeCount) &&
           out.nodeCount >= 0 && out.edgeCount >= 0;
}

bool parseNodeLine(std::string_view line, NodeLine& out) {
    const char* p = line.data();
    const char* end = p + line.size();
    int32_t unionLength = 0;
    int32_t elementLength = 0;
    int32_t plain[9];
    // Fields 5 and 7 hold lengths, which is why they go to rangeEnd instead of straight into out.
    if (readPlainFields<9>(p, line.size(), plain)) {
        out.position = plain[0];
        out.species = plain[1];
        out.toplevel = plain[2];
        out.anchor = plain[3];
        out.left = plain[4];
        out.begin = plain[6];
        out.edgeCount = plain[8];
        return out.edgeCount >= 0 && rangeEnd(out.left, plain[5], out.right) && rangeEnd(out.begin, plain[7], out.end);
    }
    return readStreamInteger(p, end, out.position) && readStreamInteger(p, end, out.species) &&
           readStreamInteger(p, end, out.toplevel) && readStreamInteger(p, end, out.anchor) &&
           readStreamInteger(p, end, out.left) && readStreamInteger(p, end, unionLength) &&
           readStreamInteger(p, end, out.begin) && readStreamInteger(p, end, elementLength) &&
           readStreamInteger(p, end, out.edgeCount) && out.edgeCount >= 0 &&
           rangeEnd(out.left, unionLength, out.right) && rangeEnd(out.begin, elementLength, out.end);
}

bool parseEdgeLine(std::string_view line, int32_t nodeAnchor, Edge& edge, int32_t& position) {
    const char* p = line.data();
    const char* end = p + line.size();
    int32_t targetStart = 0;
    int32_t ownStart = 0;
    edge = Edge{};
    // The written form has an empty first field.
    int32_t plain[8];
    // The fast reader starts after the leading tab, hence the one extra byte in kParseLookAhead.
    // Both lengths are checked for 16 bits before the casts below, which would otherwise cut them
    // silently.
    if (!line.empty() && line.front() == '\t' && readPlainFields<8>(p + 1, line.size() - 1, plain) &&
        fitsIn<int16_t>(plain[4]) && fitsIn<int16_t>(plain[6])) {
        edge.toSpecies = plain[0];
        edge.toToplevel = plain[1];
        edge.toAnchor = plain[2];
        targetStart = plain[3];
        edge.toLength = static_cast<int16_t>(plain[4]);
        ownStart = plain[5];
        edge.fromLength = static_cast<int16_t>(plain[6]);
        position = plain[7];
    } else if (!(readStreamInteger(p, end, edge.toSpecies) && readStreamInteger(p, end, edge.toToplevel) &&
                 readStreamInteger(p, end, edge.toAnchor) && readStreamInteger(p, end, targetStart) &&
                 readStreamInteger(p, end, edge.toLength) && readStreamInteger(p, end, ownStart) &&
                 readStreamInteger(p, end, edge.fromLength) && readStreamInteger(p, end, position))) {
        return false;
    }
    // Starts are stored relative to the unsigned anchor position: with nodeAnchor -120 and
    // ownStart 117, fromOffset is -3. The anchor's sign plays no part in it.
    int64_t toOffset = targetStart - magnitude(edge.toAnchor);
    int64_t fromOffset = ownStart - magnitude(nodeAnchor);
    if (!fitsIn<int16_t>(toOffset) || !fitsIn<int16_t>(fromOffset)) return false;
    edge.toOffset = static_cast<int16_t>(toOffset);
    edge.fromOffset = static_cast<int16_t>(fromOffset);
    return true;
}

}  // namespace trelvik
