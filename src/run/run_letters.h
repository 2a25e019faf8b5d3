// The letters of a species' sequences, for outputs that write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/run_files.h"
#include "run/view_records.h"

namespace trelvik::view {

// Species `species`'s sequences by toplevel, upper case, read from its
// sequence file (FASTA or GenBank, plain or gzip-compressed) by the run's
// own reader and checked against the dump's toplevels. InputError naming
// the file when it cannot be read or holds other sequences.
std::vector<std::string> readSequenceLetters(const ViewGraph& graph, const RunConfig& config, int32_t species);

}  // namespace trelvik::view
