/*
 * Decides whether an edge lies near a configured debug probe and formats edges as tab-separated
 * trace lines. Probes, distance limit, process rank and output stream all come from the shared run
 * context. Writing does not consult the probes, so filtering is left to the caller.
 */
#include "exchange/debug_trace.h"

#include <charconv>

#include "exchange/edge_queues.h"
#include "settings/run_context.h"

namespace trelvik {

namespace {
bool near(const DebugProbe& probe, int32_t species, int32_t toplevel, int32_t anchor) {
    if (probe.species != species || probe.toplevel != toplevel) return false;
    if (!sameStrand(probe.position, anchor)) return false;
    // Widened before subtracting, so the difference of any two 32-bit anchors fits.
    int64_t distance = static_cast<int64_t>(probe.position) - anchor;
    if (distance < 0) distance = -distance;
    // The limit is exclusive: with common 20, a distance of 19 matches and 20 does not.
    return distance < context.common;
}
}  // namespace

bool probeMatches(int32_t species, int32_t toplevel, int32_t nearAnchor,
                  int32_t farSpecies, int32_t farToplevel, int32_t farAnchor) {
    for (const DebugProbe& probe : context.debugProbes) {
        if (near(probe, species, toplevel, nearAnchor) || near(probe, farSpecies, farToplevel, farAnchor))
            return true;
    }
    return false;
}

void appendNumber(std::string& out, int64_t value) {
    char buffer[24];
    // The longest value, -9223372036854775808, takes 20 characters; to_chars adds no terminator,
    // so result.ptr marks the end.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendSigned(std::string& out, int32_t value) {
    if (value >= 0) out.push_back('+');
    appendNumber(out, value);
}

void writeTraceLine(std::string_view prefix, int32_t species, int32_t toplevel,
                    int32_t nodeAnchor, const Edge& edge) {
    if (!context.debugStream.is_open()) return;
    std::string line(prefix);
    appendNumber(line, context.processRank);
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
    // Built whole, then flushed at once, so the line has left the stream's buffer if the run later
    // dies.
    context.debugStream << line;
    context.debugStream.flush();
}

}  // namespace trelvik
