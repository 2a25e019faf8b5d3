// Tracing of the hits and edges near chosen positions into a debug file
// ("read", "out_" and "in_" lines).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "graph/graph.h"

namespace trelvik {

// One traced position: species index, toplevel index, signed position.
struct DebugProbe {
    int32_t position = 0;
    int32_t species = 0;
    int32_t toplevel = 0;
};

// Appends a value with its sign always shown ("+0", "+12", "-3").
void appendSigned(std::string& out, int32_t value);
void appendNumber(std::string& out, int64_t value);

class DebugTrace {
public:
    DebugTrace() = default;
    // `common` is the distance within which a probe catches an anchor;
    // `rank` leads every edge line.
    DebugTrace(std::vector<DebugProbe> probes, int32_t common, int32_t rank)
        : probes_(std::move(probes)), common_(common), rank_(rank) {}

    // Creates or truncates the trace file; false when it cannot.
    bool open(const std::string& path);
    void close() { file_.close(); }

    // True when there are probes to trace and a file to trace them into.
    bool active() const { return !probes_.empty() && file_.is_open(); }
    const std::vector<DebugProbe>& probes() const { return probes_; }
    int32_t common() const { return common_; }

    // True when some probe lies within `common` letters, on the same strand,
    // of the near anchor on (species, toplevel) or of the far anchor on
    // (farSpecies, farToplevel).
    bool probeMatches(int32_t species, int32_t toplevel, int32_t nearAnchor, int32_t farSpecies,
                      int32_t farToplevel, int32_t farAnchor) const;

    // Writes "<prefix><rank>\ts\tt\tanchor\t±fromOffset\tfromLength\ttoSpecies\t
    // toToplevel\ttoAnchor\t±toOffset\ttoLength".
    void writeEdgeLine(std::string_view prefix, int32_t species, int32_t toplevel, int32_t nodeAnchor,
                       const Edge& edge);
    // Writes one ready line, which ends with its newline.
    void write(std::string_view line);

private:
    std::vector<DebugProbe> probes_;
    int32_t common_ = 0;
    int32_t rank_ = 0;
    std::ofstream file_;
};

}  // namespace trelvik
