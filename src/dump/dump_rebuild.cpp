/*
 * Loads a dump back into memory and checks that it fits the run. The species file is compared with
 * the configured table and the recorded section count with the run's, while a species' graph is
 * rebuilt from its per-section files in two passes. The first pass reads the toplevel files in
 * turn and gives each toplevel its counts and first node number; the second walks the node blocks
 * and relies on those values, so the order is fixed. The toplevel total is compared with the
 * species file last. Edges are passed over, only their counts being checked.
 */
#include "dump/dump_rebuild.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "dump/dump_lines.h"
#include "dump/dump_reader.h"
#include "dump/edge_pairs.h"
#include "io/report_line.h"
#include "dump/node_blocks.h"
#include "dump/section_reader.h"
#include "io/stream_numbers.h"

namespace trelvik {

bool checkDumpSpecies(const DumpFiles& files, const std::vector<Species>& table) {
    const auto speciesCount = static_cast<int32_t>(table.size());
    const std::string path = files.species();
    LineReader in;
    // An unopened file counts as one without lines: both reads below are skipped, count stays 0,
    // and the comparison with the table size decides.
    if (!in.open(path)) reportLine("Cannot open ", path);

    std::string_view line;
    bool result = true;
    int32_t count = 0;
    if (in.isOpen()) readDumpLine(in, line);  // heading
    while (result && in.isOpen()) {
        if (readDumpLine(in, line) != LineRead::ok) break;
        const char* p = line.data();
        const char* end = p + line.size();
        int32_t index = 0;
        int32_t code = 0;
        std::string_view id;
        // Only index, code and ID are compared. The name and the toplevel count that follow on the
        // line are left unread here.
        if (!readStreamInteger(p, end, index) || !readStreamInteger(p, end, code) || !readDumpToken(p, end, id)) {
            reportLine("Species #", count, " unreadable.");
            result = false;
            ++count;
            break;
        }
        if (index != count) {
            reportLine("Number ", index, " out of order.");
            result = false;
        }
        // The index comes from the file, so it is bounded before it selects a table entry. A
        // surplus line whose index is in order gets past this point and is caught by the count
        // below.
        if (index >= 0 && index < speciesCount) {
            const Species& species = table[static_cast<size_t>(index)];
            if (code != species.number) {
                reportLine("Code #", index, " (", code, ") mismatch.");
                result = false;
            }
            if (id != species.organismId) {
                reportLine("ID #", index, " (", id, ") mismatch.");
                result = false;
            }
        }
        ++count;
    }
    if (count != speciesCount) {
        reportLine("Invalid number of species: ", count);
        result = false;
    }
    return result;
}

bool checkDumpSections(const DumpFiles& files, int32_t sectionCount) {
    LineReader in;
    // Dumps written before the count was recorded have no such file.
    if (!in.open(files.sections())) return true;
    std::string_view line;
    int32_t recorded = 0;
    if (readDumpLine(in, line) != LineRead::ok || !parseStreamInteger(line, recorded)) {
        reportLine("Cannot read the section count in ", files.sections());
        return false;
    }
    // The numbers must be equal because toplevels are dealt out to the sections in turn: with
    // another count, toplevel t would be looked for in the wrong file.
    if (recorded != sectionCount) {
        reportLine("Dump of ", recorded, " sections, not ", sectionCount, ": ", files.sections());
        return false;
    }
    return true;
}

// Number, organism ID and name stay; toplevelCount has to return to 0 because readToplevelFiles
// counts it up from there.
void clearSpeciesGraph(Species& species) {
    for (Toplevel& toplevel : species.toplevels) toplevel.nodes.clear();
    species.toplevels.clear();
    species.toplevelByNumber.clear();
    species.toplevelCount = 0;
}

namespace {

// Reads the toplevel files of species s, section by section in turn, into
// the species' toplevel list. False after a message.
bool readToplevelFiles(int32_t s, Species& species, std::vector<DumpReader>& files) {
    const int32_t n = static_cast<int32_t>(files.size());
    // With lastLine the recorded place is the line just read, which was readable but wrong;
    // without it, the line after, which could not be read.
    auto readError = [s, &files](int32_t k, bool lastLine = false) {
        files[static_cast<size_t>(k)].noteFailure(lastLine);
        reportLine("Error reading t", s, ".", k, ".txt");
        return false;
    };
    std::string_view line;
    for (int32_t k = 0; k < n; ++k)
        if (files[k].next(line) != LineRead::ok) return readError(k);  // heading

    // Toplevel t is expected in section t modulo n: with three sections, files 0, 1 and 2 give
    // toplevels 0, 1 and 2, then file 0 gives toplevel 3.
    int32_t expected = 0;
    int64_t nodeBase = 0;
    int32_t stoppedAt = 0;
    for (bool more = true; more;) {
        for (int32_t k = 0; k < n; ++k) {
            LineRead got = files[k].next(line);
            if (got != LineRead::ok) {
                if (got == LineRead::bad) return readError(k);
                stoppedAt = k;
                more = false;
                break;
            }
            ToplevelLine parsed;
            // Node numbers run through the whole species and are kept in 32 bits, so a toplevel
            // that would take the total past 2147483647 is refused before its firstNode is set.
            if (!parseToplevelLine(line, parsed) ||
                nodeBase + parsed.nodeCount > std::numeric_limits<int32_t>::max())
                return readError(k, true);
            if (parsed.index != expected) {
                files[static_cast<size_t>(k)].noteFailure(true);
                reportLine("Sp.", s, ", toplevel ", parsed.index, " out of order (", expected, " expected).");
                return false;
            }
            Toplevel toplevel;
            toplevel.owner = -1;
            toplevel.number = parsed.number;
            toplevel.id = std::string(parsed.id);
            toplevel.length = parsed.length;
            toplevel.nodeCount = parsed.nodeCount;
            toplevel.edgeCount = parsed.edgeCount;
            // Toplevels of 5, 3 and 4 nodes get the first node numbers 0, 5 and 8.
            toplevel.firstNode = static_cast<int32_t>(nodeBase);
            nodeBase += parsed.nodeCount;
            species.toplevels.push_back(std::move(toplevel));
            ++species.toplevelCount;
            ++expected;
        }
    }
    // Once one section has run out, toplevel `expected` is missing, so no
    // section may hold any further line.
    for (int32_t k = 0; k < n; ++k) {
        if (k == stoppedAt) continue;
        LineRead got = files[k].next(line);
        if (got == LineRead::end) continue;
        ToplevelLine parsed;
        // The surplus line is parsed for the index in the message. With three sections, if section
        // 1 ends where toplevel 4 is due and section 2 still holds toplevel 5, the message names 5
        // with 4 expected.
        if (got == LineRead::bad || !parseToplevelLine(line, parsed)) return readError(k, got == LineRead::ok);
        files[static_cast<size_t>(k)].noteFailure(true);
        reportLine("Sp.", s, ", toplevel ", parsed.index, " out of order (", expected, " expected).");
        return false;
    }
    return true;
}

// Keeps the earlier of two nodes with one anchor. Node lines come in
// ascending anchor order from the writer; others are sorted once at the end.
class NodeCollector {
public:
    explicit NodeCollector(std::vector<Node>& nodes) : nodes_(nodes) {}
    // The list is final only once the collector is gone. The stable sort leaves nodes of equal key
    // in file order, so unique keeps the earlier one.
    ~NodeCollector() {
        if (sorted_) return;
        auto byKey = [](const Node& a, const Node& b) { return a.key < b.key; };
        std::stable_sort(nodes_.begin(), nodes_.end(), byKey);
        auto sameKey = [](const Node& a, const Node& b) { return a.key == b.key; };
        nodes_.erase(std::unique(nodes_.begin(), nodes_.end(), sameKey), nodes_.end());
    }
    void add(const Node& node) {
        // Comparing with the last key is enough while keys ascend. For keys 5, 9, 7, 9 the 7
        // clears sorted_, the second 9 is appended, and the destructor removes it.
        if (!nodes_.empty() && node.key <= nodes_.back().key) {
            if (node.key == nodes_.back().key) return;
            sorted_ = false;
        }
        nodes_.push_back(node);
    }

private:
    std::vector<Node>& nodes_;
    bool sorted_ = true;
};

// Takes the node lines of one toplevel block as they come; their edges are
// passed over.
class NodeRebuilder {
public:
    static constexpr bool kReadsEdges = false;

