// A two-species graph held in view records, with nodes on both strands.
#pragma once

#include "run/view_records.h"

namespace trelvik::view::testing {

// hsa: chr1 (1000 b) with a reverse node at 100..139 and a forward node at
// 290..309, chr2 (500 b) with an edgeless node at 40..59; mmu: scaf1 (800 b)
// with one forward node at 190..219. Edges: hsa 0 -> mmu 0 (40), hsa 1 ->
// mmu 0 (20), mmu 0 -> hsa 0 (30), mmu 0 -> hsa 1 (20). The hits' regions:
// hsa 98+40 with mmu 195+40, hsa 288+20 with mmu 185+20 (mmu's edge to hsa
// 1 comes first by its own region).
inline ViewGraph smallGraph() {
    ViewGraph graph;
    graph.distinct = true;
    graph.hasEdges = true;
    ViewSpecies hsa;
    hsa.number = 1;
    hsa.organismId = "hsa";
    hsa.name = "Homo_sapiens";
    hsa.toplevels = {{1, "chr1", 1000, 2, 0, {}}, {2, "chr2", 500, 1, 2, {}}};
    hsa.nodes = {
        {0, -120, 95, 150, 100, 139, 1, -1}, {0, 300, 285, 320, 290, 309, 1, 1}, {1, 50, 40, 59, 40, 59, 0, 1}};
    hsa.edgeStart = {0, 1, 2, 2};
    hsa.edges = {{1, 0, 40, 98, 195, 40, 40}, {1, 0, 20, 288, 185, 20, 20}};
    ViewSpecies mmu;
    mmu.number = 2;
    mmu.organismId = "mmu";
    mmu.name = "Mus_musculus";
    mmu.toplevels = {{1, "scaf1", 800, 1, 0, {}}};
    mmu.nodes = {{0, 204, 185, 225, 190, 219, 2, 1}};
    mmu.edgeStart = {0, 2};
    mmu.edges = {{0, 0, 30, 195, 98, 40, 40}, {0, 1, 20, 185, 288, 20, 20}};
    graph.species = {hsa, mmu};
    return graph;
}

}  // namespace trelvik::view::testing
