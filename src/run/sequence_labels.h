// Short names of sequences for pictures: the accession a long NCBI name
// carries, and the words of a heading that tell a genome's sequences apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trelvik::view {

// CP001235.1 of gi|227011820|gb|CP001235.1|; any other name as it is.
std::string_view accessionOf(std::string_view name);

// For each of a genome's sequences, from the descriptions of their FASTA
// headings: "chromosome I" or "plasmid pX" (the words naming a chromosome or
// plasmid) when they differ between the sequences, else the words in which
// its description differs from the others' (a leading and trailing run of
// words they all share left out), when that is short and the genome has no
// more than 8 sequences; empty for a genome of one sequence.
std::vector<std::string> distinctiveParts(const std::vector<std::string_view>& descriptions);

}  // namespace trelvik::view
