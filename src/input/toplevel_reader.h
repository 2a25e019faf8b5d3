#pragma once

#include <string>
#include <string_view>

#include "graph/graph.h"

namespace trelvik {

// What the sequence reader does with a toplevel's letters: `skip` reads a
// GenBank file no further than its first line; `count` reads them all for
// the length and its checks without holding them; `keep` also stores them,
// upper-cased, in the toplevel's sequence.
enum class SequenceLetters { skip, count, keep };

// Reads the sequence file of every species of the graph, up to `threads`
// files at a time, appending the toplevels with their owners among
// `processCount` processes, in turn over all species in order. False after
// printing the message of the first species that failed.
bool readToplevels(Graph& graph, int32_t processCount, SequenceLetters letters, unsigned threads = 1);

// Identifier of a FASTA record from its heading line (with its '>').
std::string identifierFromHeading(std::string_view heading);

}  // namespace trelvik
