#include <cstdint>

#include "input/sequence_formats.h"
#include "input/toplevel_reader.h"

namespace trelvik {

namespace {
// Surplus capacity worth giving back once a record is complete.
void trimSequence(std::string& sequence) {
    if (sequence.capacity() - sequence.size() > sequence.size() / 8 + 64) sequence.shrink_to_fit();
}
}  // namespace

bool readFastaRecords(LineReader& reader, const std::string& path, std::string_view heading, Species& species,
                      SequenceLetters letters, OwnerCounter& owners, int64_t maxLength) {
    std::string currentHeading(heading);
    long headingLine = 1;
    int32_t recordCounter = 1;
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
                currentHeading.assign(line);
                headingLine = reader.lineNumber();
                nextRecord = true;
                break;
            }
            // Letter lines may be of any length; only a final carriage return
            // is not a letter.
            if (line.back() == '\r') line.remove_suffix(1);
            length += static_cast<int64_t>(line.size());
            if (length > maxLength) {
                reportToplevelTooLong(path, reader.lineNumber(), maxLength);
                return false;
            }
            if (letters == SequenceLetters::keep) appendUpperCase(toplevel.sequence, line);
        }
        if (!nextRecord && reader.failed()) {
            reportReadError(path, reader.lineNumber() + 1);
            return false;
        }
        toplevel.length = static_cast<int32_t>(length);
        trimSequence(toplevel.sequence);
        addToplevel(species, std::move(toplevel), owners);
        if (!nextRecord) return true;
        ++recordCounter;
    }
}

}  // namespace trelvik
