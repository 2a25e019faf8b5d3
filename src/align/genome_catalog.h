// The one place where the alignment front end meets the project's own
// readers: the configuration file (species numbers, sequence files, the hits
// list, minlen, maxratio) and the sequence files (toplevel numbers,
// identifiers, lengths and letters).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "align/genomes.h"

namespace trelvik::align {

// What the front end takes from the configuration besides the species.
struct CatalogSettings {
    std::string hitsList;  // the hits list named by the configuration
    int32_t minlen = 60;
    float maxratio = 2.2f;
};

// Reads the configuration file and every species' sequence file as trelvik
// reads them. Messages (the readers' own ones included) go to `messages`.
// False after a message.
bool loadGenomeCatalog(const std::string& configPath, Genomes& genomes, CatalogSettings& settings,
                       std::ostream& messages);

// The toplevel identifier that a sequence name (as minimap2 prints it: the
// first word of a FASTA heading) stands for: the sequence reader's rule for
// headings applied to ">" + name, so "NC_000913.3" gives "NC_000913".
std::string identifierOfSequenceName(std::string_view name);

}  // namespace trelvik::align
