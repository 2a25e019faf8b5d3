#include "dump/dump_writer.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "dump/buffered_file.h"
#include "dump/dump_lines.h"
#include "dump/edge_order.h"
#include "dump/parent_directory.h"
#include "dump/report_line.h"
#include "settings/run_context.h"

namespace trelvik {

namespace {

void writeSpeciesFile(const std::string& name, BufferedFile& out) {
    if (!out.open(name)) {
        reportLine("Cannot dump to ", name);
        return;
    }
    out.put(kSpeciesHeading);
    out.put('\n');
    for (size_t s = 0; s < context.speciesTable.size(); ++s) {
        const Species& sp = context.speciesTable[s];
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
    if (!out.close()) reportLine("Cannot dump to ", name);
}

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

void writeToplevelBlock(BufferedFile& out, int32_t s, size_t t, Toplevel& tl, bool distinct) {
    out.put(kToplevelHeading);
    out.put('\n');
    writeToplevelLine(out, t, tl);
    out.put(kNodeHeading);
    out.put('\n');
    int64_t counter = 1;
    for (Node& node : tl.nodes.nodes) {
        int64_t ownAnchor = std::llabs(int64_t{node.key});
        out.number(counter++);
        out.put('\t');
        out.number(s);
        out.put('\t');
        out.number(static_cast<int64_t>(t));
        out.put('\t');
        out.number(node.key);
        out.put('\t');
        out.number(node.left);
        out.put('\t');
        out.number(int64_t{node.right} - node.left + 1);
        out.put('\t');
        out.number(node.begin);
        out.put('\t');
        out.number(int64_t{node.end} - node.begin + 1);
        out.put('\t');
        out.number(node.edgeCount);
        out.put('\n');
        auto edges = tl.nodes.edgesOf(node);
        if (!std::is_sorted(edges.begin(), edges.end(), edgeOrderLess))
            std::sort(edges.begin(), edges.end(), edgeOrderLess);
        int64_t position = 1;
        for (const Edge& e : edges) {
            out.put('\t');
            out.number(e.toSpecies);
            out.put('\t');
            out.number(e.toToplevel);
            out.put('\t');
            out.number(e.toAnchor);
            out.put('\t');
            out.number(edgeTargetPosition(e));
            out.put('\t');
            out.number(e.toLength);
            out.put('\t');
            out.number(ownAnchor + e.fromOffset);
            out.put('\t');
            out.number(e.fromLength);
            out.put('\t');
            out.number(position++);
            out.put('\t');
            out.number(distinct ? (e.toAnchor < 0 ? -1 : 1) : 0);
            out.put('\n');
        }
    }
}

}  // namespace

bool outputEdgeOrder(const Edge& a, const Edge& b) { return edgeOrderLess(a, b); }

void writeDump() {
    const std::string& prefix = context.dump;
    const int32_t processCount = std::max(context.processCount, 1);
    const int32_t rank = context.processRank;
    ensureParentDirectory(prefix + "species.txt");

    BufferedFile nodeFile;
    BufferedFile toplevelFile;
    if (rank == 0) writeSpeciesFile(prefix + "species.txt", nodeFile);

    for (size_t s = 0; s < context.speciesTable.size(); ++s) {
        Species& sp = context.speciesTable[s];
        const int32_t firstOwner = sp.toplevels.empty() ? 0 : sp.toplevels.front().owner;
        const int32_t section = ((processCount + rank - firstOwner) % processCount + processCount) % processCount;
        const std::string suffix = std::to_string(s) + "." + std::to_string(section) + ".txt";
        const std::string nodeName = prefix + suffix;
        const std::string toplevelName = prefix + "t" + suffix;
        if (!nodeFile.open(nodeName)) {
            reportLine("Cannot dump to ", nodeName);
            continue;
        }
        if (!toplevelFile.open(toplevelName)) {
            reportLine("Cannot dump to ", toplevelName);
            nodeFile.close();
            continue;
        }
        toplevelFile.put(kToplevelHeading);
        toplevelFile.put('\n');
        for (size_t t = 0; t < sp.toplevels.size(); ++t) {
            Toplevel& tl = sp.toplevels[t];
            if (tl.owner != rank) continue;
            writeToplevelLine(toplevelFile, t, tl);
            writeToplevelBlock(nodeFile, static_cast<int32_t>(s), t, tl, context.distinct);
        }
        // A write that fails (a full disk) leaves a short file behind; say so
        // now rather than leave it to a confusing reader message later.
        if (!nodeFile.close()) reportLine("Cannot dump to ", nodeName);
        if (!toplevelFile.close()) reportLine("Cannot dump to ", toplevelName);
    }
}

}  // namespace trelvik
