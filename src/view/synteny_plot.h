// The synteny blocks of several genomes drawn one above the other: a bar per
// genome, ribbons between the two sides of each block of neighbours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/blocks.h"
#include "view/view_records.h"

namespace trelvik::view {

// Without a choice of species, the picture draws this many of the first, so
// that it stays a size to read.
inline constexpr size_t kSyntenyDefaultGenomes = 12;

struct SyntenyPlotOptions {
    std::vector<int32_t> species;  // species indexes, top to bottom
    size_t leftOut = 0;            // species of the run not drawn, for the note
    BlockSettings blocks;
    // Each genome's sequences in file order instead of ordered along the
    // genome above (and an assembly's oriented along it).
    bool fileOrder = false;
};

// Genomes as bars of their sequences laid end to end, on one scale for all;
// between neighbours, a ribbon for each block of the two, found from the
// upper genome's edges to the lower's, same-strand and inverted blocks in
// their own colours. Blocks are found on up to `threads` threads.
std::string syntenyPlotSvg(const ViewGraph& graph, const SyntenyPlotOptions& options, unsigned threads = 1);

}  // namespace trelvik::view
