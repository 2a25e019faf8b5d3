// All outputs of a run take their final names together. Each was written
// under its partial name; once all are complete, a journal listing them is
// put beside the dump (itself under a partial name first, so that it is
// there whole or not at all), then every partial file is renamed, then the
// journal is removed. A run killed among the renames leaves the journal, and
// the next run on the same outputs finishes the renames before anything
// else (rolls forward): every file the journal names was complete before
// the journal was written, so finishing gives the new result whole, where
// undoing would need a copy of every old file kept until the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trelvik {

// The first line of a commit journal.
inline constexpr std::string_view kJournalHeading =
    "# trelvik commit: each line names a file whose partial file takes its name";

// Renames the partial file of every path of `finals` to the path. With a
// journal path, the journal is written first and removed after the last
// rename; without one (a single file) the rename alone does it. False when
// a step fails: `failed` is the index in `finals` of the file that could not
// take its name (finals.size() for the journal itself), `error` the reason;
// the journal then stays for the next run to finish.
bool commitOutputs(const std::string& journal, const std::vector<std::string>& finals, size_t& failed,
                   std::string& error);

enum class EarlierCommit { none, finished, failed };

// Finishes the commit a journal at `journal` records, if there is one:
// renames the partial files still there and removes the journal. `named`
// counts the files renamed; `error` names what failed.
EarlierCommit finishEarlierCommit(const std::string& journal, size_t& named, std::string& error);

// A folder or a special file stands under `path`, which a rename would
// refuse or replace; a regular file, a link or nothing is fine.
bool blocksRename(const std::string& path);

}  // namespace trelvik
