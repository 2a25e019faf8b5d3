// Tracing of edges near the configured debug probes ("out_" and "in_" lines).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graph/graph.h"

namespace trelvik {

// True when some probe lies within `common` letters, on the same strand, of
// the near anchor on (species, toplevel) or of the far anchor on
// (farSpecies, farToplevel).
bool probeMatches(int32_t species, int32_t toplevel, int32_t nearAnchor,
                  int32_t farSpecies, int32_t farToplevel, int32_t farAnchor);

// Appends a value with its sign always shown ("+0", "+12", "-3").
void appendSigned(std::string& out, int32_t value);
void appendNumber(std::string& out, int64_t value);

// Writes "<prefix><rank>\ts\tt\tanchor\t±fromOffset\tfromLength\ttoSpecies\t
// toToplevel\ttoAnchor\t±toOffset\ttoLength" to the debug trace, if open.
void writeTraceLine(std::string_view prefix, int32_t species, int32_t toplevel,
                    int32_t nodeAnchor, const Edge& edge);

}  // namespace trelvik
