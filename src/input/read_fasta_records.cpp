/*
 * Turns the lines of a FASTA file into toplevels, one per heading. Each pass of the outer loop
 * names a record from the heading in hand, then gathers letter lines until the next heading or the
 * end of input, and adds the toplevel to the species. Records added before a failure stay there.
 */
#include <cstdint>

#include "input/sequence_formats.h"
#include "input/toplevel_reader.h"

namespace trelvik {

namespace {
// Surplus capacity worth giving back once a record is complete.
void trimSequence(std::string& sequence) {
    // Slack of up to an eighth of the size plus 64 bytes is left alone: for 800 letters, a
    // capacity of 964 stays and 965 is trimmed.
    if (sequence.capacity() - sequence.size() > sequence.size() / 8 + 64) sequence.shrink_to_fit();
}
}  // namespace

bool readFastaRecords(LineReader& reader, const std::string& path, std::string_view heading, Species& species,
                      SequenceLetters letters, OwnerCounter& owners, int64_t maxLength) {
    std::string currentHeading(heading);
    long headingLine = 1;
    int32_t recordCounter = 1;
    bool warned = false;
    for (;;) {
        Toplevel toplevel;
        toplevel.number = recordCounter;
        toplevel.id = identifierFromHeading(currentHeading);
        if (toplevel.id.empty()) {
            reportNoIdentifier(path, headingLine, currentHeading);
            return false;
        }
        int64_t length = 0;
        bool nextRecord = false;
        std::string_view line;
        while (reader.next(line)) {
            if (line.empty()) continue;
            if (line.front() == '>') {
                if (line.size() > kMaxLineLength) {
                    reportLineTooLong(path, reader.lineNumber());
                    return false;
                }
                // Copied, since the name is taken from it only in the next pass, after this record
                // has been added.
                currentHeading.assign(line);
                headingLine = reader.lineNumber();
                nextRecord = true;
                break;
            }
            // Letter lines may be of any length; a final carriage return,
            // blanks and tabs are no letters.
            if (line.back() == '\r') line.remove_suffix(1);
            const LetterLineFacts facts = letterLineFacts(line);
            // Counted even when letters are not kept, so "ACG T" adds 4 in either mode.
            length += static_cast<int64_t>(line.size() - facts.blanks);
            // Checked before the line is appended, and it keeps the later narrowing to 32 bits
            // within maxLength.
            if (length > maxLength) {
                reportToplevelTooLong(path, reader.lineNumber(), maxLength);
                return false;
            }
            // Once per file: a file with one such line usually has many.
            if (facts.other && !warned) {
                reportOddLetters(path, reader.lineNumber());
                warned = true;
            }
            if (letters == SequenceLetters::keep) {
                if (facts.blanks == 0)
                    appendUpperCase(toplevel.sequence, line);
                else
                    appendUpperCaseLetters(toplevel.sequence, line);
            }
        }
        // The loop also ends on a read error, which must not pass for the end of the last record.
        if (!nextRecord && reader.failed()) {
            reportReadError(path, reader.lineNumber() + 1);
            return false;
        }
        toplevel.length = static_cast<int32_t>(length);
        trimSequence(toplevel.sequence);
        addToplevel(species, std::move(toplevel), owners);
        // The last record has no heading after it; a heading without letters still gives a
        // toplevel of length 0.
        if (!nextRecord) return true;
        ++recordCounter;
    }
}

}  // namespace trelvik
