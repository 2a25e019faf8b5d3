/*
 * Makes files and folders for an aligner under unique hidden names and removes them when their
 * owner is destroyed. fileFor either hands back the species' own file or writes its toplevels as
 * FASTA once and remembers the path; make creates a folder and gives a file prefix inside it. Both
 * owners must therefore outlive the programs that read what they made.
 */
#include "align/temporary_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "align/genome_catalog.h"

namespace trelvik::align {

// Different IDs can give the same word ("a b" and "a/b" both give "a_b"), so fileFor adds six
// random characters to the name.
std::string fileWord(const std::string& id) {
    std::string word;
    for (char c : id) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.';
        word += plain ? c : '_';
    }
    return word.empty() ? std::string("species") : word;
}

TemporaryFastas::~TemporaryFastas() {
    for (const auto& entry : paths_) std::remove(entry.second.c_str());
}

std::string TemporaryFastas::fileFor(const Genomes& genomes, size_t index, const std::string& folder,
                                     std::string& error) {
    const GenomeSpecies& s = genomes.species[index];
    if (s.fasta && !plainOnly_) return s.sequenceFile;
    if (auto it = paths_.find(index); it != paths_.end()) return it->second;
    const std::string suffix = ".trelvik-align.fa";
    std::string path = folder + "/." + fileWord(s.organismId) + ".XXXXXX" + suffix;
    // mkostemps fills in the six X in place and needs the suffix length to find them; O_CLOEXEC
    // keeps the descriptor out of programs started meanwhile.
    int fd = ::mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return {};
    }
    // Remembered before anything is written, so that the destructor also removes a half-written
    // file.
    paths_[index] = path;
    std::FILE* out = ::fdopen(fd, "w");
    if (out == nullptr) {
        ::close(fd);
        error = "cannot write " + path;
        return {};
    }
    bool ok = true;
    for (const GenomeToplevel& t : s.toplevels) {
        if (identifierOfSequenceName(t.id) != t.id) {
            std::fclose(out);
            error = "the toplevel name '" + t.id + "' of " + s.sequenceFile + " cannot be a FASTA name";
            return {};
        }
        ok = ok && std::fprintf(out, ">%s\n", t.id.c_str()) > 0;
        for (size_t at = 0; ok && at < t.letters.size(); at += 80) {
            const size_t n = std::min<size_t>(80, t.letters.size() - at);
            ok = std::fwrite(t.letters.data() + at, 1, n, out) == n && std::fputc('\n', out) != EOF;
        }
    }
    // Buffered letters may reach the file only at fclose, so its result counts too; it runs even
    // when ok is already false.
    ok = (std::fclose(out) == 0) && ok;
    if (!ok) {
        error = "cannot write " + path;
        return {};
    }
    return path;
}

IndexFolder::~IndexFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string IndexFolder::make(const std::string& folder, const std::string& word, std::string& error) {
    std::string path = folder + "/." + word + ".XXXXXX";
    if (::mkdtemp(path.data()) == nullptr) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return {};
    }
    path_ = path;
    return path + "/index";
}

}  // namespace trelvik::align