    NodeRebuilder(const NodeBlockPlace& at, Toplevel& toplevel)
        : at_(at), toplevel_(toplevel), collector_(toplevel.nodes.nodes) {}

    const Node* expected(int32_t) const { return nullptr; }
    bool accept(const NodeLine& line, int32_t c) {
        // Node lines are numbered from 1 within their block while c counts from 0, so a lost or
        // repeated line breaks the match.
        if (line.position != c + 1 || line.species != at_.species || line.toplevel != at_.toplevel ||
            !nodeRangesAgree(line))
            return false;
        Node node;
        node.key = line.anchor;
        // The node's number within the species: line c = 2 of a toplevel with firstNode 5 gives 7.
        // It follows the line, so a dropped duplicate still uses up its number.
        node.anchor = toplevel_.firstNode + c;
        node.left = line.left;
        node.right = line.right;
        node.begin = line.begin;
        node.end = line.end;
        node.edgeCount = line.edgeCount;
        collector_.add(node);
        // Counted for a dropped duplicate too, since the sum is taken over the lines of the block.
        announced_ += line.edgeCount;
        return true;
    }
    bool edge(std::string_view, int32_t, int32_t) { return true; }
    void nodeDone(int32_t) {}

    // The block's node lines announce as many edges as its toplevel line;
    // false after a message. An edge line removed together with its node's
    // count would pass every other check.
    bool edgesAddUp(const NodeBlockPlace& at) const {
        if (announced_ == toplevel_.edgeCount) return true;
        reportLine("Edge count error: sp=", at.species, " tl=", at.toplevel, " m=", at.section, " (", announced_,
                   " in node lines, ", toplevel_.edgeCount, " in the toplevel line)");
        return false;
    }

private:
    NodeBlockPlace at_;
    Toplevel& toplevel_;
    NodeCollector collector_;
    int64_t announced_ = 0;
};

// The toplevel count species.txt gives species s; -1 when it gives none.
int32_t listedToplevelCount(const DumpFiles& dump, int32_t s) {
    // No message is given here: a toplevelCount is never -1, so a failure comes out as the
    // mismatch that rebuildSpecies reports.
    LineReader in;
    if (!in.open(dump.species())) return -1;
    std::string_view line;
    if (readDumpLine(in, line) != LineRead::ok) return -1;  // heading
    while (readDumpLine(in, line) == LineRead::ok) {
        // Index, code, organism ID, name (which may hold spaces), toplevel count.
        int32_t index = 0;
        int32_t count = 0;
        const size_t lastTab = line.rfind('\t');
        if (lastTab == std::string_view::npos || !parseStreamInteger(line, index) ||
            !parseStreamInteger(line.substr(lastTab + 1), count))
            return -1;
        if (index == s) return count;
    }
    return -1;
}

}  // namespace

bool rebuildSpecies(Species& species, int32_t s, const DumpFiles& dump, int32_t sectionCount) {
    clearSpeciesGraph(species);
    // The writer also counts at least one section, so both sides agree on the file names.
    const int32_t n = std::max(sectionCount, 1);
    {
        // The inner scope closes the toplevel files and frees their buffers before the node files
        // are read.
        std::vector<DumpReader> files;
        if (!openDumpFiles(n, [&](int32_t k) { return dump.toplevels(s, k); }, files)) return false;
        if (!readToplevelFiles(s, species, files)) return false;
    }

    const bool walked =
        readSpeciesSections(species, s, dump, n, [s](DumpReader& in, int32_t t, int32_t m, Toplevel& toplevel) {
            const NodeBlockPlace at{s, t, m};
            // Lives for one block only; leaving the lambda runs the collector's destructor, which
            // puts the toplevel's nodes in order.
            NodeRebuilder rebuilder(at, toplevel);
            if (!walkNodeBlock(in, at, toplevel, toplevel.nodeCount, NodeBlockWording::rebuild, rebuilder)) return false;
            if (rebuilder.edgesAddUp(at)) return true;
            in.noteFileFailure();
            return false;
        });
    if (!walked) return false;
    // Checked last, so that a damage the walk names keeps its message.
    const int32_t listed = listedToplevelCount(dump, s);
    if (listed != species.toplevelCount) {
        reportLine("Sp.", s, ": ", species.toplevelCount, " toplevels in the toplevel files, ", listed,
                   " in species.txt.");
        return false;
    }
    return true;
}

}  // namespace trelvik
