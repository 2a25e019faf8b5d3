// Reads a text file (plain or gzip-compressed) in blocks of whole lines, for
// readers that hand the lines of one block to one thread or process.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/gzip_source.h"

namespace trelvik {

class LineBlocks {
public:
    bool open(const std::string& path);
    void close() { source_.close(); }

    // The next block into `block`: the lines up to and including the first
    // line end at or past byte `size`, so that the cuts depend on the file
    // alone, never on how much one read returned. The file's last line may
    // lack its end. After a read error the block holds the whole lines read
    // before it. False when nothing is left.
    bool next(std::vector<char>& block, size_t size);
    // Passes over the block next() would hand out, reading only what lies
    // past byte `size` up to its cut where the file allows. False when
    // nothing is left.
    bool skip(size_t size);

    // True after a hard read error; what was read before it was handed out.
    bool failed() const { return error_; }

private:
    GzipSource source_;
    std::vector<char> carry_;
    bool eof_ = false;
    bool error_ = false;
};

// Calls line(text) for each line of `block`, the line end excluded; the
// last line may lack its end.
template <typename Each>
void forEachLine(const std::vector<char>& block, Each&& line) {
    const char* at = block.data();
    const char* end = at + block.size();
    while (at < end) {
        const char* stop = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        if (stop == nullptr) stop = end;
        if (!line(std::string_view(at, static_cast<size_t>(stop - at)))) return;
        at = stop + 1;
    }
}

}  // namespace trelvik
