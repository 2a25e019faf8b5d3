/*
 * Finds toplevels and species by the names a user gives, and joins the hub and star files to the
 * graph read from the dump. Both joins compare counts first, since they then walk the two sides by
 * one index, and throw InputError where the sides disagree. attachHub fills in the distinct flag
 * and the strands; attachStar changes nothing in the graph and needs the dump's edges and
 * edgeStart loaded beforehand. The counts per species pair come from those same edges.
 */
#include "run/view_graph.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

namespace trelvik::view {

namespace {

std::string text(int64_t value) {
    return std::to_string(value);
}

}  // namespace

bool ViewToplevel::calledBy(std::string_view text) const {
    // Without this an empty text would match a toplevel with an empty name, or a tag with nothing
    // after it.
    if (text.empty()) return false;
    if (text == id || text == name) return true;
    // The first tag of this list found in the name decides alone; later ones are not tried.
    for (std::string_view tag : {"ref|", "gb|", "emb|", "dbj|"}) {
        const size_t at = name.find(tag);
        if (at == std::string::npos) continue;
        const std::string_view rest = std::string_view(name).substr(at + tag.size());
        // In gi|57650036|ref|NC_002951.2| the rest after ref| is cut at the next bar, leaving
        // NC_002951.2; without a further bar the whole rest is compared.
        return rest.substr(0, rest.find('|')) == text;
    }
    return false;
}

// Organism IDs are tried before numbers, so a species whose ID is "3" wins over the one numbered
// 3. The result is an index into species, not the species number.
int32_t ViewGraph::findSpecies(const std::string& key) const {
    for (size_t s = 0; s < species.size(); ++s) {
        if (species[s].organismId == key) return static_cast<int32_t>(s);
    }
    int32_t number = 0;
    auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
    // The whole key must be a number that fits: "12a" stops before its end and a too large value
    // sets ec, so both give -1.
    if (ec == std::errc() && ptr == key.data() + key.size()) {
        for (size_t s = 0; s < species.size(); ++s) {
            if (species[s].number == number) return static_cast<int32_t>(s);
        }
    }
    return -1;
}

void attachHub(ViewGraph& graph, const HubFile& hub, const std::string& hubName) {
    if (hub.species.size() != graph.species.size()) {
        throw InputError(hubName, "holds " + text(static_cast<int64_t>(hub.species.size())) + " species, the dump " +
                                      text(static_cast<int64_t>(graph.species.size())) +
                                      " (a hub file of another run?)");
    }
    // The graph is filled while it is being checked, so after an InputError from below it already
    // holds part of the hub's values.
    graph.distinct = hub.distinct;
    for (size_t s = 0; s < graph.species.size(); ++s) {
        ViewSpecies& species = graph.species[s];
        const HubSpecies& block = hub.species[s];
        // The hub keeps at most 35 characters of an organism ID.
        if (block.organismId != species.organismId.substr(0, 35)) {
            throw InputError(hubName, "species " + text(static_cast<int64_t>(s)) + " is " + block.organismId +
                                          ", the dump's is " + species.organismId + " (a hub file of another run?)");
        }
        if (block.nodes.size() != species.nodes.size()) {
            throw InputError(hubName, "species " + species.organismId + " has " +
                                          text(static_cast<int64_t>(block.nodes.size())) + " nodes, the dump " +
                                          text(static_cast<int64_t>(species.nodes.size())) +
                                          " (a hub file of another run?)");
        }
        for (size_t i = 0; i < block.nodes.size(); ++i) {
            const HubNode& record = block.nodes[i];
            ViewNode& node = species.nodes[i];
            // The strand the dump implies: the sign of the anchor, with 0 counted as forward, or 0
            // for all nodes when strands are not distinct.
            const int32_t wanted = !hub.distinct ? 0 : node.anchor < 0 ? -1 : 1;
            // The hub holds 1-based starts and lengths, the dump 0-based inclusive ranges: begin
            // 99 and end 198 match start 100 and length 100. Widening to 64 bits keeps the sums
            // from overflowing.
            if (record.toplevel != node.toplevel || int64_t{record.elementStart} - 1 != node.begin ||
                int64_t{record.elementLength} != int64_t{node.end} - node.begin + 1 ||
                int64_t{record.unionStart} - 1 != node.left ||
                int64_t{record.unionLength} != int64_t{node.right} - node.left + 1 || record.orientation != wanted) {
                throw InputError(hubName, "species " + species.organismId + ", node " + text(static_cast<int64_t>(i)) +
                                              ": toplevel, ranges or strand differ from the dump");
            }
            // The check above leaves only -1, 0 or 1 here, so narrowing loses nothing.
            node.orientation = static_cast<int8_t>(record.orientation);
        }
    }
}

void attachStar(ViewGraph& graph, size_t s, const StarFile& star, const std::string& starName) {
    ViewSpecies& species = graph.species[s];
    if (star.species != static_cast<int32_t>(s)) {
        throw InputError(starName, "is the star file of species " + text(star.species) + ", not of " +
                                       species.organismId + " (species " + text(static_cast<int64_t>(s)) + ")");
    }
    if (star.nodeCount() != static_cast<int32_t>(species.nodes.size())) {
        throw InputError(starName, "has " + text(star.nodeCount()) + " nodes, the dump " +
                                       text(static_cast<int64_t>(species.nodes.size())) + " for " + species.organismId +
                                       " (a star file of another run?)");
    }
    // Equal counts for each node are what lets the loops below reach the dump's edges by the star
    // file's offsets without leaving the node's own range.
    for (size_t i = 0; i < species.nodes.size(); ++i) {
        const int64_t count = star.edgeStart[i + 1] - star.edgeStart[i];
        if (count != species.nodes[i].edgeCount) {
            throw InputError(starName, "node " + text(static_cast<int64_t>(i)) + " has " + text(count) +
                                           " edges, the dump " + text(species.nodes[i].edgeCount));
        }
    }
    // Each edge as the dump gives it: same target node and hit length. Edges
    // equal in the output order may stand in either order, so a node whose
    // lists differ is compared once more with both sorted.
    using Key = std::tuple<int32_t, int32_t, float>;
    // Lengths must be equal as floats, without tolerance; the start and length of the aligned
    // regions are not compared.
    auto key = [](const auto& edge) { return Key{edge.toSpecies, edge.toNode, edge.length}; };
    std::vector<Key> fromStar, fromDump;
    for (size_t i = 0; i < species.nodes.size(); ++i) {
        const auto first = static_cast<size_t>(star.edgeStart[i]);
        const auto last = static_cast<size_t>(star.edgeStart[i + 1]);
        const auto dumpFirst = static_cast<size_t>(species.edgeStart[i]);
        bool same = true;
        // Edges are paired by their place within the node: with first 10 and dumpFirst 4, star
        // edge 12 meets dump edge 6. Adding before subtracting keeps the unsigned index from
        // wrapping.
        for (size_t e = first; e < last && same; ++e) same = key(star.edges[e]) == key(species.edges[dumpFirst + e - first]);
        if (same) continue;
        fromStar.clear();
        fromDump.clear();
        for (size_t e = first; e < last; ++e) {
            fromStar.push_back(key(star.edges[e]));
            fromDump.push_back(key(species.edges[dumpFirst + e - first]));
        }
        // Sorted, the lists are equal exactly when they hold the same edges equally often,
        // whatever their order was.
        std::sort(fromStar.begin(), fromStar.end());
        std::sort(fromDump.begin(), fromDump.end());
        // This form of mismatch takes no end for the second list, so it relies on both having the
        // same length, as the loop above fills them.
        const auto differ = std::mismatch(fromStar.begin(), fromStar.end(), fromDump.begin());
        if (differ.first == fromStar.end()) continue;
        const auto& [toSpecies, toNode, length] = *differ.first;
        const auto& [dumpSpecies, dumpNode, dumpLength] = *differ.second;
        // The two edges named are the first to differ in sorted order, which need not be their
        // order in the files.
        throw InputError(starName, "node " + text(static_cast<int64_t>(i)) + ": an edge to node " + text(toNode) +
                                       " of species " + text(toSpecies) + ", length " + text(std::lround(length)) +
                                       ", where the dump has one to node " + text(dumpNode) + " of species " +
                                       text(dumpSpecies) + ", length " + text(std::lround(dumpLength)) +
                                       " (a damaged star file, or one of another run?)");
    }
}

std::vector<std::vector<int64_t>> edgeCountsByPair(const ViewGraph& graph) {
    const size_t count = graph.species.size();
    std::vector<std::vector<int64_t>> counts(count, std::vector<int64_t>(count, 0));
    for (size_t s = 0; s < count; ++s) {
        // Counted by direction: an edge from species 0 to species 2 adds to counts[0][2], not to
        // counts[2][0]. toSpecies is used as an index unchecked, so it must be a valid species
        // index; without loaded edges all counts stay 0.
        for (const ViewEdge& edge : graph.species[s].edges) ++counts[s][static_cast<size_t>(edge.toSpecies)];
    }
    return counts;
}

}  // namespace trelvik::view
