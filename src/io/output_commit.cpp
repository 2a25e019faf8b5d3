/*
 * Moves finished outputs to their final names by rename, with the journal's list of paths as the
 * one thing handed from a broken run to the next. commitOutputs writes the list and works through
 * the same files; finishEarlierCommit reads it back and does only the renames still open, so it
 * can itself be interrupted and repeated. It has to run before new partial files appear under the
 * listed names, since it would rename those too.
 */
#include "io/output_commit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "io/buffered_file.h"
#include "io/partial_files.h"

namespace trelvik {

namespace {

bool rename(const std::string& from, const std::string& to, std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = to + ": " + std::strerror(errno);
    return false;
}

}  // namespace

bool blocksRename(const std::string& path) {
    struct stat info {};
    // lstat looks at a link itself, so a link to a folder does not count as a folder here.
    if (::lstat(path.c_str(), &info) != 0) return false;
    return !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode);
}

bool commitOutputs(const std::string& journal, const std::vector<std::string>& finals, size_t& failed,
                   std::string& error) {
    // A return before the renames thus points at the journal: with three files, 3 means the
    // journal and 1 the second file.
    failed = finals.size();
    if (!journal.empty()) {
        // Absolute, so that a run from another folder can finish it.
        BufferedFile out(0);
        const std::string partial = partialName(journal);
        if (!out.create(partial)) {
            error = partial + ": " + out.failure();
            return false;
        }
        out.put(kJournalHeading);
        out.put('\n');
        std::error_code ignored;
        for (const std::string& path : finals) {
            out.put(std::filesystem::absolute(path, ignored).string());
            out.put('\n');
        }
        if (!out.close()) {
            error = partial + ": " + out.failure();
            ::unlink(partial.c_str());
            return false;
        }
        // No output has changed its name up to here.
        if (!rename(partial, journal, error)) return false;
    }
    for (size_t i = 0; i < finals.size(); ++i) {
        if (!rename(partialName(finals[i]), finals[i], error)) {
            failed = i;
            return false;
        }
    }
    if (!journal.empty()) ::unlink(journal.c_str());
    return true;
}

EarlierCommit finishEarlierCommit(const std::string& journal, size_t& named, std::string& error) {
    named = 0;
    std::ifstream in(journal);
    if (!in.is_open()) return EarlierCommit::none;
    std::string line;
    if (!std::getline(in, line) || line != kJournalHeading) {
        error = journal + ": not a commit journal";
        return EarlierCommit::failed;
    }
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::string partial = partialName(line);
        // Gone: renamed before the run that wrote the journal ended.
        struct stat info {};
        if (::lstat(partial.c_str(), &info) != 0) continue;
        if (!rename(partial, line, error)) return EarlierCommit::failed;
        ++named;
    }
    // The loop ends on a read error as on the end of the file; removing the journal then would
    // lose the paths not yet read.
    if (in.bad()) {
        error = journal + ": cannot be read";
        return EarlierCommit::failed;
    }
    ::unlink(journal.c_str());
    return EarlierCommit::finished;
}

}  // namespace trelvik
