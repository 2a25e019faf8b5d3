// What a rerun of trelvik-align needs to know of the files already there:
// whether each is an earlier output of its kind (so that it may be
// replaced), and whether a pair's hits were made as they would be now.
#pragma once

#include <string>

#include "pairs/pair_table.h"

namespace trelvik::align {

// An earlier hits file: empty, or its first line (plain or gzip) reads as a
// hits line, eleven tab-separated numbers.
bool readsAsHitsFile(const std::string& path);

// An earlier hits list: every line names a hits file (ends in ".hits" or
// ".hits.gz", holds no tab).
bool readsAsHitsList(const std::string& path);

// An earlier kept PAF: empty, or its first line has the 12 columns of PAF.
bool readsAsPaf(const std::string& path);

// The first line `program --version` prints; "unknown" when it prints none,
// or fails and `anyStatus` is false (lastz ends its version with status 1).
std::string programVersion(const std::string& program, bool anyStatus = false);

// Empty when `made` (a pair's record) was made as `now` would be: the same
// genome files (size and checksum), aligner, options and aligner version.
// Otherwise why not, for instance "simb.fa.gz changed since its hits were
// made", "options changed since its hits were made: -x asm5 instead of -x
// asm20" or "aligner changed since its hits were made: last instead of minimap2".
std::string whyStale(const pairs::PairRecord& made, const pairs::PairRecord& now);

}  // namespace trelvik::align
