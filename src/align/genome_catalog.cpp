/*
 * Fills the front end's plain genome records by running the project's own configuration and
 * sequence readers. The species entries go into a temporary Graph, the sequence reader adds the
 * toplevels, and the results are then moved or copied into Genomes. Standard output is redirected
 * for the whole load.
 */
#include "align/genome_catalog.h"

#include <iostream>
#include <string_view>
#include <utility>

#include "graph/graph.h"
#include "input/sequence_formats.h"
#include "input/toplevel_reader.h"
#include "io/line_reader.h"
#include "settings/configuration.h"
#include "settings/settings.h"

namespace trelvik::align {

namespace {

// The readers print on standard output; while they run, that goes to
// `messages` instead (standard output may carry a hits file).
class RedirectCout {
public:
    explicit RedirectCout(std::ostream& to) : saved_(std::cout.rdbuf(to.rdbuf())) {}
    ~RedirectCout() {
        // Flushed before the swap, while std::cout still writes to the borrowed buffer.
        std::cout.flush();
        std::cout.rdbuf(saved_);
    }
    // A copy would put the saved buffer back a second time.
    RedirectCout(const RedirectCout&) = delete;
    RedirectCout& operator=(const RedirectCout&) = delete;

private:
    std::streambuf* saved_;
};

// A sequence file is read as FASTA unless its first line is a LOCUS line.
bool firstLineIsFasta(const std::string& path) {
    LineReader reader;
    std::string_view first;
    // A file that cannot be opened or has no first line counts as FASTA.
    if (!reader.open(path) || !reader.next(first)) return true;
    return !first.starts_with(kGenBankLocus);
}

}  // namespace

std::string identifierOfSequenceName(std::string_view name) {
    std::string heading;
    heading.reserve(name.size() + 1);
    heading += '>';
    heading += name;
    return identifierFromHeading(heading);
}

bool loadGenomeCatalog(const std::string& configPath, Genomes& genomes, CatalogSettings& out,
                       std::ostream& messages) {
    // Declared first, so it is destroyed last and covers every return below. `messages` must
    // outlive the call.
    RedirectCout redirect(messages);
    Settings settings;
    settings.configFile = configPath;
    if (!readConfiguration(settings, GivenOnCommandLine{})) return false;
    if (settings.species.empty()) {
        std::cout << "No species in configuration file " << configPath << '\n';
        return false;
    }
    Graph graph;
    for (const SpeciesEntry& entry : settings.species) {
        Species species;
        species.number = entry.number;
        species.organismId = entry.organismId;
        species.sequenceFile = entry.sequenceFile;
        graph.species.push_back(std::move(species));
    }
    if (!readToplevels(graph, 1, SequenceLetters::keep)) return false;

    // Cleared only after both readers have succeeded: on failure `genomes` and `out` keep what
    // they held.
    genomes.species.clear();
    for (Species& s : graph.species) {
        GenomeSpecies species;
        species.number = s.number;
        species.organismId = s.organismId;
        species.sequenceFile = s.sequenceFile;
        species.fasta = firstLineIsFasta(s.sequenceFile);
        for (Toplevel& t : s.toplevels) {
            GenomeToplevel toplevel;
            toplevel.number = t.number;
            toplevel.id = t.id;
            toplevel.length = t.length;
            // Moved, because the graph ends with this function and a second copy of the letters
            // would double the memory for them.
            toplevel.letters = std::move(t.sequence);
            species.toplevels.push_back(std::move(toplevel));
        }
        genomes.species.push_back(std::move(species));
    }
    out.hitsList = settings.hits;
    out.minlen = settings.minlen;
    out.maxratio = settings.maxratio;
    return true;
}

}  // namespace trelvik::align
