// The text outputs of trelvik-view: node table, BEDPE edges and summary.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "run/hce_table.h"
#include "run/record_filter.h"
#include "run/view_records.h"

namespace trelvik::view {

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

// Per species and for the whole graph: toplevels, length, nodes, edges,
// degree figures and distribution; edges per species pair from the star
// files, and hits per pair when the counts file was read (`hce` not null).
void writeSummary(const ViewGraph& graph, const std::string& source, const HceTables* hce, std::ostream& out);

}  // namespace trelvik::view
