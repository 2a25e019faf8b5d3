/*
 * Walks a list of paths and cuts each named file into blocks, one per call of next. The list is
 * read lazily: openNext runs only when no file is open, so a bad entry surfaces after the blocks
 * of the files before it. Once end_ leaves none, every later call returns false.
 */
#include "input/hits_list_blocks.h"

#include <sys/stat.h>

#include <string_view>

#include "input/hit_line.h"

namespace trelvik {

bool BlockSource::next(Block& block, std::vector<char>& text, bool keep) {
    if (end_ != ListEnd::none || (!fileOpen_ && !openNext())) return false;
    block.file = files_.size() - 1;
    bool got = keep ? blocks_.next(text, blockBytes_) : blocks_.skip(blockBytes_);
    if (!got || !keep) text.clear();
    block.readFailed = blocks_.failed();
    // The end of a file shows only when a read yields nothing, so a file read without error closes
    // with an extra empty block: two blocks of text give three.
    block.lastOfFile = !got || block.readFailed;
    if (block.lastOfFile) {
        fileOpen_ = false;
        blocks_.close();
        // failure_ stays empty here; the caller learns of this failure from readFailed.
        if (block.readFailed) end_ = ListEnd::failed;
    }
    return true;
}

bool BlockSource::openNext() {
    if (!list_.isOpen() && !listOpened_) {
        listOpened_ = true;
        if (!list_.open(listPath_)) return fail("Cannot open " + listPath_);
    }
    std::string_view entry;
    while (list_.next(entry)) {
        if (entry.size() > kMaxLineLength) {
            return fail("Line longer than " + std::to_string(kMaxLineLength) + " characters in hits list " +
                        listPath_ + ", line=" + std::to_string(list_.lineNumber()));
        }
        // The line is the path, taken whole, as other inputs without a final
        // carriage return; blank lines name nothing.
        if (!entry.empty() && entry.back() == '\r') entry.remove_suffix(1);
        if (entry.find_first_not_of(" \t") == std::string_view::npos) continue;
        std::string path(entry);
        const long line = list_.lineNumber();
        // A file read twice would count its hits twice; the same file
        // may be spelled otherwise, so it is known by its inode.
        struct stat info {};
        // A path that stat cannot resolve is not reported here but left to the open below.
        if (::stat(path.c_str(), &info) == 0) {
            // try_emplace keeps the earlier entry, so first->second is the line that named the
            // file first.
            const auto [first, fresh] = listed_.try_emplace({info.st_dev, info.st_ino}, line);
            if (!fresh)
                return fail("Hits file " + path + " listed twice in hits list " + listPath_ + ", lines " +
                            std::to_string(first->second) + " and " + std::to_string(line));
        }
        if (!blocks_.open(path)) return fail("Cannot open " + path + " in line " + std::to_string(line));
        files_.push_back(path);
        fileOpen_ = true;
        return true;
    }
    if (list_.failed())
        return fail("Cannot read input file " + listPath_ + ", line=" + std::to_string(list_.lineNumber() + 1));
    end_ = ListEnd::done;
    return false;
}

bool BlockSource::fail(std::string text) {
    failure_ = std::move(text);
    end_ = ListEnd::failed;
    return false;
}

}  // namespace trelvik
