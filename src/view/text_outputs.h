// The text outputs of trelvik-view: node table, BEDPE edges and summary.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "view/hce_table.h"
#include "view/view_records.h"

namespace trelvik::view {

// Which nodes, or which edges by their from side, are written. A region is
// one toplevel, or a stretch of it; nodes whose element range overlaps it
// are kept.
struct RecordFilter {
    int32_t fromSpecies = -1;  // -1: any
    int32_t toSpecies = -1;    // edges only; -1: any
    std::string toplevel;      // sequence name or toplevel identifier; empty: any
    int64_t start = 0;         // 0-based, half-open, on that toplevel
    int64_t end = INT64_MAX;
};

// "ID" or "ID:START-END" with 1-based inclusive positions as in genome
// browsers (commas allowed): chr2:1,001-2,000 keeps bases 1001 to 2000.
// False with `error` set when the text is not one.
bool parseRegion(const std::string& text, RecordFilter& filter, std::string& error);

// One line per node: species, toplevel ID, node number, anchor, strand,
// element start and end (0-based, half-open), edge count. A node whose
// element range does not lie on its sequence (ViewToplevel::holds) is left
// out and counted in `leftOut`. Returns the count written.
int64_t writeNodes(const ViewGraph& graph, const RecordFilter& filter, std::ostream& out, int64_t* leftOut = nullptr);

// What the two ranges of a BEDPE line are: the two aligned regions of the
// edge's hit, or the element ranges of the edge's two nodes.
enum class BedpeRanges { hits, elements };

// One BEDPE line per edge (its from side first): the two ranges (0-based,
// half-open) on their sequences, named as the sequence files spell them,
// the name "<species>:<node>-><species>:<node>", the hit length as score,
// and the two nodes' strands ("." without distinct strands). Lines in the
// order of the first range: species, sequence-file order, start, end.
// An edge with a range that does not lie on its sequence is left out and
// counted in `leftOut`. Formatted on up to `threads` threads. Returns the
// count written.
int64_t writeBedpe(const ViewGraph& graph, const RecordFilter& filter, BedpeRanges ranges, std::ostream& out,
                   unsigned threads = 1, int64_t* leftOut = nullptr);

// The bedtools genome file: name and length of every sequence, of one
// species (species >= 0) or all. Returns the count.
int64_t writeGenome(const ViewGraph& graph, int32_t species, std::ostream& out);

// Bins of node degrees (edge counts) used by the summary and the histogram:
// single values up to 4, then powers of two: 0, 1, 2, 3, 4, 5-8, 9-16, ...
struct DegreeBin {
    int64_t low = 0;
    int64_t high = 0;
    std::string label() const;
};
std::vector<DegreeBin> degreeBins(int64_t maxDegree);
size_t degreeBinOf(int64_t degree);

// Per species and for the whole graph: toplevels, length, nodes, edges,
// degree figures and distribution; edges per species pair from the star
// files, and hits per pair when the counts file was read (`hce` not null).
void writeSummary(const ViewGraph& graph, const std::string& source, const HceTables* hce, std::ostream& out);

}  // namespace trelvik::view
