#pragma once

#include <string>
#include <string_view>

#include "graph/graph.h"

namespace trelvik {

// Reads the sequence file of every species of the graph in order, appending
// the toplevels with their owners among `processCount` processes. False
// after printing a message.
bool readToplevels(Graph& graph, int32_t processCount, bool keepSequence);

// Identifier of a FASTA record from its heading line (with its '>').
std::string identifierFromHeading(std::string_view heading);

}  // namespace trelvik
