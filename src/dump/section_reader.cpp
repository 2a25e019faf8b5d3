/*
 * Walks a species' node files in step, taking one toplevel block from each section in turn, so
 * toplevel t is found in section t % n. Each block's heading and toplevel line are checked here
 * before the handler reads its nodes and edges. The walk succeeds only when every toplevel was met
 * and every section ended exactly there.
 */
#include "dump/section_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dump/dump_lines.h"
#include "io/report_line.h"

namespace trelvik {

namespace {

bool sameToplevel(const ToplevelLine& line, int32_t t, const Toplevel& tl) {
    return line.index == t && line.number == tl.number && line.id == tl.id && line.length == tl.length &&
           line.nodeCount == tl.nodeCount && line.edgeCount == tl.edgeCount;
}

}  // namespace

// Readers are appended, so files[k] is file k only if the vector came in empty; after a failure it
// still holds those opened before.
bool openDumpFiles(int32_t count, const std::function<std::string(int32_t)>& nameOf,
                   std::vector<DumpReader>& files) {
    for (int32_t k = 0; k < count; ++k) {
        const std::string name = nameOf(k);
        DumpReader file;
        if (!file.open(name)) {
            file.noteFailure(false);
            reportLine("Can't open dump file ", name);
            return false;
        }
        files.push_back(std::move(file));
    }
    return true;
}

bool readSpeciesSections(Species& species, int32_t s, const DumpFiles& dump, int32_t sectionCount,
                         const ToplevelBlockHandler& handler) {
    // A section count below 1 is read as a single section.
    const int32_t n = std::max(sectionCount, 1);
    // Bounded by the vector's size too, since t indexes species.toplevels below.
    const int32_t toplevelTotal = std::min<int32_t>(std::max(species.toplevelCount, 0),
                                                    static_cast<int32_t>(species.toplevels.size()));

    std::vector<DumpReader> files;
    if (!openDumpFiles(n, [&](int32_t m) { return dump.nodes(s, m); }, files)) return false;

    std::string_view line;
    int32_t t = 0;
    while (t < toplevelTotal) {
        int32_t m = 0;
        LineRead last = LineRead::ok;
        // One round over the sections. With 3 sections and 5 toplevels, the first round takes
        // toplevels 0 to 2 and the second takes 3 and 4, stopping at m = 2.
        while (m < n && t < toplevelTotal) {
            DumpReader& in = files[m];
            if ((last = in.next(line)) != LineRead::ok) break;
            if (line.empty() || line.front() != '#') {
                in.noteFailure(true);
                reportLine("Toplevel heading error: sp=", s, " tl=", t, " m=", m);
                return false;
            }
            if ((last = in.next(line)) != LineRead::ok) break;
            ToplevelLine parsed;
            if (!parseToplevelLine(line, parsed) || !sameToplevel(parsed, t, species.toplevels[t])) {
                in.noteFailure(true);
                reportLine("Toplevel line error: sp=", s, " tl=", t, " m=", m);
                return false;
            }
            // Passes over the node heading line, so the handler starts at the first node line. It
            // must stop right after its block, because the next round expects a '#' heading there.
            if ((last = in.next(line)) != LineRead::ok) break;
            if (!handler(in, t, m, species.toplevels[t])) return false;
            ++t;
            ++m;
        }
        if (m < n) {
            // Leaving here is normal once all toplevels are read; a section that ended too early
            // is reported after the loop, with its toplevel. Other read failures are reported at
            // once.
            if (t >= toplevelTotal || last == LineRead::end) break;
            files[m].noteFailure(false);
            reportLine("Error reading ", s, ".", m, ".txt");
            return false;
        }
    }
    if (t < toplevelTotal) {
        files[static_cast<size_t>(t % n)].noteFailure(false);
        reportLine("Error reading toplevel: sp=", s, " tl=", t);
        return false;
    }
    // Every section must be used up: lines left over belong to no toplevel
    // of the species and would otherwise be dropped without a word.
    for (int32_t m = 0; m < n; ++m) {
        if (files[m].next(line) != LineRead::end) {
            files[m].noteFailure(true);
            reportLine("Error reading ", s, ".", m, ".txt");
            return false;
        }
    }
    return true;
}

}  // namespace trelvik
