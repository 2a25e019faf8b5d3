// Each species pair's identity and aligned shares, from the pairs table
// that trelvik-align writes beside the hits list; the pairs TSV and the tree
// made from them.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pairs/pair_table.h"
#include "run/run_files.h"

namespace trelvik::view {

struct PairFigure {
    size_t first = 0;  // species indexes in the configuration's order, first < second
    size_t second = 0;
    bool known = false;  // false: the table has no row of the pair
    double identity = 0.0;  // identical letters over aligned columns of the pair's hits
    double share1 = 0.0;    // aligned share of the first species' genome
    double share2 = 0.0;
    size_t row = 0;  // its row in PairFigures::rows, when known
};

struct PairFigures {
    std::string table;  // the pairs table's path
    bool present = false;  // false: no table there
    std::vector<PairFigure> pairs;  // every pair of two configured species, in order
    std::vector<pairs::PairRecord> rows;  // the table as read
};

// Reads the table of the configuration's hits list; InputError for a file
// under its name that is no pairs table, or a row that cannot be read.
PairFigures readPairFigures(const RunConfig& config);

// One line per pair: the two organism IDs, the identity, the aligned share
// of each genome (fractions, six decimals; NA for a pair without a row),
// under a '#' heading naming the columns.
void writePairFigures(const RunConfig& config, const PairFigures& figures, std::ostream& out);

// The distances the tree is built on: 1 - identity, a pair without a row or
// without hits at distance 1; one row per configured species.
std::vector<std::vector<double>> identityDistances(const RunConfig& config, const PairFigures& figures);

// The neighbour-joining tree of the species on those distances. Returns the
// pairs without a row.
size_t writeIdentityTree(const RunConfig& config, const PairFigures& figures, std::ostream& out);

// The summary's table: identity and shares in per cent.
void printPairFigures(const RunConfig& config, const PairFigures& figures, std::ostream& out);

}  // namespace trelvik::view
