/*
 * Moves alignment lines from a reader through the converter into buffered output, and keeps an
 * unfinished result from appearing under its final name. A PartialFile goes from open through any
 * number of writes to commit, and its remembered write failure makes commit refuse the file.
 * convertLines fills the files but does not commit them, so the caller decides after its result
 * whether to commit or abandon.
 */
#include "align/output_files.h"

#include <cerrno>
#include <cstring>

namespace trelvik::align {

bool PartialFile::open(const std::string& path, std::string& error) {
    // Must come before partial_ changes, as abandon removes the file that partial_ names at that
    // moment.
    abandon();
    path_ = path;
    partial_ = path + ".partial";
    // Close-on-exec: minimap2s started meanwhile by other pairs keep no handle on it.
    file_ = std::fopen(partial_.c_str(), "wbe");
    failed_ = false;
    if (file_ == nullptr) {
        error = "cannot create " + partial_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// A failure sticks: once a write falls short, later calls return false too, even if their own text
// went out. True means only that stdio took the text; errors from its buffer may first show in
// commit.
bool PartialFile::write(const std::string& text) {
    if (file_ == nullptr) return false;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
    return !failed_;
}

bool PartialFile::commit(std::string& error) {
    if (file_ == nullptr) {
        error = "nothing to write";
        return false;
    }
    bool ok = !failed_ && std::fflush(file_) == 0;
    // The fclose stands on the left so that it runs even when an earlier step failed; its own
    // result counts because closing can still report a write error.
    ok = (std::fclose(file_) == 0) && ok;
    // Cleared before any return below, so that the destructor's abandon does not close the file a
    // second time.
    file_ = nullptr;
    if (!ok) {
        error = "cannot write " + partial_ + ": " + std::strerror(errno);
        std::remove(partial_.c_str());
        return false;
    }
    // On POSIX systems rename replaces an existing file in one step, so a reader of the path sees
    // either the old content or the complete new one.
    if (std::rename(partial_.c_str(), path_.c_str()) != 0) {
        error = "cannot rename " + partial_ + " to " + path_ + ": " + std::strerror(errno);
        std::remove(partial_.c_str());
        return false;
    }
    return true;
}

void PartialFile::abandon() {
    // After a commit file_ is null, so the destructor leaves the renamed file alone.
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    std::remove(partial_.c_str());
}

bool convertLines(LineReader& reader, PafConverter& converter, PartialFile* out, PartialFile* copy,
                  std::string& error, MafToPaf* maf) {
    // 1 MiB, compared below with the hits and the PAF text together, so that memory stays bounded
    // on long inputs without a write per line.
    constexpr size_t kFlushAt = size_t{1} << 20;
    std::string hits;
    std::string paf;
    auto flush = [&]() {
        bool ok = true;
        if (out != nullptr) {
            ok = out->write(hits);
        } else if (!hits.empty()) {
            ok = std::fwrite(hits.data(), 1, hits.size(), stdout) == hits.size();
        }
        // The copy is written even if the hits failed, and `ok` still keeps the earlier failure.
        if (copy != nullptr) ok = copy->write(paf) && ok;
        hits.clear();
        paf.clear();
        if (!ok) error = std::string("cannot write the output: ") + std::strerror(errno);
        return ok;
    };
    std::string_view line;
    std::string made;
    auto mafError = [&](const std::string& message) {
        error = converter.options().sourceName + ":" + std::to_string(reader.lineNumber()) + ": " + message;
        return false;
    };
    while (reader.next(line)) {
        if (maf != nullptr) {
            made.clear();
            std::string message;
            if (!maf->addLine(line, reader.lineNumber(), made, message)) return mafError(message);
            // Only the second sequence line of a block yields a PAF line; after the others there
            // is nothing to convert yet.
            if (made.empty()) continue;
            // Messages of the converter name the line where the block began.
            if (!converter.addLine(std::string_view(made).substr(0, made.size() - 1), maf->blockLine(), hits)) {
                error = converter.error();
                return false;
            }
            // `made` already ends in a newline, which was cut off only for the converter.
            if (copy != nullptr) paf += made;
        } else {
            if (!converter.addLine(line, reader.lineNumber(), hits)) {
                error = converter.error();
                return false;
            }
            if (copy != nullptr) {
                paf.append(line);
                paf += '\n';
            }
        }
        if (hits.size() + paf.size() >= kFlushAt && !flush()) return false;
    }
    // The loop ends the same way at the end of the input and at a read error. Without this test
    // damaged input would pass for a complete one. It precedes finish so that the read error is
    // reported rather than the cut block it may cause.
    if (reader.failed()) {
        error = "cannot read " + converter.options().sourceName + " after line " +
                std::to_string(reader.lineNumber()) + ": " + reader.errorText();
        return false;
    }
    std::string message;
    if (maf != nullptr && !maf->finish(message)) return mafError(message);
    if (!flush()) return false;
    // Standard output has no commit to report a late error, so its buffer is emptied and checked
    // here.
    if (out == nullptr && std::fflush(stdout) != 0) {
        error = std::string("cannot write the output: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace trelvik::align
