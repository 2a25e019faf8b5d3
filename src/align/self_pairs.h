// Alignments of a species with itself.
#pragma once

#include <cstdint>

namespace trelvik::align {

enum class SelfCase {
    other,     // the two sides belong to different species
    keep,      // one alignment of a repeat pair, kept
    mirror,    // the same pair seen from the other side: dropped
    diagonal,  // a region aligned with itself: dropped
};

// minimap2 aligning a genome with itself reports every repeat pair twice,
// once from each copy, and each sequence with itself (the diagonal). The
// test is made on each block of an alignment: of the two copies of a pair,
// the one kept is the one whose target side comes first: (target toplevel
// number, target start) before (query toplevel number, query start), starts
// being 0-based forward-strand. A block whose two sides start at the same
// place is on the diagonal when it is on the forward strand; on the reverse
// strand it is a palindrome, reported once, and kept.
SelfCase classifySelfAlignment(bool sameSpecies, int32_t targetToplevel, int64_t targetStart,
                               int32_t queryToplevel, int64_t queryStart, bool reverse);

}  // namespace trelvik::align
