// The pairs table beside a hits list: one row per hits file, with what it
// was made from (both genome files' size and checksum, the aligner, its
// version and every option) and the pair's figures. Tab-separated, with a heading line
// that starts with '#' and names the columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trelvik::pairs {

struct FileStamp {
    uint64_t size = 0;
    uint64_t checksum = 0;  // XXH3-64 of the bytes
    bool operator==(const FileStamp&) const = default;
};

struct PairRecord {
    std::string hitsFile;  // its name, without the folder
    std::string organism1;  // side 1 (the aligner's target)
    std::string organism2;
    std::string genomeFile1;  // as the configuration names them
    FileStamp genome1;
    std::string genomeFile2;
    FileStamp genome2;
    int64_t letters1 = 0;  // the genomes' letters, for the aligned shares
    int64_t letters2 = 0;
    std::string aligner = "minimap2";  // minimap2, last or lastz
    std::string alignerVersion;
    // The aligner's arguments but for its threads and the two files.
    std::vector<std::string> alignerOptions;
    int32_t maxBlock = 0;
    int32_t maxIndel = 0;
    int32_t minLength = 0;
    std::string minIdentity;  // as given, so that records compare as text
    int64_t alignments = 0;
    int64_t hits = 0;
    int64_t aligned1 = 0;  // distinct letters of each genome in the alignments
    int64_t aligned2 = 0;
    int64_t covered1 = 0;  // ... and in the hits written
    int64_t covered2 = 0;
    int64_t identical = 0;  // identical letter pairs in the hits' aligned columns
    int64_t columns = 0;    // aligned columns of the hits (indel letters not counted)
    // Of the hits of primary alignments: identical letter pairs, and columns
    // with the indel letters inside the hits counted as columns.
    int64_t primaryIdentical = 0;
    int64_t primaryColumns = 0;
    FileStamp hitsStamp;

    // The pair's identity: primaryIdentical / primaryColumns; 0 without hits.
    double identity() const;
    double share1() const;  // aligned1 / letters1
    double share2() const;
};

// Where the table of a hits list lives: beside it, the list's name with its
// last extension replaced by ".pairs.tsv" (out/hits/hits.lst gives
// out/hits/hits.pairs.tsv).
std::string pairTablePath(const std::string& hitsList);

// The first line of the table, which also tells a table from another file.
const std::string& pairTableHeading();

// The table as text, rows in the order given.
std::string formatPairTable(const std::vector<PairRecord>& records);

// Writes the table as <path>.partial and renames it; false with `error`
// naming the file and the system's reason.
bool writePairTable(const std::string& path, const std::vector<PairRecord>& records, std::string& error);

enum class TableRead { absent, read, outdated, foreign, damaged };

// Reads a table, also one of the columns before the aligner was named
// (its hits made by minimap2). `absent` when no file is there; `outdated`
// for a table of other columns (its heading names the same first columns); `foreign` when
// its first line is no such heading (another file under that name);
// `damaged` with `error` ("path:line: ...") for a row that cannot be read.
TableRead readPairTable(const std::string& path, std::vector<PairRecord>& records, std::string& error);

// An aligner's options as one word list, and back (a blank, tab, line end or
// backslash inside an option is written escaped).
std::string joinOptions(const std::vector<std::string>& options);

}  // namespace trelvik::pairs
