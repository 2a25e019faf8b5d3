/*
 * Recognises files of an earlier run by their content, asks a program for its version, and
 * explains why recorded hits no longer match the present genomes, aligner or options. The three
 * readsAs functions accept an empty file but not one that fails to open or read. whyStale compares
 * two pair records and returns an empty string when nothing it compares differs; its handling of a
 * changed preset depends on the order in which recordedOptions lists its values.
 */
#include "align/made_before.h"

#include <unistd.h>

#include <charconv>
#include <string_view>
#include <vector>

#include "align/minimap2_runner.h"
#include "io/line_reader.h"

namespace trelvik::align {

namespace {

// The whole text has to be consumed, so "12x", an empty field or a number with a space or plus
// sign before it is refused.
bool isNumber(std::string_view text) {
    double value = 0.0;
    auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && code == std::errc() && end == text.data() + text.size();
}

size_t columnCount(std::string_view line) {
    size_t count = 1;
    for (char c : line) count += c == '\t' ? 1 : 0;
    return count;
}

}  // namespace

// Only the first line is examined: eleven tab-separated columns, all numeric. An empty file
// passes, as a pair may have no hits.
bool readsAsHitsFile(const std::string& path) {
    LineReader reader;
    std::string_view line;
    if (!reader.open(path)) return false;
    if (!reader.next(line)) return !reader.failed();
    // A carriage return left in place would make the last column fail isNumber.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (columnCount(line) != 11) return false;
    // With <= a line that ends in a tab gets one more turn, in which its empty last field is
    // refused. After a last field without a tab, `at` is size + 1 and the loop ends.
    for (size_t at = 0; at <= line.size();) {
        size_t tab = line.find('\t', at);
        if (tab == std::string_view::npos) tab = line.size();
        if (!isNumber(line.substr(at, tab - at))) return false;
        at = tab + 1;
    }
    return true;
}

// Unlike the other two checks this one reads every line, so a single foreign line rejects the
// file. Blank lines are skipped.
bool readsAsHitsList(const std::string& path) {
    LineReader reader;
    std::string_view line;
    if (!reader.open(path)) return false;
    while (reader.next(line)) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (line.find('\t') != std::string_view::npos || !(line.ends_with(".hits") || line.ends_with(".hits.gz")))
            return false;
    }
    return !reader.failed();
}

bool readsAsPaf(const std::string& path) {
    LineReader reader;
    std::string_view line;
    if (!reader.open(path)) return false;
    if (!reader.next(line)) return !reader.failed();
    // PAF has twelve mandatory columns, with optional tags after them, hence at least twelve and
    // not exactly.
    return columnCount(line) >= 12;
}

std::string programVersion(const std::string& program, bool anyStatus) {
    ChildProcess child;
    std::string error;
    if (!child.start({program, "--version"}, "/dev/null", error)) return "unknown";
    std::string text;
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(child.outputFd(), buffer, sizeof buffer);
        // Ends at end of output, on a read error, or once more than 4096 bytes are held; the chunk
        // just read is then dropped.
        if (got <= 0 || text.size() > 4096) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    std::string problem;
    const bool ended = child.wait(problem);
    const std::string first = text.substr(0, text.find('\n'));
    // With anyStatus a program that ends with a failure status still has its first line taken as
    // the version.
    if ((!ended && !anyStatus) || first.empty() || first.find('\t') != std::string::npos) return "unknown";
    return first;
}

// Reasons are tried in order: a changed genome or another aligner is reported alone, while changed
// options and a changed version are joined in one text.
std::string whyStale(const pairs::PairRecord& made, const pairs::PairRecord& now) {
    std::vector<std::string> files;
    if (made.genome1 != now.genome1) files.push_back(now.genomeFile1);
    // When both genomes come from the same file, it is named once.
    if (made.genome2 != now.genome2 && now.genomeFile2 != now.genomeFile1) files.push_back(now.genomeFile2);
    if (!files.empty())
        return files.front() + (files.size() > 1 ? " and " + files.back() + " changed" : std::string(" changed")) +
               " since its hits were made";
    if (made.aligner != now.aligner)
        return "aligner changed since its hits were made: " + now.aligner + " instead of " + made.aligner;
    std::vector<std::string> changes;
    auto change = [&](const std::string& option, const std::string& was, const std::string& is) {
        // Equal values add nothing; a difference reads like "--max-block 5000 instead of
        // --max-block 3000".
        if (was != is) changes.push_back(option + is + " instead of " + option + was);
    };
    const std::vector<std::string>& a = made.alignerOptions;
    const std::vector<std::string>& b = now.alignerOptions;
    // The preset on its own when only it differs, as the user gave it.
    if (a.size() == b.size() && a.size() >= 3 && a[1] == "-x" && b[1] == "-x" &&
        std::equal(a.begin() + 3, a.end(), b.begin() + 3) && a[0] == b[0]) {
        // Also reached when the lists are equal, in which case change adds nothing. If another
        // option differs besides the preset, the branch below quotes both lists in full.
        change("-x ", a[2], b[2]);
    } else if (a != b) {
        changes.push_back(now.aligner + " options " + pairs::joinOptions(b) + " instead of " + pairs::joinOptions(a));
    }
    change("--max-block ", std::to_string(made.maxBlock), std::to_string(now.maxBlock));
    change("--max-indel ", std::to_string(made.maxIndel), std::to_string(now.maxIndel));
    change("--min-length ", std::to_string(made.minLength), std::to_string(now.minLength));
    // Compared as text, so 0.7 and 0.70 would count as a change.
    change("--min-identity ", made.minIdentity, now.minIdentity);
    std::string text;
    if (!changes.empty()) {
        text = "options changed since its hits were made: ";
        for (size_t i = 0; i < changes.size(); ++i) text += (i > 0 ? ", " : "") + changes[i];
    }
    // The version either opens the text itself or follows the options after "; and", so a reader
    // sees both causes at once.
    if (made.alignerVersion != now.alignerVersion)
        text += (text.empty() ? now.aligner + " changed since its hits were made: " : "; and " + now.aligner + " ") +
                now.alignerVersion + " instead of " + made.alignerVersion;
    return text;
}

}  // namespace trelvik::align
