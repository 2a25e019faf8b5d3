/*
 * Reads one species' sequence file through the toplevel reader and hands out its letters once
 * their number, identifiers and lengths agree with the graph's toplevels.
 */
#include "run/run_letters.h"

#include <iostream>
#include <sstream>

#include "graph/graph.h"
#include "input/toplevel_reader.h"
#include "io/report_line.h"

namespace trelvik::view {

// `species` indexes graph.species and config.species without a range check, so it must be valid in
// both, and both must list the species in the same order.
std::vector<std::string> readSequenceLetters(const ViewGraph& graph, const RunConfig& config, int32_t species) {
    const ViewSpecies& known = graph.species[static_cast<size_t>(species)];
    const std::string& path = config.species[static_cast<size_t>(species)].sequenceFile;
    // A graph of one species, filled with just what identifies it and its file, so that no other
    // sequence file is read.
    Graph read;
    read.species.resize(1);
    read.species[0].number = known.number;
    read.species[0].organismId = known.organismId;
    read.species[0].sequenceFile = path;
    // The reader's messages name the file and line; caught here, as they
    // would go to standard output with the results.
    std::ostringstream caught;
    std::ostream* const saved = reportTarget;
    reportTarget = &caught;
    const bool ok = readToplevels(read, 1, SequenceLetters::keep, 1);
    // Put back before the checks below, whose throws end `caught`.
    reportTarget = saved;
    std::string lines = caught.str();
    if (!ok) {
        const std::string first = lines.substr(0, lines.find('\n'));
        throw InputError(path, first.empty() ? "cannot be read" : first);
    }
    // After a successful read the caught lines are warnings. They are passed on together, with one
    // prefix before the first.
    if (!lines.empty()) std::cerr << "trelvik-view: " << lines;
    std::vector<Toplevel>& toplevels = read.species[0].toplevels;
    if (toplevels.size() != known.toplevels.size()) {
        throw InputError(path, "holds " + std::to_string(toplevels.size()) + " sequences, the dump " +
                                   std::to_string(known.toplevels.size()) + " for " + known.organismId +
                                   " (another sequence file than the run read?)");
    }
    std::vector<std::string> letters(toplevels.size());
    for (size_t t = 0; t < toplevels.size(); ++t) {
        // Compared by position, so the same sequences in another order are refused too.
        if (toplevels[t].id != known.toplevels[t].id || toplevels[t].length != known.toplevels[t].length) {
            throw InputError(path, "sequence " + std::to_string(t + 1) + " is " + toplevels[t].id + " of " +
                                       std::to_string(toplevels[t].length) + " letters, the dump's is " +
                                       known.toplevels[t].id + " of " + std::to_string(known.toplevels[t].length) +
                                       " (another sequence file than the run read?)");
        }
        // A record shorter than its LOCUS line says is read with a warning.
        if (static_cast<int64_t>(toplevels[t].sequence.size()) != known.toplevels[t].length) {
            // The stated length can agree while letters are missing: a record of length 5000
            // holding 4990 letters passes the check above and stops here.
            throw InputError(path, "sequence " + std::to_string(t + 1) + " (" + toplevels[t].id + ") holds " +
                                       std::to_string(toplevels[t].sequence.size()) + " letters, the dump " +
                                       std::to_string(known.toplevels[t].length));
        }
        // Moved, as a copy would hold long sequences twice; `read` is not used for letters
        // afterwards.
        letters[t] = std::move(toplevels[t].sequence);
    }
    return letters;
}

}  // namespace trelvik::view
