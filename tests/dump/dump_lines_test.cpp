/*
 * Checks the line parsers, the byte masks and the decimal writer of the dump code against slower
 * references. Two reference parsers read a line field by field; the tests give the same bytes to
 * them and to parseNodeLine and parseEdgeLine, then compare the returned flag and the raw bytes of
 * the results. Lines are built from random or patterned fields and padded with junk, so that a
 * parser taking text past the end of its view can be caught. The generators have fixed seeds, so a
 * failing line comes up again on the next run.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "io/decimal_text.h"
#include "dump/dump_lines.h"
#include "dump/plain_fields.h"
#include "io/stream_numbers.h"

namespace trelvik {
namespace {

// The general stream rules for node and edge lines, field by field: what
// the parsers must give for every line, in the written form or not.
bool generalNodeLine(std::string_view line, NodeLine& out) {
    const char* p = line.data();
    const char* end = p + line.size();
    int32_t unionLength = 0;
    int32_t elementLength = 0;
    // The reads run in line order and stop at the first failure, so out keeps the fields stored
    // before it. The tests compare those leftovers too.
    if (!(readStreamInteger(p, end, out.position) && readStreamInteger(p, end, out.species) &&
          readStreamInteger(p, end, out.toplevel) && readStreamInteger(p, end, out.anchor) &&
          readStreamInteger(p, end, out.left) && readStreamInteger(p, end, unionLength) &&
          readStreamInteger(p, end, out.begin) && readStreamInteger(p, end, elementLength) &&
          readStreamInteger(p, end, out.edgeCount) && out.edgeCount >= 0))
        return false;
    // Lengths count both ends: left 1180 with length 60 gives right 1239. The sum is made in 64
    // bits because left 2147483647 with length 2 gives 2147483648, which must be refused and not
    // overflow.
    const int64_t right = int64_t{out.left} + unionLength - 1;
    if (right < INT32_MIN || right > INT32_MAX) return false;
    out.right = static_cast<int32_t>(right);
    const int64_t last = int64_t{out.begin} + elementLength - 1;
    if (last < INT32_MIN || last > INT32_MAX) return false;
    out.end = static_cast<int32_t>(last);
    return true;
}

bool generalEdgeLine(std::string_view line, int32_t nodeAnchor, Edge& edge, int32_t& position) {
    const char* p = line.data();
    const char* end = p + line.size();
    int32_t targetStart = 0;
    int32_t ownStart = 0;
    edge = Edge{};
    // Eight fields are read, ending with position. The ninth field of a written line, the strand,
    // is not looked at.
    if (!(readStreamInteger(p, end, edge.toSpecies) && readStreamInteger(p, end, edge.toToplevel) &&
          readStreamInteger(p, end, edge.toAnchor) && readStreamInteger(p, end, targetStart) &&
          readStreamInteger(p, end, edge.toLength) && readStreamInteger(p, end, ownStart) &&
          readStreamInteger(p, end, edge.fromLength) && readStreamInteger(p, end, position)))
        return false;
    // A line holds absolute starts, an Edge holds distances from the anchor's absolute value:
    // anchor -880 with start 890 gives 10. Widening before llabs matters for INT32_MIN, whose
    // absolute value has no int32_t form.
    const int64_t toOffset = targetStart - std::llabs(int64_t{edge.toAnchor});
    const int64_t fromOffset = ownStart - std::llabs(int64_t{nodeAnchor});
    if (toOffset < INT16_MIN || toOffset > INT16_MAX || fromOffset < INT16_MIN || fromOffset > INT16_MAX) return false;
    edge.toOffset = static_cast<int16_t>(toOffset);
    edge.fromOffset = static_cast<int16_t>(fromOffset);
    return true;
}

// A random field, mostly as the writer writes numbers, sometimes not.
std::string randomField(std::mt19937& random) {
    static const char* const odd[] = {"",   "+5",  "-",          "--3",        "3x",         " 7",      "0",
                                      "-0", "007", "2147483647", "2147483648", "-2147483648", "99999999",
                                      "123456789", "1234567890", "-999999999", "32767",      "32768",   "-32768",
                                      "-32769", "1e3", "\t",       "5 ",         "65535",     "1-2",      "5-"};
    if (random() % 6 == 0) return odd[random() % std::size(odd)];
    // Nine digits at most, so these values fit int32_t, though leading zeros can occur. Numbers
    // past that range come from the odd list, which has 2147483648.
    const int digits = 1 + static_cast<int>(random() % 9);
    std::string field = random() % 3 == 0 ? "-" : "";
    for (int i = 0; i < digits; ++i) field += static_cast<char>('0' + random() % 10);
    return field;
}

// The line followed by junk that looks like more fields, which the parsers
// may look at but must not take.
std::string withLookAhead(const std::string& line, std::mt19937& random) {
    // The newline and the junk together make kParseLookAhead + 8 bytes. Callers must build their
    // view with the length of the bare line, or the junk becomes part of it.
    std::string padded = line + "\n";
    while (padded.size() < line.size() + kParseLookAhead + 8) padded += "\t-0123456789"[random() % 12];
    return padded;
}

TEST(DumpLines, NodeAndEdgeLinesFollowTheGeneralRules) {
    std::mt19937 random(11);
    int plainNodes = 0;
    int plainEdges = 0;
    for (int i = 0; i < 200000; ++i) {
        // Half the lines hold the fields of a written edge line, whose
        // offsets fit 16 bits, some of them then changed.
        const int32_t nodeAnchor = static_cast<int32_t>(random() % 2000000000) - 1000000000;
        const int32_t toAnchor = static_cast<int32_t>(random() % 2000000000) - 1000000000;
        std::vector<std::string> fields;
        if (i % 2 == 0) {
            // Moves the start by -30000 to 29999 from the anchor, which stays inside the 16-bit
            // offset range of -32768 to 32767.
            auto near = [&](int32_t anchor) { return std::to_string(std::llabs(anchor) + random() % 60000 - 30000); };
            // These nine fields also go through the node parser, where the last one is the edge
            // count: a final 1 can pass, a final -1 is refused as negative.
            fields = {std::to_string(random() % 5), std::to_string(random() % 9000), std::to_string(toAnchor),
                      near(toAnchor), std::to_string(random() % 40000), near(nodeAnchor), std::to_string(random() % 40000),
                      std::to_string(random() % 200), random() % 2 ? "-1" : "1"};
            for (std::string& field : fields)
                if (random() % 30 == 0) field = randomField(random);
        } else {
            // Seven to eleven fields, so some lines are too short for an edge (eight) or a node
            // (nine) and others have fields left over.
            fields.resize(7 + random() % 5);
            for (std::string& field : fields) field = randomField(random);
        }
        std::string line = random() % 3 != 0 ? "\t" : "";
        for (size_t f = 0; f < fields.size(); ++f) {
            if (f > 0) line += random() % 50 == 0 ? "  " : "\t";
            line += fields[f];
        }
        // The cut may fall anywhere, even inside a number or at 0, which leaves an empty line.
        if (random() % 40 == 0) line = line.substr(0, random() % (line.size() + 1));
        const std::string padded = withLookAhead(line, random);
        const std::string_view view(padded.data(), line.size());
        SCOPED_TRACE(line);

        NodeLine want, got;
        const bool nodeWanted = generalNodeLine(view, want);
        ASSERT_EQ(parseNodeLine(view, got), nodeWanted);
        // Compared after failures as well, so the parser must leave the same partly filled result
        // as the reference, not just the same verdict.
        ASSERT_EQ(std::memcmp(&got, &want, sizeof want), 0);
        plainNodes += nodeWanted;

        Edge wantEdge, gotEdge;
        // Both start at 7, so a parser that touches position on a line failing before that field
        // is noticed.
        int32_t wantPosition = 7, gotPosition = 7;
        const bool edgeWanted = generalEdgeLine(view, nodeAnchor, wantEdge, wantPosition);
        ASSERT_EQ(parseEdgeLine(view, nodeAnchor, gotEdge, gotPosition), edgeWanted);
        ASSERT_EQ(std::memcmp(&gotEdge, &wantEdge, sizeof wantEdge), 0);
        ASSERT_EQ(gotPosition, wantPosition);
        plainEdges += edgeWanted;
    }
    // Both kinds of line were read successfully often enough to matter.
    EXPECT_GT(plainNodes, 1000);
    EXPECT_GT(plainEdges, 1000);
}

// Lines around the longest one read in the fast way, ending in every way.
TEST(DumpLines, LinesAroundSixtyFourBytesFollowTheGeneralRules) {
    std::mt19937 random(17);
    const char* const endings[] = {"", "\t", "-", "\t-", "\t5", "x"};
    for (size_t length = 50; length <= 75; ++length) {
        for (const char* ending : endings) {
            for (int shape = 0; shape < 4; ++shape) {
                // Eight or nine fields of digits sharing out the length.
                const bool edge = shape % 2 == 1;
                const size_t fields = shape < 2 ? 9 : 8;
                // Digits left after separators, leading tab and ending. For length 64, nine
                // fields, a leading tab and the ending "\t5" this is 64 - 8 - 1 - 2 = 53, so eight
                // fields get six digits and the last gets five.
                const size_t digits = length - (fields - 1) - (edge ? 1 : 0) - std::strlen(ending);
                std::string line = edge ? "\t" : "";
                for (size_t f = 0; f < fields; ++f) {
                    if (f > 0) line += '\t';
                    const size_t share = digits / fields + (f < digits % fields ? 1 : 0);
                    for (size_t d = 0; d < share; ++d) line += static_cast<char>('1' + (f + d) % 9);
                }
                line += ending;
                const std::string padded = withLookAhead(line, random);
                const std::string_view view(padded.data(), line.size());
                SCOPED_TRACE(line);
                NodeLine want, got;
                ASSERT_EQ(parseNodeLine(view, got), generalNodeLine(view, want));
                ASSERT_EQ(std::memcmp(&got, &want, sizeof want), 0);
                Edge wantEdge, gotEdge;
                int32_t wantPosition = 0, gotPosition = 0;
                // With node anchor 0 the own offset is the own start itself. A four-digit sixth
                // field, 6789, fits 16 bits; a five-digit one, 67891, must be refused.
                ASSERT_EQ(parseEdgeLine(view, 0, gotEdge, gotPosition), generalEdgeLine(view, 0, wantEdge, wantPosition));
                ASSERT_EQ(std::memcmp(&gotEdge, &wantEdge, sizeof wantEdge), 0);
                ASSERT_EQ(gotPosition, wantPosition);
            }
        }
    }
}

TEST(DumpLines, LineMasksAgreeWithTheByteByByteOnes) {
    std::mt19937 random(3);
    char bytes[64];
    for (int i = 0; i < 20000; ++i) {
        // Even rounds draw from the characters of a line plus near misses: '/' and ':' sit
        // directly below '0' and above '9' in ASCII, where a wrong digit range would show. Odd
        // rounds use arbitrary bytes.
        for (char& c : bytes) c = static_cast<char>(i % 2 == 0 ? "\t-0123456789x\n/:"[random() % 16] : random());
        const PlainLineMasks fast = plainLineMasks(bytes);
        const PlainLineMasks slow = plainLineMasksScalar(bytes);
        ASSERT_EQ(fast.tabs, slow.tabs);
        ASSERT_EQ(fast.minus, slow.minus);
        ASSERT_EQ(fast.digits, slow.digits);
    }
}

TEST(DecimalText, WritesWhatToCharsWrites) {
    std::mt19937_64 random(9);
    auto expectSame = [](int64_t value) {
        char want[32];
        char got[32];
        // The length comes from the returned end pointer, as to_chars writes no terminating zero.
        const std::string_view expected(want, static_cast<size_t>(std::to_chars(want, want + 32, value).ptr - want));
        ASSERT_EQ(std::string_view(got, static_cast<size_t>(putDecimal(got, value) - got)), expected);
    };
    for (int64_t value = -100000; value <= 100000; ++value) expectSame(value);
    // The steps cross the points where the digit count changes, such as 99 to 100. The bound keeps
    // power *= 10 from overflowing: the last power tested is 10^17.
    for (int64_t power = 1; power <= INT64_MAX / 10; power *= 10)
        for (int64_t step = -2; step <= 2; ++step) {
            expectSame(power + step);
            expectSame(-power + step);
        }
    expectSame(INT64_MIN);
    expectSame(INT64_MAX);
    // The random shift spreads the values over all magnitudes; a shift of 63 leaves 0 or -1.
    for (int i = 0; i < 1000000; ++i) expectSame(static_cast<int64_t>(random()) >> (random() % 64));
}

}  // namespace
}  // namespace trelvik
