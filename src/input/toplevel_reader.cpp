/*
 * Fills the species of a graph from their sequence files. Each species is one task, which opens
 * the file, tells GenBank from FASTA by the first line and hands the open reader, with that line,
 * to the matching format reader. Once every task has succeeded, a second pass over the finished
 * graph sets the owners. The report functions print the messages, each with the path and line
 * number.
 */
#include "input/toplevel_reader.h"

#include "io/line_reader.h"
#include "io/report_line.h"
#include "input/sequence_formats.h"
#include "parallel/ordered_tasks.h"

namespace trelvik {

void reportLineTooLong(const std::string& path, long lineNumber) {
    reportLine("Line longer than ", kMaxLineLength, " characters in input file ", path, ", line=", lineNumber);
}

void reportReadError(const std::string& path, long lineNumber) {
    reportLine("Cannot read input file ", path, ", line=", lineNumber);
}

void reportNoIdentifier(const std::string& path, long lineNumber, std::string_view heading) {
    // A file with CRLF line ends leaves '\r' on the heading; cut here, it does not end up in the
    // message.
    if (!heading.empty() && heading.back() == '\r') heading.remove_suffix(1);
    reportLine("Toplevel without identifier in input file ", path, ", line=", lineNumber, ": ", heading);
}

void reportToplevelTooLong(const std::string& path, long lineNumber, int64_t maxLength) {
    reportLine("Toplevel longer than ", maxLength, " letters in input file ", path, ", line=", lineNumber);
}

void reportOddLetters(const std::string& path, long lineNumber) {
    reportLine("Warning: characters other than letters, '*' and '-' in input file ", path, ", line=", lineNumber,
               " (they count as letters; later lines of the file are not named)");
}

namespace {

bool readSpecies(Species& species, size_t index, SequenceLetters letters, OwnerCounter& owners) {
    const std::string& path = species.sequenceFile;
    LineReader reader;
    if (!reader.open(path)) {
        reportLine("Cannot open ", path);
        return false;
    }
    std::string_view first;
    if (!reader.next(first)) {
        // next() gives false both at the end of the file and on an error, and failed() tells them
        // apart. An empty file goes on and ends at the invalid heading message below.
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
    // The reader already stands behind the first line, so the line is passed along with it.
    if (first.starts_with(kGenBankLocus)) return readGenBankRecord(reader, path, first, species, letters, owners);
    if (first.starts_with('>')) return readFastaRecords(reader, path, first, species, letters, owners);
    reportLine("Invalid heading: species_no=", index, " line=", 1);
    return false;
}

}  // namespace

bool readToplevels(Graph& graph, int32_t processCount, SequenceLetters letters, unsigned threads) {
    // The files are read side by side; messages come out in species order,
    // and the first species that fails ends the reading, as if read in turn.
    const size_t count = graph.species.size();
    // One counter for each species, so tasks on different threads share none. Owners taken from
    // them are provisional and overwritten below.
    std::vector<OwnerCounter> local(count, OwnerCounter(processCount));
    const bool read = runOrderedTasks(
        count, taskThreads(count, threads), [](size_t) {},
        [&](size_t i) { return readSpecies(graph.species[i], i, letters, local[i]); },
        [](size_t, bool ok) { return ok; });
    if (!read) return false;
    // One counter for the whole run, so owners keep turning across species.
    OwnerCounter owners(processCount);
    // This has to wait for all files: where a species starts in the turn depends on how many
    // toplevels the species before it have.
    for (Species& species : graph.species)
        for (Toplevel& toplevel : species.toplevels) toplevel.owner = owners.next();
    return true;
}

}  // namespace trelvik
