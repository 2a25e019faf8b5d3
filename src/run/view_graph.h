// Joining the binary outputs to the dump's nodes, each checked against the
// other, so that a file of another run or a damaged file is named, not used.
#pragma once

#include <string>

#include "output/hub_reader.h"
#include "output/star_reader.h"
#include "run/view_records.h"

namespace trelvik::view {

// Same species, node counts, toplevels and ranges as the dump; takes the
// strands from the hub. InputError naming the hub file.
void attachHub(ViewGraph& graph, const HubFile& hub, const std::string& hubName);

// Checks species s's star file against the edges read from the dump: the
// same nodes, and for every node the same edges (target node, hit length).
// InputError naming the star file.
void attachStar(ViewGraph& graph, size_t s, const StarFile& star, const std::string& starName);

// Edge counts per ordered species pair, from the attached edges.
std::vector<std::vector<int64_t>> edgeCountsByPair(const ViewGraph& graph);

}  // namespace trelvik::view
