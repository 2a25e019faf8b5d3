/*
 * Derives two names for a genome: a short id from its file's path, fit for file names, and a
 * readable name from the text at the start of the file. organismIds runs idStem on each path and
 * numbers the results until they clash with no other id or pair of ids. readGenomeName finds the
 * describing text of a FASTA or GenBank file and passes it to nameFromDescription, which cuts it
 * down to the organism. The two paths share no state.
 */
#include "compare/genome_names.h"

#include <algorithm>
#include <array>
#include <set>

#include "io/line_reader.h"

namespace trelvik::compare {

namespace {

// Explicit ASCII ranges keep the answer independent of the locale; bytes of UTF-8 letters are not
// plain.
bool plainCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The ending must be given in lower case, since only the text is folded. The text has to be longer
// than the ending, so a file called just `.fa` keeps its name.
bool endsWithWord(std::string_view text, std::string_view ending) {
    if (text.size() <= ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char a, char b) { return a == lower(b); });
}

// Where a word begins with one of these, the rest describes the sequence,
// not the organism.
constexpr std::array<std::string_view, 9> kSequenceWords{"chromosome", "plasmid",  "contig", "scaffold", "genomic",
                                                         "genome",     "complete", "whole",  "unplaced"};

// Tests the beginning of the word, so `contig00012` and `Chromosomes` match too.
bool sequenceWord(std::string_view word) {
    for (std::string_view start : kSequenceWords) {
        if (word.size() >= start.size() &&
            std::equal(start.begin(), start.end(), word.begin(), [](char a, char b) { return a == lower(b); }))
            return true;
    }
    return false;
}

// Blanks, tabs and control characters gathered into single blanks, none at
// either end.
std::string gathered(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // letters would turn into blanks.
        const bool blank = static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == 0x7f;
        if (blank) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

// Example: `/data/E. coli K-12.fasta.gz` loses its folder, `.gz` and `.fasta`, and becomes
// `E._coli_K-12`.
std::string idStem(std::string_view path) {
    std::string_view name =
        path.substr(path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1);
    // Goes first, as it hides the ending that tells the format. Of those, one at most is removed.
    if (endsWithWord(name, ".gz")) name.remove_suffix(3);
    for (std::string_view ending :
         {".fasta", ".fa", ".fna", ".fas", ".fsa", ".ffn", ".seq", ".gbff", ".gbk", ".gb", ".genbank"}) {
        if (endsWithWord(name, ending)) {
            name.remove_suffix(ending.size());
            break;
        }
    }
    std::string id;
    for (char c : name) {
        if (plainCharacter(c))
            id += c;
        else if (id.empty() || id.back() != '_')
            id += '_';
    }
    // A leading '-' reads as an option, a leading '.' hides the star file.
    const size_t start = id.find_first_not_of(".-");
    id.erase(0, start == std::string::npos ? id.size() : start);
    // Cut before the trailing trim, because the cut itself can leave a `_` or `.` at the end.
    if (id.size() > kMostIdLength) id.resize(kMostIdLength);
    while (!id.empty() && (id.back() == '_' || id.back() == '.')) id.pop_back();
    return id.empty() ? std::string("genome") : id;
}

// Returns ids for `paths` alone, in their order; `earlier` ids are kept as they are and merely
// block names. Joined pairs must differ too: after `a`, `b_c` and `a_b`, the id `c` would make
// `a_b` + `c` equal to `a` + `b_c`, so it becomes `c_2`.
std::vector<std::string> organismIds(const std::vector<std::string>& paths, const std::vector<std::string>& earlier) {
    std::vector<std::string> ids;
    std::set<std::string> taken;
    std::set<std::string> pairNames;
    for (const std::string& id : earlier) {
        for (const std::string& before : ids) pairNames.insert(before + '_' + id);
        ids.push_back(id);
        taken.insert(id);
    }
    for (const std::string& path : paths) {
        const std::string stem = idStem(path);
        std::string id = stem;
        auto clashes = [&](const std::string& candidate) {
            if (taken.count(candidate) > 0) return true;
            for (const std::string& earlier : ids)
                if (pairNames.count(earlier + '_' + candidate) > 0) return true;
            return false;
        };
        for (int n = 2; clashes(id); ++n) {
            // Appended: GCC 12 warns wrongly of overlapping copies in "_" + std::to_string(n).
            std::string suffix(1, '_');
            suffix.append(std::to_string(n));
            // Built from the stem each time, so suffixes don't pile up, and shortened so that stem
            // and suffix together stay within kMostIdLength.
            id = stem.substr(0, std::min(stem.size(), kMostIdLength - suffix.size())) + suffix;
        }
        // Done before the id joins `ids`, so it is not paired with itself.
        for (const std::string& earlier : ids) pairNames.insert(earlier + '_' + id);
        ids.push_back(id);
        taken.insert(id);
    }
    ids.erase(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(earlier.size()));
    return ids;
}

// `Homo sapiens chromosome 1, whole sequence` is cut at the comma, then before `chromosome`,
// leaving `Homo sapiens`. The result may be empty.
std::string nameFromDescription(std::string_view description) {
    std::string text = gathered(description.substr(0, description.find(',')));
    // The first word stays, whatever it is.
    size_t cut = text.size();
    // gathered() left single blanks and none at the end, so a word starts right after each blank.
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
        const size_t end = std::min(text.find(' ', at + 1), text.size());
        if (sequenceWord(std::string_view(text).substr(at + 1, end - at - 1))) {
            cut = at;
            break;
        }
    }
    text.resize(cut);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    if (text.size() > kMostNameLength) {
        // Steps back over UTF-8 continuation bytes, so that the cut never splits a character.
        size_t end = kMostNameLength;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text.resize(end);
        while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    return text;
}

// True with an empty name means the file was readable but names no organism; `error` is set only
// when false is returned.
bool readGenomeName(const std::string& path, std::string& name, std::string& error) {
    name.clear();
    LineReader reader;
    if (!reader.open(path)) {
        error = reader.errorText().empty() ? path + ": cannot be opened" : reader.errorText();
        return false;
    }
    std::string_view line;
    if (!reader.next(line)) {
        error = reader.failed() ? reader.errorText() : path + ": the file is empty";
        return false;
    }
    if (line.starts_with('>')) {
        line.remove_prefix(1);
        // The heading's first word is the sequence's own identifier and is skipped; a heading
        // without more text gives an empty name.
        const size_t blank = line.find_first_of(" \t");
        name = nameFromDescription(blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1));
        return true;
    }
    if (!line.starts_with("LOCUS")) {
        error = path + ", line 1: neither a FASTA heading ('>') nor a GenBank LOCUS line";
        return false;
    }
    std::string definition;
    bool inDefinition = false;
    // Stopping at ORIGIN avoids reading through the sequence that follows it.
    while (reader.next(line) && !line.starts_with("ORIGIN")) {
        if (line.starts_with("DEFINITION")) {
            definition = line.substr(10);
            inDefinition = true;
        } else if (inDefinition && line.starts_with("            ")) {
            definition.append(" ").append(line);
        } else {
            inDefinition = false;
            const size_t start = line.find_first_not_of(' ');
            if (start != std::string_view::npos && start > 0 && line.substr(start).starts_with("ORGANISM")) {
                // ORGANISM wins over DEFINITION; if it yields nothing, reading goes on.
                name = nameFromDescription(line.substr(start + 8));
                if (!name.empty()) return true;
            }
        }
    }
    // A read error also ends the loop, so it is told apart from a normal end before the definition
    // is used.
    if (reader.failed()) {
        error = reader.errorText();
        return false;
    }
    name = nameFromDescription(definition);
    return true;
}

}  // namespace trelvik::compare
