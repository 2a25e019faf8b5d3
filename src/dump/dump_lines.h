// Reading and parsing the lines of dump files, shared by every dump reader.
#pragma once

#include <cstdint>
#include <string_view>

#include "dump/plain_fields.h"
#include "graph/graph.h"
#include "io/line_reader.h"

namespace trelvik {

// ok: a complete line; end: nothing more to read; bad: a read error, a line
// longer than kMaxLineLength, or a last line cut off before its newline.
enum class LineRead { ok, end, bad };

LineRead readDumpLine(LineReader& in, std::string_view& line);

// The heading lines of the dump files.
inline constexpr std::string_view kSpeciesHeading = "#\tCode\tID\tOrganism\tnToplevels";
inline constexpr std::string_view kToplevelHeading = "#\tCode\tID\tLength\tnNodes\tnEdges";
inline constexpr std::string_view kNodeHeading = "no.\tSpecies\tToplvl\tAnchor\tLeft/To\tLen\tBegin/F\tLen\tnEdges/e";
inline constexpr std::string_view kManifestHeading = "#\tFile\tBytes\tXXH3-64";

// Bytes that must be readable from the start of a line handed to the node
// and edge line parsers, whatever its length: lines of the written form are
// read a cache line at a time (see plain_fields.h). DumpReader provides them.
inline constexpr size_t kParseLookAhead = kPlainReadSpan + 1;

// One white-space-free token after white space; false when there is none.
bool readDumpToken(const char*& p, const char* end, std::string_view& token);

// Fields are read in order and keep 0 where parsing stopped.
struct ToplevelLine {
    int32_t index = 0;
    int32_t number = 0;
    std::string_view id;
    int32_t length = 0;
    int32_t nodeCount = 0;
    int32_t edgeCount = 0;
};
// False on a missing or non-numeric field or a negative count.
bool parseToplevelLine(std::string_view line, ToplevelLine& out);

struct NodeLine {
    int32_t position = 0;  // field 1, 1-based within the toplevel block
    int32_t species = 0;
    int32_t toplevel = 0;
    int32_t anchor = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t begin = 0;
    int32_t end = 0;
    int32_t edgeCount = 0;
};
// False on a missing or non-numeric field, a negative edge count, or a range
// whose end does not fit 32 bits.
// Needs kParseLookAhead readable bytes.
bool parseNodeLine(std::string_view line, NodeLine& out);

// Parses an edge line of the node whose anchor (map key) is nodeAnchor.
// False on a missing or non-numeric field or an offset outside 16 bits. Needs kParseLookAhead readable bytes.
bool parseEdgeLine(std::string_view line, int32_t nodeAnchor, Edge& edge, int32_t& position);

}  // namespace trelvik
