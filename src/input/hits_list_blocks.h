// The hits list and its files read as blocks of whole lines, in list order.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "io/line_blocks.h"
#include "io/line_reader.h"

namespace trelvik {

// A block of whole lines of one hits file, in list order; the last block of
// a file says so (and whether the file could not be read to its end). Its
// text is held apart: it is done with once parsed.
struct Block {
    size_t file = 0;
    bool lastOfFile = false;
    bool readFailed = false;
};

enum class ListEnd { none, done, failed };

// Walks the hits list and its files, handing out blocks in order.
class BlockSource {
public:
    BlockSource(std::string listPath, size_t blockBytes) : listPath_(std::move(listPath)), blockBytes_(blockBytes) {}

    // False at the end of the list or at a failure, whose message `failure`
    // holds, to be printed once the blocks before it are done. A file's last
    // block (empty for an empty file) says so; after a read failure it is
    // the last block of all. A block another process parses (`keep` false)
    // is passed over without its text.
    bool next(Block& block, std::vector<char>& text, bool keep);

    const std::vector<std::string>& files() const { return files_; }
    ListEnd end() const { return end_; }
    const std::string& failure() const { return failure_; }

private:
    // Opens the next file of the list; false at its end or a failure.
    bool openNext();
    bool fail(std::string text);

    std::string listPath_;
    size_t blockBytes_;
    LineReader list_;
    bool listOpened_ = false;
    LineBlocks blocks_;
    bool fileOpen_ = false;
    std::vector<std::string> files_;
    std::map<std::pair<dev_t, ino_t>, long> listed_;  // the list line of each file
    ListEnd end_ = ListEnd::none;
    std::string failure_;
};

}  // namespace trelvik
