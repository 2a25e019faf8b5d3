// The edge order of the dump and the star files, inline for the sorts and
// order checks that run once per node.
#pragma once

#include <cstdint>
#include <span>

#include "graph/graph.h"

namespace trelvik {

inline int64_t edgeTargetPosition(const Edge& e) {
    return (e.toAnchor < 0 ? -int64_t{e.toAnchor} : int64_t{e.toAnchor}) + e.toOffset;
}

inline bool edgeOrderLess(const Edge& a, const Edge& b) {
    if (a.fromLength != b.fromLength) return a.fromLength < b.fromLength;
    if (a.toSpecies != b.toSpecies) return a.toSpecies < b.toSpecies;
    if (a.toToplevel != b.toToplevel) return a.toToplevel < b.toToplevel;
    // Zero counts with the forward strand, as the edge orientation does;
    // letting it compare by position against both strands would make the
    // order cyclic.
    const bool aReverse = a.toAnchor < 0;
    const bool bReverse = b.toAnchor < 0;
    if (aReverse != bReverse) return aReverse;
    const int64_t aPosition = edgeTargetPosition(a);
    const int64_t bPosition = edgeTargetPosition(b);
    if (aPosition != bPosition) return aPosition < bPosition;
    // Ties broken on the remaining stored fields, so that the listing does not
    // depend on the order in which edges arrived (and so on the process count).
    if (a.toAnchor != b.toAnchor) return a.toAnchor < b.toAnchor;
    if (a.toLength != b.toLength) return a.toLength < b.toLength;
    return a.fromOffset < b.fromOffset;
}

// Puts a node's edges into the edge order. Edges read back from a dump are
// in that order already, which one pass confirms.
void sortEdges(std::span<Edge> edges);

}  // namespace trelvik
