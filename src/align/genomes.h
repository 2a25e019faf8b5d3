// The species, toplevels and letters that the alignment front end works on,
// as plain records (filled from the configuration by genome_catalog.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trelvik::align {

struct GenomeToplevel {
    int32_t number = 0;  // 1-based record number in the sequence file
    std::string id;      // identifier taken from the heading (or the LOCUS name)
    int64_t length = 0;
    std::string letters;  // upper case, as the sequence reader keeps them
};

struct GenomeSpecies {
    int32_t number = 0;
    std::string organismId;
    std::string sequenceFile;
    bool fasta = true;  // false: a GenBank file, which minimap2 cannot read
    std::vector<GenomeToplevel> toplevels;
};

struct Genomes {
    std::vector<GenomeSpecies> species;
    // Index of the species with this number; -1 when absent.
    int32_t speciesIndex(int32_t number) const;
};

// A toplevel named by its species index and toplevel index.
struct ToplevelRef {
    int32_t species = -1;
    int32_t toplevel = -1;
};

// Toplevel identifiers to the toplevels that carry them.
class NameIndex {
public:
    explicit NameIndex(const Genomes& genomes);
    // Every toplevel whose identifier is `identifier`, in species and file order.
    const std::vector<ToplevelRef>& find(const std::string& identifier) const;

private:
    std::unordered_map<std::string, std::vector<ToplevelRef>> byId_;
    std::vector<ToplevelRef> none_;
};

}  // namespace trelvik::align
