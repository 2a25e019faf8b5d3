#include <cstdint>
#include <iostream>

#include "input/sequence_formats.h"
#include "io/report_line.h"
#include "io/stream_numbers.h"
#include "io/text_constants.h"

namespace trelvik {

namespace {

// The next white-space delimited word at p (empty when none is left).
std::string_view nextWord(const char*& p, const char* end) {
    p = skipStreamSpace(p, end);
    const char* start = p;
    while (p != end && !isStreamSpace(*p)) ++p;
    return {start, static_cast<size_t>(p - start)};
}

// A letter line: a position number, then at most six words of letters.
// Returns how many letters the line holds; appends them to `sequence` unless
// it is null.
int64_t readLetterLine(std::string* sequence, std::string_view line) {
    const char* p = line.data();
    const char* end = p + line.size();
    int64_t position = 0;
    int64_t count = 0;
    if (!readStreamInteger(p, end, position)) return count;
    for (int word = 0; word < 6; ++word) {
        std::string_view letters = nextWord(p, end);
        if (letters.empty()) break;
        count += static_cast<int64_t>(letters.size());
        if (sequence != nullptr) appendUpperCase(*sequence, letters);
    }
    return count;
}

}  // namespace

bool readGenBankRecord(LineReader& reader, const std::string& path, std::string_view locus, Species& species,
                       SequenceLetters letters, OwnerCounter& owners, int64_t maxLength) {
    Toplevel toplevel;
    toplevel.number = 1;
    const std::string_view heading = locus;
    locus.remove_prefix(std::string_view(kGenBankLocus).size());
    const char* p = locus.data();
    const char* end = p + locus.size();
    toplevel.id = std::string(nextWord(p, end));
    if (toplevel.id.empty()) {
        reportNoIdentifier(path, 1, heading);
        return false;
    }
    // A missing length reads as 0; one that is there must be usable, or the
    // letters would be checked against a length that was never given.
    const char* lengthAt = skipStreamSpace(p, end);
    int64_t length = 0;
    if (lengthAt != end) {
        const std::string_view word = nextWord(p, end);
        const char* q = word.data();
        if (!readStreamInteger(q, word.data() + word.size(), length) || length < 0 || length > maxLength) {
            reportLine("Invalid LOCUS length in input file ", path, ", line=1: ", word, " (a whole number from 0 to ",
                       maxLength, " is needed)");
            return false;
        }
        toplevel.length = static_cast<int32_t>(length);
    }

    if (letters != SequenceLetters::skip) {
        std::string* kept = letters == SequenceLetters::keep ? &toplevel.sequence : nullptr;
        int64_t letterCount = 0;
        std::string_view line;
        bool inLetters = false;
        while (reader.next(line)) {
            if (line.size() > kMaxLineLength) {
                reportLineTooLong(path, reader.lineNumber());
                return false;
            }
            if (!inLetters) {
                inLetters = line.starts_with(kGenBankOrigin);
                continue;
            }
            if (line.starts_with(kCommentMark)) break;
            letterCount += readLetterLine(kept, line);
            if (letterCount > maxLength) {
                reportToplevelTooLong(path, reader.lineNumber(), maxLength);
                return false;
            }
        }
        if (reader.failed()) {
            reportReadError(path, reader.lineNumber() + 1);
            return false;
        }
        if (letterCount != toplevel.length) {
            reportLine("Sequence length mismatch in ", path, ": ", letterCount, " vs ", toplevel.length);
        }
    }
    addToplevel(species, std::move(toplevel), owners);
    return true;
}

}  // namespace trelvik
