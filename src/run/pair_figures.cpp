/*
 * Matches each pair of configured species with its row in the pairs table and passes the figures
 * on as TSV, distances, a tree or a printed table. readPairFigures comes first, and the others
 * need the same configuration, because a PairFigure names its species by index. A pair without a
 * row stays in the list with known false, and each output has its own mark for it: NA, a dash or
 * distance 1.
 */
#include "run/pair_figures.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <utility>

#include "pairs/pair_table.h"
#include "run/neighbour_joining.h"
#include "run/text_lines.h"
#include "run/view_records.h"

namespace trelvik::view {

namespace {

std::string decimals(double value, int digits) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

}  // namespace

PairFigures readPairFigures(const RunConfig& config) {
    PairFigures figures;
    figures.table = pairs::pairTablePath(config.hits);
    std::vector<pairs::PairRecord> rows;
    std::string error;
    switch (pairs::readPairTable(figures.table, rows, error)) {
        // A missing table is no error: present stays false.
        case pairs::TableRead::absent: break;
        case pairs::TableRead::outdated:
            throw InputError(figures.table, "was written by another version of trelvik-align (trelvik-align --redo "
                                            "writes it anew)");
        case pairs::TableRead::foreign:
            throw InputError(figures.table, "is no pairs table of trelvik-align (its first line is not the heading)");
        case pairs::TableRead::damaged: {
            // "path:line: what" as the reader says it.
            const size_t colon = error.find(": ", figures.table.size());
            // The search starts behind the path, so a ": " inside the path is not taken for the
            // separator. "t.tsv:7: bad share" splits into "t.tsv:7" and "bad share"; a message
            // without a separator is passed whole in both places.
            throw InputError(error.substr(0, colon), colon == std::string::npos ? error : error.substr(colon + 2));
        }
        case pairs::TableRead::read: figures.present = true; break;
    }
    // Points into rows, which must not grow or shrink while the map is in use.
    std::map<std::pair<std::string, std::string>, const pairs::PairRecord*> byPair;
    // If a pair of names occurs twice in the same order, the later row wins.
    for (const pairs::PairRecord& r : rows) byPair[{r.organism1, r.organism2}] = &r;
    for (size_t a = 0; a < config.species.size(); ++a) {
        // Starting at a + 1 gives each pair once with first < second: 4 species make 6 pairs.
        for (size_t b = a + 1; b < config.species.size(); ++b) {
            PairFigure figure{a, b, false, 0.0, 0.0, 0.0};
            const std::string& first = config.species[a].organismId;
            const std::string& second = config.species[b].organismId;
            // The pair as aligned, or aligned in the other order before.
            if (auto it = byPair.find({first, second}); it != byPair.end()) {
                figure = {a, b, true, it->second->identity(), it->second->share1(), it->second->share2()};
                // Kept as an index and not a pointer, so that it also holds in a copy of the
                // figures.
                figure.row = static_cast<size_t>(it->second - rows.data());
            } else if (auto back = byPair.find({second, first}); back != byPair.end()) {
                // The shares change places, since share1 belongs to the row's organism1, which is
                // species b here.
                figure = {a, b, true, back->second->identity(), back->second->share2(), back->second->share1()};
                figure.row = static_cast<size_t>(back->second - rows.data());
            }
            figures.pairs.push_back(figure);
        }
    }
    // Moved only after the last lookup through byPair; the row indexes stay valid because the
    // order does not change.
    figures.rows = std::move(rows);
    return figures;
}

void writePairFigures(const RunConfig& config, const PairFigures& figures, std::ostream& out) {
    out << "#organism1\torganism2\tidentity\taligned_share1\taligned_share2\n";
    for (const PairFigure& p : figures.pairs) {
        out << config.species[p.first].organismId << '\t' << config.species[p.second].organismId << '\t';
        if (p.known)
            out << decimals(p.identity, 6) << '\t' << decimals(p.share1, 6) << '\t' << decimals(p.share2, 6) << '\n';
        else
            out << "NA\tNA\tNA\n";
    }
}

// An identity of 0.9 becomes distance 0.1. Both halves are filled and the diagonal stays 0, as
// neighbourJoining reads full rows.
std::vector<std::vector<double>> identityDistances(const RunConfig& config, const PairFigures& figures) {
    const size_t n = config.species.size();
    std::vector<std::vector<double>> distance(n, std::vector<double>(n, 0.0));
    for (const PairFigure& p : figures.pairs)
        distance[p.first][p.second] = distance[p.second][p.first] = p.known ? 1.0 - p.identity : 1.0;
    return distance;
}

size_t writeIdentityTree(const RunConfig& config, const PairFigures& figures, std::ostream& out) {
    std::vector<std::string> names;
    // The names must be in the configuration's order, which is also the row order of the
    // distances.
    for (const ConfiguredSpecies& s : config.species) names.push_back(s.organismId);
    size_t unknown = 0;
    // Counted for the caller, because the tree text does not show which distances were only
    // assumed.
    for (const PairFigure& p : figures.pairs) unknown += p.known ? 0 : 1;
    out << neighbourJoiningNewick(names, identityDistances(config, figures));
    return unknown;
}

void printPairFigures(const RunConfig& config, const PairFigures& figures, std::ostream& out) {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"species 1", "species 2", "identity", "aligned share 1", "aligned share 2"});
    for (const PairFigure& p : figures.pairs) {
        rows.push_back({config.species[p.first].organismId, config.species[p.second].organismId});
        // An identity of 0.9876 prints as "98.76 %".
        for (double v : {p.identity, p.share1, p.share2}) rows.back().push_back(p.known ? decimals(100 * v, 2) + " %" : "-");
    }
    printTable(rows, 2, out);
}

}  // namespace trelvik::view
