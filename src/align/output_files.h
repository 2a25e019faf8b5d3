// Files written under a partial name and renamed when complete, and the
// loop that feeds PAF lines through a converter into such a file.
#pragma once

#include <cstdio>
#include <string>

#include "align/maf_to_paf.h"
#include "align/paf_converter.h"
#include "io/line_reader.h"

namespace trelvik::align {

// A file written as <path>.partial and renamed to <path> by commit(); an
// uncommitted file is removed when the object goes (or by abandon()).
class PartialFile {
public:
    PartialFile() = default;
    ~PartialFile() { abandon(); }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    bool open(const std::string& path, std::string& error);
    bool write(const std::string& text);
    bool commit(std::string& error);
    void abandon();
    bool isOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string partial_;
    bool failed_ = false;
};

// Reads every line of `reader`, converts it, and writes the hit lines to
// `out` (standard output when null) and the PAF lines as read to `copy`
// (when not null). With `maf`, the lines are MAF, made PAF by it first (and
// `copy` gets the PAF made). False with `error` set at the first line that
// cannot be converted, a read error (damaged compressed data included) or a
// write error.
bool convertLines(LineReader& reader, PafConverter& converter, PartialFile* out, PartialFile* copy,
                  std::string& error, MafToPaf* maf = nullptr);

}  // namespace trelvik::align
