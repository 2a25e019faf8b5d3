// The synteny blocks of several genomes drawn one above the other: a bar per
// genome, ribbons between the two sides of each block of neighbours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synteny/blocks.h"
#include "run/view_records.h"

namespace trelvik::view {

// Without a choice of species, the picture draws this many of the first, so
// that it stays a size to read.
inline constexpr size_t kSyntenyDefaultGenomes = 12;
// Ribbons of blocks that are copies of a repeat both genomes hold several
// times (insertion sequences): drawn as a hairline, left out, or drawn as
// any other.
enum class RepeatRibbons { thin, hide, show };

struct SyntenyPlotOptions {
    std::vector<int32_t> species;  // species indexes, top to bottom
    size_t leftOut = 0;            // species of the run not drawn, for the note
    BlockSettings blocks;
    // Each genome's sequences in file order instead of ordered along the
    // genome above (and an assembly's oriented along it).
    bool fileOrder = false;
    RepeatRibbons repeats = RepeatRibbons::thin;
};

// Genomes as bars of their sequences laid end to end, on one scale for all;
// between neighbours, a ribbon for each block of the two, found from the
// upper genome's edges to the lower's, same-strand and inverted blocks in
// their own colours. A block running round a circular origin is one ribbon:
// a circular sequence is drawn from the place that lines its largest block
// up with the genome above. Blocks are found on up to `threads` threads.
std::string syntenyPlotSvg(const ViewGraph& graph, const SyntenyPlotOptions& options, unsigned threads = 1);

}  // namespace trelvik::view
