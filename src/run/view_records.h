// Plain records of a finished run as trelvik-view reads it back: species,
// toplevels, numbered nodes and (when loaded) the edges of the star files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/input_error.h"

namespace trelvik::view {

struct ViewToplevel {
    int32_t number = 0;  // 1-based position in the species' sequence file
    std::string id;      // the identifier the dump holds (NC_002951 of gi|57650036|ref|NC_002951.2|)
    int64_t length = 0;
    int32_t nodeCount = 0;
    int32_t firstNode = 0;  // species-wide number of its first node
    // As the sequence file spells it (a FASTA heading's first word, a GenBank
    // LOCUS name), which bedtools and genome browsers look up; the identifier
    // when the sequence file could not be read.
    std::string name;
    // What tells it from the genome's other sequences in its heading
    // ("chromosome I"), for pictures; often empty.
    std::string detail{};
    // Read round its end: a GenBank LOCUS line saying so, or named circular.
    bool circular = false;

    const std::string& shownName() const { return name.empty() ? id : name; }
    // Whether the 0-based half-open range lies on the sequence. A run uses
    // hits past a toplevel's end or before its start as given, and BED
    // readers refuse such ranges.
    bool holds(int64_t start, int64_t end) const { return start >= 0 && start <= end && end <= length; }
    // Whether a user's name for a sequence means this one: the name as the
    // file spells it, the identifier, or the accession a gi|...|ref|...|
    // name carries with its version.
    bool calledBy(std::string_view text) const;
};

// Ranges are 0-based and inclusive, as the dump holds them.
struct ViewNode {
    int32_t toplevel = 0;
    int32_t anchor = 0;  // negative for a reverse-strand node
    int32_t left = 0;    // union range
    int32_t right = 0;
    int32_t begin = 0;  // element range
    int32_t end = 0;
    int32_t edgeCount = 0;
    int8_t orientation = 0;  // -1 reverse, 1 forward, 0 without distinct strands
};

// The two aligned regions of the edge's hit: 0-based starts on the forward
// strand of each side's toplevel, lengths in letters.
struct ViewEdge {
    int32_t toSpecies = 0;
    int32_t toNode = 0;
    float length = 0;  // hit length on the node's own side
    int32_t fromStart = 0;
    int32_t toStart = 0;
    int16_t fromLength = 0;  // at most 32767, as the dump's edges hold them
    int16_t toLength = 0;
};

struct ViewSpecies {
    int32_t number = 0;
    std::string organismId;
    std::string name;
    std::vector<ViewToplevel> toplevels;
    std::vector<ViewNode> nodes;  // by node number
    // With edges loaded: node i's edges are edges[edgeStart[i] .. edgeStart[i + 1]).
    std::vector<int64_t> edgeStart;
    std::vector<ViewEdge> edges;

    int64_t genomeLength() const {
        int64_t total = 0;
        for (const ViewToplevel& toplevel : toplevels) total += toplevel.length;
        return total;
    }
    int64_t edgeTotal() const {
        int64_t total = 0;
        for (const ViewNode& node : nodes) total += node.edgeCount;
        return total;
    }
};

struct ViewGraph {
    bool distinct = false;  // known once the hub file is read
    bool hasEdges = false;
    std::vector<ViewSpecies> species;

    // Index of the species with this organism ID or species number; -1 when none.
    int32_t findSpecies(const std::string& key) const;
};

}  // namespace trelvik::view
