// What trelvik-compare calls each genome file: an organism ID from the file
// name and a species name from the file's first heading.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trelvik::compare {

// The hub file keeps this many characters of an ID, so IDs are no longer.
inline constexpr size_t kMostIdLength = 35;
// Species names are cut here (at a character's start).
inline constexpr size_t kMostNameLength = 80;

// The file name without its folder and its known endings (.gz, then .fa,
// .fasta, .fna, .gb, .gbk, ...), made of letters, digits, '_', '-' and '.'
// only (any run of other characters becomes one '_'), at most kMostIdLength
// long; "genome" when nothing is left.
std::string idStem(std::string_view path);

// One ID per file, in order: each file's stem, made unique by "_2", "_3",
// ... (within kMostIdLength characters). An ID is also passed over when
// trelvik-align would give two pairs the same hits file name
// ("a_b" + "c" and "a" + "b_c").
// IDs of `earlier` species, which come first, are taken already.
std::vector<std::string> organismIds(const std::vector<std::string>& paths,
                                     const std::vector<std::string>& earlier = {});

// A species name from a heading's description: up to its first comma,
// less a tail that begins with a word such as "chromosome", "plasmid",
// "contig" or "complete" ("Escherichia coli K-12 chromosome, complete
// genome" gives "Escherichia coli K-12"); blanks gathered, at most
// kMostNameLength long. Empty when nothing is left.
std::string nameFromDescription(std::string_view description);

// The name from a genome file (FASTA or GenBank, plain or gzip): the first
// FASTA heading's description, or a GenBank record's ORGANISM line, else its
// DEFINITION. False with `error` set when the file cannot be read or is
// neither format; `name` may come back empty.
bool readGenomeName(const std::string& path, std::string& name, std::string& error);

}  // namespace trelvik::compare
