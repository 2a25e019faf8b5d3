// What the report knows of each pair of genomes, and the distance its tree
// is built on: one record per pair, its identity and aligned shares from
// trelvik-align's pairs table when the run has one, else the shares of the
// letters the pair's hits cover in the graph and no identity.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "run/hce_table.h"
#include "run/pair_figures.h"
#include "pictures/plots.h"
#include "run/run_files.h"
#include "run/view_records.h"

namespace trelvik::report {

struct PairFigures {
    int32_t a = 0, b = 0;  // species indexes, a < b
    double shareA = 0;     // letters of a aligned with b over a's length
    double shareB = 0;
    double share = 0;  // as the heatmap shades it: the smaller count over the smaller genome
    std::optional<double> identity;  // identical letters over aligned columns, when known
    std::optional<size_t> row;       // its row in the pairs table
    int64_t hits = -1;               // from the HCE counts; -1 without them
    int64_t edges = 0;               // edges from a to b
    int64_t blocks = 0;
};

// The pairs table's figures of the graph's species pairs, when there is a table.
struct TableFigures {
    const view::RunConfig* config = nullptr;
    const view::PairFigures* table = nullptr;
};

// Every pair a < b, in order (0,1), (0,2), ..., (1,2), ... A pair with a row
// in the table takes its shares (of the letters inside the pair's
// alignments) and identity from it; the others their shares from `shared`,
// which only they read.
std::vector<PairFigures> pairFigures(const view::ViewGraph& graph, const view::SharedLetters* shared,
                                     const view::CountMatrix* hits, const TableFigures& table = {});

// Whether some pair has no row: the graph's shares are then needed.
bool needsGraphShares(const view::ViewGraph& graph, const TableFigures& table);

// 1 - identity where the pair has one, else 1 - the aligned share.
double pairDistance(const PairFigures& pair);

// Index of pair (a, b), a < b, among n species in the order above.
inline size_t pairIndex(size_t a, size_t b, size_t n) { return a * n - a * (a + 1) / 2 + (b - a - 1); }

}  // namespace trelvik::report
