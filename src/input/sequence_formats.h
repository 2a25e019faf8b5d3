// The two sequence file formats behind readToplevels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graph/format_limits.h"
#include "graph/graph.h"
#include "io/line_reader.h"
#include "input/toplevel_reader.h"

namespace trelvik {

inline constexpr const char* kGenBankLocus = "LOCUS";
inline constexpr const char* kGenBankOrigin = "ORIGIN";

// Reads the FASTA records of a file whose first line `heading` has been read,
// adding one toplevel per record. False after printing a message. A record
// of more than maxLength letters is refused (tests set a small one).
bool readFastaRecords(LineReader& reader, const std::string& path, std::string_view heading, Species& species,
                      SequenceLetters letters, OwnerCounter& owners, int64_t maxLength = kMaxToplevelLength);

// Reads the one record of a GenBank file whose first line `locus` has been
// read and adds its toplevel. False after printing a message.
bool readGenBankRecord(LineReader& reader, const std::string& path, std::string_view locus, Species& species,
                       SequenceLetters letters, OwnerCounter& owners, int64_t maxLength = kMaxToplevelLength);

// What a FASTA letter line holds besides letters: blanks and tabs, which
// are layout and no letters, and whether any other character than a letter,
// '*' or '-' is there. Written without branches, so that it vectorizes.
struct LetterLineFacts {
    size_t blanks = 0;
    bool other = false;
};
inline LetterLineFacts letterLineFacts(std::string_view piece) {
    // Byte-wide counts over runs of at most 255 bytes: GCC vectorizes those
    // sixteen bytes or more at a time, where a count as wide as the result
    // took a third of the speed on lines of 60 letters.
    size_t blanks = 0;
    unsigned char other = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    size_t left = piece.size();
    while (left > 0) {
        const size_t run = left < 255 ? left : 255;
        unsigned char count = 0;
        for (size_t i = 0; i < run; ++i) {
            const unsigned char c = p[i];
            const auto blank = static_cast<unsigned char>((c == ' ') | (c == '\t'));
            const auto letter = static_cast<unsigned char>(static_cast<unsigned char>((c | 0x20) - 'a') < 26);
            count = static_cast<unsigned char>(count + blank);
            other |= static_cast<unsigned char>(!(blank | letter | (c == '*') | (c == '-')));
        }
        blanks += count;
        p += run;
        left -= run;
    }
    return {blanks, other != 0};
}

// Appends `piece` to `sequence` with a to z made upper case.
inline void appendUpperCase(std::string& sequence, std::string_view piece) {
    size_t at = sequence.size();
    sequence.resize(at + piece.size());
    char* out = sequence.data() + at;
    for (char c : piece) *out++ = (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Appends `piece` less its blanks and tabs, upper case.
inline void appendUpperCaseLetters(std::string& sequence, std::string_view piece) {
    for (const char c : piece)
        if (c != ' ' && c != '\t') sequence.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c);
}

// Messages shared by both formats.
void reportLineTooLong(const std::string& path, long lineNumber);
void reportReadError(const std::string& path, long lineNumber);
// The dump and the outputs name a toplevel by its identifier, so one without
// cannot be read back.
void reportNoIdentifier(const std::string& path, long lineNumber, std::string_view heading);
void reportToplevelTooLong(const std::string& path, long lineNumber, int64_t maxLength);
// A warning: a FASTA letter line holds a character that is no letter, '*',
// '-', blank or tab (a digit, a stray carriage return).
void reportOddLetters(const std::string& path, long lineNumber);

}  // namespace trelvik
