/*
 * Orders the two sides of a block by toplevel, then by start, so that one of two mirrored reports
 * is kept.
 */
#include "align/self_pairs.h"

namespace trelvik::align {

SelfCase classifySelfAlignment(bool sameSpecies, int32_t targetToplevel, int64_t targetStart,
                               int32_t queryToplevel, int64_t queryStart, bool reverse) {
    if (!sameSpecies) return SelfCase::other;
    if (targetToplevel != queryToplevel) return targetToplevel < queryToplevel ? SelfCase::keep : SelfCase::mirror;
    // Starts 100 and 500 give keep; seen from the other copy, 500 and 100 give mirror.
    if (targetStart < queryStart) return SelfCase::keep;
    if (targetStart > queryStart) return SelfCase::mirror;
    return reverse ? SelfCase::keep : SelfCase::diagonal;
}

}  // namespace trelvik::align
