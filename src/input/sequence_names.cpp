/*
 * Collects the record names of a sequence file, telling the format by its first line. A GenBank
 * file gives one entry from its LOCUS line and is read no further; a FASTA file is read to its
 * end, with one entry per heading. firstWord returns views into the text it is given, so names are
 * copied into strings before the next line is read.
 */
#include "input/sequence_names.h"

#include "input/sequence_formats.h"
#include "input/toplevel_reader.h"
#include "io/line_reader.h"
#include "io/stream_numbers.h"

namespace trelvik {

namespace {

std::string_view firstWord(std::string_view text) {
    const char* p = skipStreamSpace(text.data(), text.data() + text.size());
    const char* end = text.data() + text.size();
    const char* start = p;
    while (p != end && !isStreamSpace(*p) && *p != '\r') ++p;
    return {start, static_cast<size_t>(p - start)};
}

}  // namespace

bool readSequenceNames(const std::string& path, std::vector<SequenceName>& names, std::string& error) {
    names.clear();
    LineReader reader;
    if (!reader.open(path)) {
        error = path + ": cannot be opened";
        return false;
    }
    std::string_view line;
    if (!reader.next(line)) {
        error = reader.failed() ? reader.errorText() : path + ": empty";
        return false;
    }
    if (line.starts_with(kGenBankLocus)) {
        const std::string_view rest = line.substr(std::string_view(kGenBankLocus).size());
        const std::string_view name = firstWord(rest);
        // The topology is a word of its own after the molecule type.
        bool circular = false;
        // The views share the line's buffer, so pointer differences give the offset just past each
        // word.
        for (std::string_view words = rest.substr(static_cast<size_t>(name.data() + name.size() - rest.data()));;) {
            const std::string_view word = firstWord(words);
            if (word.empty()) break;
            circular = circular || word == "circular";
            words = words.substr(static_cast<size_t>(word.data() + word.size() - words.data()));
        }
        names.push_back({std::string(name), std::string(name), std::string(), circular});
        return true;
    }
    if (!line.starts_with('>')) {
        error = path + ", line 1: neither a FASTA heading nor a GenBank LOCUS line";
        return false;
    }
    do {
        // In a do-while, `continue` goes to the condition, so the next line is still read.
        if (!line.starts_with('>')) continue;
        const std::string_view name = firstWord(line.substr(1));
        const char* end = line.data() + line.size();
        const char* from = skipStreamSpace(name.data() + name.size(), end);
        while (end > from && isStreamSpace(end[-1])) --end;
        const std::string_view rest(from, static_cast<size_t>(end - from));
        // For ">ref|NC_1.2| Vibrio" the name is "ref|NC_1.2|" and the identifier "NC_1".
        names.push_back(
            {std::string(name), identifierFromHeading(line), std::string(rest.substr(0, kDescriptionChars))});
    } while (reader.next(line));
    // The loop ends on a read error as well as at the end of the file; entries found before an
    // error stay in `names`.
    if (reader.failed()) {
        error = reader.errorText();
        return false;
    }
    return true;
}

}  // namespace trelvik
