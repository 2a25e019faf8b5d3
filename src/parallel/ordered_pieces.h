// Large output files made in pieces on several threads and written each in
// order. A buffered write to a file holds the file's lock while it copies
// into the page cache, so writing one file from several threads gains
// nothing; making its bytes does. The thread that completes the next piece
// of a file writes it, and any complete pieces after it, while the others go
// on making pieces: the files are written side by side, each by one thread
// at a time and in order, so a checksum taken as the bytes go out is that of
// one writer.
#pragma once

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "io/buffered_file.h"

namespace trelvik {

// The bytes of one piece, with the writing calls of BufferedFile.
class FilePiece {
public:
    char* reserve(size_t size) {
        if (room_ - used_ < size) grow(size);
        return data_.get() + used_;
    }
    void commit(size_t size) { used_ += size; }
    void write(const void* data, size_t size) {
        if (size == 0) return;
        std::memcpy(reserve(size), data, size);
        used_ += size;
    }
    void put(std::string_view text) { write(text.data(), text.size()); }
    void put(char c) {
        *reserve(1) = c;
        ++used_;
    }
    void number(int64_t value) {
        char* at = reserve(24);
        used_ += static_cast<size_t>(std::to_chars(at, at + 24, value).ptr - at);
    }
    const char* data() const { return data_.get(); }
    size_t size() const { return used_; }
    void clear() { used_ = 0; }

private:
    void grow(size_t size);

    std::unique_ptr<char[]> data_;
    size_t used_ = 0;
    size_t room_ = 0;
};

// A window of this many pieces per thread keeps every thread busy while
// a writer catches up.
constexpr size_t kPiecesPerThread = 3;

class OrderedPieces {
public:
    // At most `window` pieces, counted from the first not yet written, are
    // made or held at once: a writer slower than the threads making pieces
    // would otherwise have them pile up (hundreds of megabytes of fresh
    // memory on the bench set).
    explicit OrderedPieces(size_t window) : window_(window < 1 ? 1 : window) {}

    // A file, open; its index for addPiece.
    size_t addFile(BufferedFile& out);
    // The next piece of `file`; pieces are numbered in the order they are added,
    // which is the order they are to be made in.
    void addPiece(size_t file);
    size_t pieceCount() const { return pieces_.size(); }

    // An empty piece to make piece i in, reusing the room of one already
    // written; waits while i is `window` or more pieces past the first not
    // yet written.
    FilePiece take(size_t i);
    // Piece i, complete (or left empty once its file failed): written now
    // when every piece of its file before it is, else kept until they are.
    // Safe to call from several threads.
    void deliver(size_t i, FilePiece&& piece);
    // Piece i cannot be made: its file counts as failed, and the pieces
    // after it go on.
    void abandon(size_t i) {
        files_[pieces_[i].file]->failed.store(true, std::memory_order_relaxed);
        deliver(i, FilePiece{});
    }
    // A write to the file of piece i failed: its later pieces need not be made.
    bool failed(size_t i) const { return files_[pieces_[i].file]->failed.load(std::memory_order_relaxed); }

private:
    struct File {
        BufferedFile* out = nullptr;
        std::vector<size_t> pieces;  // in order
        std::vector<FilePiece> held;
        std::vector<char> ready;
        size_t next = 0;
        bool writing = false;
        std::atomic<bool> failed{false};
        std::mutex mutex;
    };
    struct Place {
        size_t file;
        size_t k;  // of the file's pieces
    };
    void written(size_t i, FilePiece&& piece);

    size_t window_;
    std::vector<std::unique_ptr<File>> files_;
    std::vector<Place> pieces_;
    std::mutex mutex_;  // for what follows
    std::condition_variable advanced_;
    std::vector<char> done_;
    size_t firstUndone_ = 0;
    std::vector<FilePiece> spare_;
};

}  // namespace trelvik
