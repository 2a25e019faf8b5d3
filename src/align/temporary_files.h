// Files an aligner reads that trelvik-align makes for it beside the hits
// files, each removed when it is no longer needed: FASTA copies of
// species the aligner cannot read as they are, and LAST's index of a
// pair's target.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "align/genomes.h"

namespace trelvik::align {

// An organism ID made safe for a file name.
std::string fileWord(const std::string& id);

// A FASTA copy of a GenBank species for the aligner, removed at the end. Its
// name is made unique, since shards running at once share the folder.
class TemporaryFastas {
public:
    TemporaryFastas() = default;
    ~TemporaryFastas();
    TemporaryFastas(const TemporaryFastas&) = delete;
    TemporaryFastas& operator=(const TemporaryFastas&) = delete;
    // The file the aligner reads for species `index`; empty with `error` set.
    std::string fileFor(const Genomes& genomes, size_t index, const std::string& folder, std::string& error);
    // lastz reads no gzip: every species goes as a plain copy.
    void copyEvery() { plainOnly_ = true; }

private:
    std::map<size_t, std::string> paths_;
    bool plainOnly_ = false;
};

// LAST's index of a pair's target: a folder of its own beside the hits
// files, removed with everything in it when the pair is done.
class IndexFolder {
public:
    IndexFolder() = default;
    ~IndexFolder();
    IndexFolder(const IndexFolder&) = delete;
    IndexFolder& operator=(const IndexFolder&) = delete;
    // The prefix lastdb writes under; empty with `error` set.
    std::string make(const std::string& folder, const std::string& word, std::string& error);

private:
    std::string path_;
};

}  // namespace trelvik::align
