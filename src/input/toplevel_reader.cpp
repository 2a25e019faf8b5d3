#include "input/toplevel_reader.h"

#include <iostream>

#include "io/line_reader.h"
#include "input/sequence_formats.h"

namespace trelvik {

void reportLineTooLong(const std::string& path, long lineNumber) {
    std::cout << "Line longer than " << kMaxLineLength << " characters in input file " << path
              << ", line=" << lineNumber << '\n';
}

void reportReadError(const std::string& path, long lineNumber) {
    std::cout << "Cannot read input file " << path << ", line=" << lineNumber << '\n';
}

void reportNoIdentifier(const std::string& path, long lineNumber, std::string_view heading) {
    if (!heading.empty() && heading.back() == '\r') heading.remove_suffix(1);
    std::cout << "Toplevel without identifier in input file " << path << ", line=" << lineNumber << ": " << heading
              << '\n';
}

void reportToplevelTooLong(const std::string& path, long lineNumber, int64_t maxLength) {
    std::cout << "Toplevel longer than " << maxLength << " letters in input file " << path << ", line=" << lineNumber
              << '\n';
}

bool readToplevels(Graph& graph, int32_t processCount, SequenceLetters letters) {
    // One counter for the whole run, so owners keep turning across species.
    OwnerCounter owners(processCount);
    for (size_t i = 0; i < graph.species.size(); ++i) {
        Species& species = graph.species[i];
        const std::string& path = species.sequenceFile;
        LineReader reader;
        if (!reader.open(path)) {
            std::cout << "Cannot open " << path << '\n';
            return false;
        }
        std::string_view first;
        if (!reader.next(first)) {
            if (reader.failed()) {
                reportReadError(path, 1);
                return false;
            }
            first = {};  // an empty file: its first line is empty
        }
        if (first.size() > kMaxLineLength) {
            reportLineTooLong(path, 1);
            return false;
        }
        bool ok;
        if (first.starts_with(kGenBankLocus)) {
            ok = readGenBankRecord(reader, path, first, species, letters, owners);
        } else if (first.starts_with('>')) {
            ok = readFastaRecords(reader, path, first, species, letters, owners);
        } else {
            std::cout << "Invalid heading: species_no=" << i << " line=" << 1 << '\n';
            return false;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace trelvik
