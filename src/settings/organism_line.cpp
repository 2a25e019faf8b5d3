/*
 * Cuts one tab-separated species line into its number, organism ID, name, code and sequence file.
 * readSpeciesLine takes the number itself, then calls nextField for each further field, with
 * `from` carrying the place reached from call to call. The first missing field ends the work with
 * a message, and the fields stored before it stay in the entry.
 */
#include <iostream>

#include "io/stream_numbers.h"
#include "settings/setting_values.h"

namespace trelvik {

namespace {

// The next field after `from`: leading tabs skipped (a run of tabs is one
// separator), up to the next tab, or to the line end when allowed.
bool nextField(std::string_view line, size_t& from, bool tabRequired, std::string& field) {
    size_t start = line.find_first_not_of('\t', from);
    if (start == std::string_view::npos) return false;
    size_t end = line.find('\t', start);
    if (end == std::string_view::npos) {
        if (tabRequired) return false;
        end = line.size();
    }
    field = line.substr(start, end - start);
    // Stops on the tab, not after it, as the next call skips it: in "5\tHS\tHuman", from 1 gives
    // "HS" and moves to 4.
    from = end;
    return true;
}

}  // namespace

bool readSpeciesLine(std::string_view line, size_t position, int lineNumber, const std::string& fastapath,
                     SpeciesEntry& species) {
    size_t tab = line.find('\t', position);
    if (tab == std::string_view::npos) {
        std::cout << "Species no. error in config at line " << lineNumber << '\n';
        return false;
    }
    // Text that does not read as a number does not end the line; it leaves the mark -1.
    if (!parseStreamInteger(line.substr(position, tab - position), species.number)) species.number = -1;
    size_t from = tab;
    if (!nextField(line, from, true, species.organismId)) {
        std::cout << "Species id error in config at line " << lineNumber << '\n';
        return false;
    }
    if (!nextField(line, from, true, species.name)) {
        std::cout << "Species name error in config at line " << lineNumber << '\n';
        return false;
    }
    if (!nextField(line, from, true, species.code)) {
        std::cout << "Species code error in config at line " << lineNumber << '\n';
        return false;
    }
    std::string file;
    if (!nextField(line, from, false, file)) {
        std::cout << "Species fasta error in config at line " << lineNumber << '\n';
        return false;
    }
    species.sequenceFile = fastapath + file;
    return true;
}

}  // namespace trelvik
