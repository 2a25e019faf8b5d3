/*
 * Passes pieces from the threads that fill them to in-order file writes. A thread calls take,
 * fills the piece and gives it to deliver, whose writing thread returns each buffer through
 * written, moving the window on. addFile and addPiece take no lock, so they must be done before
 * that starts.
 */
#include "parallel/ordered_pieces.h"

#include <algorithm>
#include <utility>

namespace trelvik {

void FilePiece::grow(size_t size) {
    // With 65536 bytes of room, 60000 used and 10000 more wanted, doubling wins: 131072.
    const size_t room = std::max({room_ * 2, used_ + size, size_t{64} << 10});
    auto data = std::make_unique_for_overwrite<char[]>(room);
    if (used_ > 0) std::memcpy(data.get(), data_.get(), used_);
    data_ = std::move(data);
    room_ = room;
}

size_t OrderedPieces::addFile(BufferedFile& out) {
    auto file = std::make_unique<File>();
    file->out = &out;
    files_.push_back(std::move(file));
    return files_.size() - 1;
}

void OrderedPieces::addPiece(size_t index) {
    File& file = *files_[index];
    pieces_.push_back({index, file.pieces.size()});
    file.pieces.push_back(pieces_.size() - 1);
    file.held.emplace_back();
    file.ready.push_back(0);
    done_.push_back(0);
}

FilePiece OrderedPieces::take(size_t i) {
    std::unique_lock lock(mutex_);
    // The first piece not yet written always passes, so the pieces before
    // any waiting one get made and written.
    advanced_.wait(lock, [&] { return i < firstUndone_ + window_; });
    if (spare_.empty()) return {};
    FilePiece piece = std::move(spare_.back());
    spare_.pop_back();
    piece.clear();
    return piece;
}

void OrderedPieces::written(size_t i, FilePiece&& piece) {
    {
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(piece));
        // Files finish pieces out of step, so only an unbroken run moves the window: with 0 and 2
        // done it stops at 1.
        done_[i] = 1;
        while (firstUndone_ < done_.size() && done_[firstUndone_] != 0) ++firstUndone_;
    }
    advanced_.notify_all();
}

void OrderedPieces::deliver(size_t i, FilePiece&& piece) {
    File& file = *files_[pieces_[i].file];
    std::unique_lock lock(file.mutex);
    file.held[pieces_[i].k] = std::move(piece);
    file.ready[pieces_[i].k] = 1;
    // The thread writing this file will come to it.
    if (file.writing) return;
    file.writing = true;
    while (file.next < file.ready.size() && file.ready[file.next] != 0) {
        FilePiece next = std::move(file.held[file.next]);
        file.ready[file.next] = 0;
        const size_t index = file.pieces[file.next];
        // Other threads can deliver during the slow write; `writing` stays set, so none of them
        // writes this file.
        lock.unlock();
        if (next.size() > 0 && !file.failed.load(std::memory_order_relaxed)) {
            file.out->write(next.data(), next.size());
            if (!file.out->good()) file.failed.store(true, std::memory_order_relaxed);
        }
        // Done even for empty pieces and failed files, or take could wait forever.
        written(index, std::move(next));
        lock.lock();
        ++file.next;
    }
    file.writing = false;
}

}  // namespace trelvik
