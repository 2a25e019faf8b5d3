// The names of a sequence file's records as the file spells them, for
// outputs that other tools look sequences up in (bedtools, genome browsers).
#pragma once

#include <string>
#include <vector>

namespace trelvik {

struct SequenceName {
    std::string name;        // a FASTA heading's first word, or the LOCUS name of a GenBank file
    std::string identifier;  // what the sequence reader takes from the same heading
    // The rest of a FASTA heading ("Vibrio cholerae O395 chromosome I, complete
    // sequence"), up to kDescriptionChars; empty for GenBank.
    std::string description{};
    bool circular = false;   // a GenBank LOCUS line that says so; a FASTA heading never tells
};

inline constexpr size_t kDescriptionChars = 160;

// The records of a FASTA or GenBank file (plain or gzip-compressed), in
// file order; only heading lines are looked at. False with `error` set
// ("<path>, line <n>: ...") when the file cannot be read or is neither.
bool readSequenceNames(const std::string& path, std::vector<SequenceName>& names, std::string& error);

}  // namespace trelvik
