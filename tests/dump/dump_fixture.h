// Small in-memory graphs and a scratch directory for the dump and graph
// output tests.
#pragma once

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "dump/dump_rebuild.h"
#include "dump/dump_writer.h"
#include "graph/graph.h"
#include "io/partial_files.h"
#include "output/hub_file.h"
#include "output/star_file.h"
#include "output/target_index.h"
#include "parallel/process_group.h"
#include "support/test_support.h"

namespace trelvik::testing {

struct NodeLayout {
    int32_t key;
    int32_t left, right, begin, end;
    std::vector<Edge> edges;
};
struct ToplevelLayout {
    std::string id;
    int32_t length;
    std::vector<NodeLayout> nodes;
};
struct SpeciesLayout {
    int32_t number;
    std::string organismId;
    std::string name;
    std::vector<ToplevelLayout> toplevels;
};

inline Edge edgeTo(int32_t species, int32_t toplevel, int32_t anchor, int16_t fromLength, int16_t fromOffset,
                   int16_t toLength, int16_t toOffset) {
    return Edge{.toSpecies = species, .toToplevel = toplevel, .toAnchor = anchor,
                .fromLength = fromLength, .fromOffset = fromOffset, .toLength = toLength, .toOffset = toOffset};
}

// A graph as the dump and output stages see it, and what they are told.
struct DumpRun {
    Graph graph;
    ProcessGroup group;
    std::string dump;
    int32_t sections = 1;  // of the dump the readers take
    bool distinct = true;
    std::string starname;
    std::string hubname;

    DumpFiles files() const { return DumpFiles{dump}; }
    // Writes this process's part of the dump and gives its files their names,
    // as the driver does once every process is done.
    bool writeDump() {
        const bool written = trelvik::writeDump(graph, group, files(), distinct);
        for (const std::string& file : dumpFilesOf(graph, group, files())) takeFinalName(file);
        return written;
    }
    // Writes the dump as group.count processes would, one after the other,
    // and lets readers take that many sections.
    void writeDumpAllRanks() {
        for (int32_t rank = 0; rank < group.count; ++rank) {
            group.rank = rank;
            writeDump();
        }
        group.rank = 0;
        sections = group.count;
    }
    bool checkDumpSpecies() const { return trelvik::checkDumpSpecies(files(), graph.species); }
    bool rebuildSpecies(int32_t s) {
        return trelvik::rebuildSpecies(graph.species.at(static_cast<size_t>(s)), s, files(), sections);
    }
    // Rebuilds every species from the dump; false at the first failure.
    bool rebuildAll() {
        for (int32_t s = 0; s < static_cast<int32_t>(graph.species.size()); ++s)
            if (!rebuildSpecies(s)) return false;
        return true;
    }
    int64_t writeStarFile(int32_t s) {
        Species& species = graph.species.at(static_cast<size_t>(s));
        return trelvik::writeStarFile(species, s, files(), sections, TargetIndex(graph.species),
                                      starFilePath(starname, species.organismId));
    }
    bool writeHubFile() { return trelvik::writeHubFile(graph.species, files(), sections, hubname, distinct); }
};

// A fresh run holding the given species, toplevels dealt to processCount
// processes in turn, nodes numbered. Edges are stored in the order given.
inline DumpRun buildGraph(const std::vector<SpeciesLayout>& table, int32_t processCount) {
    DumpRun run;
    run.group.count = processCount;
    OwnerCounter owners(processCount);
    for (const SpeciesLayout& layout : table) {
        Species species;
        species.number = layout.number;
        species.organismId = layout.organismId;
        species.name = layout.name;
        for (const ToplevelLayout& tlayout : layout.toplevels) {
            Toplevel toplevel;
            toplevel.number = species.toplevelCount + 1;
            toplevel.id = tlayout.id;
            toplevel.length = tlayout.length;
            std::vector<NodeLayout> nodes = tlayout.nodes;
            std::sort(nodes.begin(), nodes.end(), [](const NodeLayout& a, const NodeLayout& b) { return a.key < b.key; });
            for (const NodeLayout& n : nodes) {
                Node node{.key = n.key, .anchor = n.key,
                          .left = n.left, .right = n.right, .begin = n.begin, .end = n.end,
                          .edgeCount = static_cast<int32_t>(n.edges.size())};
                toplevel.nodes.insert(n.key, node);
                for (const Edge& e : n.edges) appendEdgeToLastNode(toplevel.nodes, e);
                ++toplevel.nodeCount;
                toplevel.edgeCount += node.edgeCount;
            }
            addToplevel(species, std::move(toplevel), owners);
        }
        numberSpeciesNodes(species);
        run.graph.species.push_back(std::move(species));
    }
    return run;
}

// Two species: hsa with 3 nodes on 2 toplevels, mmu with 5 nodes on 5
// toplevels (two of them empty). Every edge target exists.
inline std::vector<SpeciesLayout> twoSpecies() {
    return {
        {9606, "hsa", "Homo sapiens",
         {{"chr1", 5000,
           {{100, 50, 150, 90, 110,
             {edgeTo(1, 0, 500, 300, -50, 300, -40), edgeTo(1, 2, 20, 60, -10, 60, -5),
              edgeTo(1, 1, -40, 60, 0, 60, 2)}},
            {-200, 150, 260, 190, 210, {}},
            {300, 250, 350, 290, 310, {edgeTo(0, 0, 100, 40, -20, 40, -10)}}}},
          {"chr2", 3000, {}}}},
        {10090, "mmu", "Mus musculus",
         {{"c1", 4000, {{500, 460, 560, 480, 520, {edgeTo(0, 0, 100, 300, -40, 300, -50)}}, {900, 880, 920, 890, 910, {}}}},
          {"c2", 2000, {{-40, 10, 70, 20, 60, {edgeTo(0, 0, -200, 60, -30, 60, -10)}}}},
          {"c3", 1000, {{10, 0, 20, 5, 15, {}}, {20, 10, 30, 15, 25, {}}}},
          {"c4", 800, {}},
          {"c5", 600, {}}}},
    };
}

// A scratch directory removed with its contents at the end of the test.
using ScratchDir = TempDir;

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Replaces the first occurrence of `from` in a file; false when absent.
inline bool editFile(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = readFile(path);
    size_t at = text.find(from);
    if (at == std::string::npos) return false;
    writeFile(path, text.replace(at, from.size(), to));
    return true;
}

// The two-species graph as the output stage sees it: dumped by
// processCount processes into prefix, then rebuilt from that dump.
inline bool dumpAndRebuild(DumpRun& run, int32_t processCount, const std::string& prefix) {
    run = buildGraph(twoSpecies(), processCount);
    run.dump = prefix;
    run.writeDumpAllRanks();
    return run.rebuildAll();
}

// Takes the edge-less node `key` out of a rebuilt toplevel.
inline bool eraseNode(NodeMap& map, int32_t key) {
    auto at = std::find_if(map.nodes.begin(), map.nodes.end(), [&](const Node& n) { return n.key == key; });
    if (at == map.nodes.end()) return false;
    map.nodes.erase(at);
    return true;
}

}  // namespace trelvik::testing
