/*
 * Picks out edges near chosen probes and writes them as tab-separated lines to one trace file.
 * Callers ask probeMatches first, since writeEdgeLine itself filters nothing, and both writing
 * methods do nothing until open has succeeded.
 */
#include "graph/debug_trace.h"

#include <charconv>


namespace trelvik {

namespace {
bool near(const DebugProbe& probe, int32_t species, int32_t toplevel, int32_t anchor, int32_t common) {
    if (probe.species != species || probe.toplevel != toplevel) return false;
    // Position 0 is on no strand, so a probe or anchor at 0 never matches.
    if (!sameStrand(probe.position, anchor)) return false;
    int64_t distance = static_cast<int64_t>(probe.position) - anchor;
    if (distance < 0) distance = -distance;
    // The bound is exclusive: with common 30, a probe at 100 catches anchor 129 but not 130, and
    // common 0 catches nothing.
    return distance < common;
}
}  // namespace

bool DebugTrace::open(const std::string& path) {
    file_.open(path, std::ios::out | std::ios::trunc);
    return !file_.fail() && !file_.bad();
}

bool DebugTrace::probeMatches(int32_t species, int32_t toplevel, int32_t nearAnchor, int32_t farSpecies,
                              int32_t farToplevel, int32_t farAnchor) const {
    for (const DebugProbe& probe : probes_) {
        if (near(probe, species, toplevel, nearAnchor, common_) ||
            near(probe, farSpecies, farToplevel, farAnchor, common_))
            return true;
    }
    return false;
}

void appendNumber(std::string& out, int64_t value) {
    // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room
    // and its error code needs no check.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendSigned(std::string& out, int32_t value) {
    // to_chars writes a minus but never a plus; zero counts as positive here.
    if (value >= 0) out.push_back('+');
    appendNumber(out, value);
}

void DebugTrace::writeEdgeLine(std::string_view prefix, int32_t species, int32_t toplevel, int32_t nodeAnchor,
                               const Edge& edge) {
    // Tested before formatting, so a closed trace costs no string building.
    if (!file_.is_open()) return;
    std::string line(prefix);
    appendNumber(line, rank_);
    line.push_back('\t');
    appendNumber(line, species);
    line.push_back('\t');
    appendNumber(line, toplevel);
    line.push_back('\t');
    appendNumber(line, nodeAnchor);
    line.push_back('\t');
    appendSigned(line, edge.fromOffset);
    line.push_back('\t');
    appendNumber(line, edge.fromLength);
    line.push_back('\t');
    appendNumber(line, edge.toSpecies);
    line.push_back('\t');
    appendNumber(line, edge.toToplevel);
    line.push_back('\t');
    appendNumber(line, edge.toAnchor);
    line.push_back('\t');
    appendSigned(line, edge.toOffset);
    line.push_back('\t');
    appendNumber(line, edge.toLength);
    line.push_back('\n');
    write(line);
}

void DebugTrace::write(std::string_view line) {
    if (!file_.is_open()) return;
    file_ << line;
    // Flushed line by line, so lines already written survive if the process later dies.
    file_.flush();
}

}  // namespace trelvik
