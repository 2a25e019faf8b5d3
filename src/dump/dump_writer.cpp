#include "dump/dump_writer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "parallel/ordered_tasks.h"
#include "io/buffered_file.h"
#include "io/decimal_text.h"
#include "dump/dump_lines.h"
#include "graph/edge_order.h"
#include "dump/field_texts.h"
#include "io/parent_directory.h"
#include "io/partial_files.h"
#include "io/report_line.h"

namespace trelvik {

namespace {

bool writeSpeciesFile(const std::vector<Species>& table, const std::string& name, BufferedFile& out,
                      DumpFileFacts& facts) {
    out.sumUp();
    if (!out.create(partialName(name))) {
        reportLine("Cannot dump to ", name, ": ", out.failure());
        return false;
    }
    out.put(kSpeciesHeading);
    out.put('\n');
    for (size_t s = 0; s < table.size(); ++s) {
        const Species& sp = table[s];
        out.number(static_cast<int64_t>(s));
        out.put('\t');
        out.number(sp.number);
        out.put('\t');
        out.put(sp.organismId);
        out.put('\t');
        out.put(sp.name);
        out.put('\t');
        out.number(sp.toplevelCount);
        out.put('\n');
    }
    if (!out.close()) {
        reportLine("Cannot dump to ", name, ": ", out.failure());
        return false;
    }
    facts = {name, out.bytes(), out.checksum()};
    return true;
}

// A file of its own, so that the files and lines of dumps written before it
// was added read as they always did.
bool writeSectionCount(const std::string& name, int32_t sections, DumpFileFacts& facts) {
    BufferedFile out;
    out.sumUp();
    if (out.create(partialName(name))) {
        out.number(sections);
        out.put('\n');
        if (out.close()) {
            facts = {name, out.bytes(), out.checksum()};
            return true;
        }
    }
    reportLine("Cannot dump to ", name, ": ", out.failure());
    return false;
}

// Used for the toplevel file and for the head of the node block, so both carry the same text for a
// toplevel.
void writeToplevelLine(BufferedFile& out, size_t t, const Toplevel& tl) {
    out.number(static_cast<int64_t>(t));
    out.put('\t');
    out.number(tl.number);
    out.put('\t');
    out.put(tl.id);
    out.put('\t');
    out.number(tl.length);
    out.put('\t');
    out.number(tl.nodeCount);
    out.put('\t');
    out.number(tl.edgeCount);
    out.put('\n');
}

// Longest node or edge line: ten numbers with their separators.
constexpr size_t kLineRoom = 10 * (kDecimalRoom + 1);

// The last field of an edge line with the line end: 0 without distinct
// strands, else 1 or -1.
constexpr char kOrientationText[3][4] = {{'\t', '0', '\n', 0}, {'\t', '1', '\n', 0}, {'\t', '-', '1', '\n'}};

// The tables of ready-made text for one dump.
struct EdgeTexts {
    explicit EdgeTexts(const std::vector<Species>& table) : targets(table) {}
    TargetTexts targets;
    TabbedNumbers<8> lengths{INT16_MIN, 65536};  // every 16-bit length
    TabbedNumbers<8> positions{1, 4096};
};

// A block is the toplevel heading and line, the node heading, then each node line followed
// directly by its edge lines.
void writeToplevelBlock(BufferedFile& out, int32_t s, size_t t, Toplevel& tl, bool distinct, const EdgeTexts& texts) {
    out.put(kToplevelHeading);
    out.put('\n');
    writeToplevelLine(out, t, tl);
    out.put(kNodeHeading);
    out.put('\n');
    // Starts again at 1 in each block; NodeRebuilder refuses a block whose numbering differs.
    int64_t counter = 1;
    for (Node& node : tl.nodes.nodes) {
        const int64_t ownAnchor = std::llabs(int64_t{node.key});
        // Room for the longest line is reserved once, the fields are written without further
        // checks, and commit takes only the bytes used. A field added to a line must still fit
        // kLineRoom.
        char* const start = out.reserve(kLineRoom);
        char* at = putDecimal(start, counter++);
        *at++ = '\t';
        at = putDecimal(at, s);
        *at++ = '\t';
        at = putDecimal(at, static_cast<int64_t>(t));
        *at++ = '\t';
        at = putDecimal(at, node.key);
        *at++ = '\t';
        at = putDecimal(at, node.left);
        *at++ = '\t';
        // Both ends belong to the range, so left 10 and right 14 give length 5. Widening first
        // keeps the subtraction from overflowing.
        at = putDecimal(at, int64_t{node.right} - node.left + 1);
        *at++ = '\t';
        at = putDecimal(at, node.begin);
        *at++ = '\t';
        at = putDecimal(at, int64_t{node.end} - node.begin + 1);
        *at++ = '\t';
        // On a rebuild these counts are added up and must equal the edge count in the toplevel
        // line.
        at = putDecimal(at, node.edgeCount);
        *at++ = '\n';
        out.commit(static_cast<size_t>(at - start));
        auto edges = tl.nodes.edgesOf(node);
        // Sorted before the lines are numbered, so that the position field follows the sorted
        // order.
        sortEdges(edges);
        int64_t position = 1;
        for (const Edge& e : edges) {
            char* const line = out.reserve(kLineRoom);
            at = texts.targets.put(line, e.toSpecies, e.toToplevel);
            *at++ = '\t';
            at = putDecimal(at, e.toAnchor);
            *at++ = '\t';
            at = putDecimal(at, edgeTargetPosition(e));
            // No tab is put before this field, nor before the other table texts below: they bring
            // their own.
            at = texts.lengths.put(at, e.toLength);
            *at++ = '\t';
            at = putDecimal(at, ownAnchor + e.fromOffset);
            at = texts.lengths.put(at, e.fromLength);
            at = texts.positions.put(at, position++);
            const int orientation = distinct ? (e.toAnchor < 0 ? 2 : 1) : 0;
            // Copies a fixed four bytes in every case. For 0 and 1 only three are counted, so the
            // padding byte is overwritten by the next line or left out of the commit.
            std::memcpy(at, kOrientationText[orientation], 4);
            at += orientation == 2 ? 4 : 3;
            out.commit(static_cast<size_t>(at - line));
        }
    }
}

}  // namespace

// The section species s is written as by process `rank`: sections count
// from the owner of the species' first toplevel.
int32_t sectionOf(const Species& species, const ProcessGroup& group) {
    const int32_t processCount = std::max(group.count, 1);
    // A species without toplevels counts from process 0, which makes the section equal to the
    // rank.
    const int32_t firstOwner = species.toplevels.empty() ? 0 : species.toplevels.front().owner;
    // With 4 processes and first owner 3, rank 1 gets (4 + 1 - 3) % 4 = 2 and rank 3 gets 0, where
    // readers look for toplevel 0. The second addition and remainder bring a negative first
    // remainder back into range.
    return ((processCount + group.rank - firstOwner) % processCount + processCount) % processCount;
}

std::vector<std::string> dumpFilesOf(const Graph& graph, const ProcessGroup& group, const DumpFiles& files) {
    std::vector<std::string> names;
    if (group.rank == 0) {
        names.push_back(files.species());
        names.push_back(files.sections());
    }
    for (size_t s = 0; s < graph.species.size(); ++s) {
        const int32_t section = sectionOf(graph.species[s], group);
        names.push_back(files.toplevels(static_cast<int64_t>(s), section));
        names.push_back(files.nodes(static_cast<int64_t>(s), section));
    }
    return names;
}

bool writeDump(Graph& graph, const ProcessGroup& group, const DumpFiles& files, bool distinct,
               std::vector<DumpFileFacts>* facts) {
    const int32_t rank = group.rank;
    ensureParentDirectory(files.species());

    const EdgeTexts texts(graph.species);
    bool complete = true;
    // In the order of dumpFilesOf: species file and section count on process
    // 0, then the toplevel and node file of each species.
    const size_t first = rank == 0 ? 2 : 0;
    std::vector<DumpFileFacts> written(first + 2 * graph.species.size());
    if (rank == 0) {
        BufferedFile speciesFile;
        complete = writeSpeciesFile(graph.species, files.species(), speciesFile, written[0]) &&
                   writeSectionCount(files.sections(), std::max(group.count, 1), written[1]);
    }

    // Each species has files of its own, so they are written side by side;
    // of the files that fail, the first in the order of the dump is named.
    std::vector<std::string> failures(graph.species.size());
    auto writeSpecies = [&](size_t s) {
        Species& sp = graph.species[s];
        const int32_t section = sectionOf(sp, group);
        const std::string nodeName = files.nodes(static_cast<int64_t>(s), section);
        const std::string toplevelName = files.toplevels(static_cast<int64_t>(s), section);
        BufferedFile nodeFile;
        BufferedFile toplevelFile;
        nodeFile.sumUp();
        toplevelFile.sumUp();
        std::string& failure = failures[s];
        if (!toplevelFile.create(partialName(toplevelName))) {
            failure = toplevelName + ": " + toplevelFile.failure();
            return;
        }
        if (!nodeFile.create(partialName(nodeName))) {
            failure = nodeName + ": " + nodeFile.failure();
            toplevelFile.close();
            return;
        }
        toplevelFile.put(kToplevelHeading);
        toplevelFile.put('\n');
        for (size_t t = 0; t < sp.toplevels.size(); ++t) {
            Toplevel& tl = sp.toplevels[t];
            if (tl.owner != rank) continue;
            writeToplevelLine(toplevelFile, t, tl);
            writeToplevelBlock(nodeFile, static_cast<int32_t>(s), t, tl, distinct, texts);
        }
        // A write that fails (a full disk) leaves a short file behind; say so
        // now rather than leave it to a confusing reader message later.
        const bool toplevelsClosed = toplevelFile.close();
        const bool nodesClosed = nodeFile.close();
        if (!toplevelsClosed)
            failure = toplevelName + ": " + toplevelFile.failure();
        else if (!nodesClosed)
            failure = nodeName + ": " + nodeFile.failure();
        written[first + 2 * s] = {toplevelName, toplevelFile.bytes(), toplevelFile.checksum()};
        written[first + 2 * s + 1] = {nodeName, nodeFile.bytes(), nodeFile.checksum()};
    };
    const size_t count = graph.species.size();
    runTasks(count, taskThreads(count, group.threads), writeSpecies);
    if (facts != nullptr) *facts = std::move(written);
    const auto failed = std::find_if(failures.begin(), failures.end(), [](const std::string& f) { return !f.empty(); });
    // The species file failed first and has said so.
    if (complete && failed != failures.end()) reportLine("Cannot dump to ", *failed);
    return complete && failed == failures.end();
}

}  // namespace trelvik
