/*
 * Gathers one record per pair of the graph's species, in pairIndex order. tableRows matches the
 * graph's species to the configured ones by organism ID and looks up each pair's figure;
 * pairFigures then takes shares and identity from that figure, or shares from the graph's covered
 * letters where the lookup gave null. needsGraphShares runs the same lookup, so that a caller can
 * learn beforehand whether those letters have to be counted. pairDistance turns a finished record
 * into a distance from 0 to 1.
 */
#include "report/pair_figures.h"

#include <algorithm>
#include <map>
#include <string>

#include "run/view_graph.h"

namespace trelvik::report {

namespace {

// Capped at 1; a length of zero or less gives 0 instead of a division by zero.
double over(int64_t letters, int64_t length) {
    return length > 0 ? std::min(1.0, static_cast<double>(letters) / static_cast<double>(length)) : 0.0;
}

// Per pair of the graph's species (pairIndex order), its figure in the
// table, matched by organism IDs; null without a row.
std::vector<const view::PairFigure*> tableRows(const view::ViewGraph& graph, const TableFigures& table) {
    const size_t n = graph.species.size();
    std::vector<const view::PairFigure*> rows(n * (n > 0 ? n - 1 : 0) / 2, nullptr);
    if (table.config == nullptr || table.table == nullptr || !table.table->present) return rows;
    std::map<std::string, size_t> configured;
    for (size_t s = 0; s < table.config->species.size(); ++s) configured[table.config->species[s].organismId] = s;
    const size_t m = table.config->species.size();
    // m, one past the last configured index, marks a species whose organism ID is not configured.
    std::vector<size_t> at(n, m);
    for (size_t s = 0; s < n; ++s) {
        if (auto it = configured.find(graph.species[s].organismId); it != configured.end()) at[s] = it->second;
    }
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            if (at[a] >= m || at[b] >= m || at[a] == at[b]) continue;
            // The table numbers its pairs by configured order, which may run the other way: a
            // graph pair at configured positions 2 and 0 of 3 reads pair (0, 2), index 1.
            const size_t k = pairIndex(std::min(at[a], at[b]), std::max(at[a], at[b]), m);
            if (k < table.table->pairs.size() && table.table->pairs[k].known)
                rows[pairIndex(a, b, n)] = &table.table->pairs[k];
        }
    }
    return rows;
}

}  // namespace

bool needsGraphShares(const view::ViewGraph& graph, const TableFigures& table) {
    const std::vector<const view::PairFigure*> rows = tableRows(graph, table);
    return std::find(rows.begin(), rows.end(), nullptr) != rows.end();
}

std::vector<PairFigures> pairFigures(const view::ViewGraph& graph, const view::SharedLetters* shared,
                                     const view::CountMatrix* hits, const TableFigures& table) {
    const size_t n = graph.species.size();
    const view::CountMatrix edges = view::edgeCountsByPair(graph);
    const std::vector<const view::PairFigure*> rows = tableRows(graph, table);
    std::vector<PairFigures> pairs;
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            PairFigures pair;
            pair.a = static_cast<int32_t>(a);
            pair.b = static_cast<int32_t>(b);
            if (const view::PairFigure* figure = rows[pairIndex(a, b, n)]; figure != nullptr) {
                const pairs::PairRecord& record = table.table->rows[figure->row];
                // The row's sides as the table has them; a and b in the graph's order.
                const bool turned = table.config->species[figure->first].organismId != graph.species[a].organismId;
                pair.shareA = turned ? figure->share2 : figure->share1;
                pair.shareB = turned ? figure->share1 : figure->share2;
                pair.share =
                    over(std::min(record.aligned1, record.aligned2), std::min(record.letters1, record.letters2));
                pair.identity = figure->identity;
                pair.row = figure->row;
            } else if (shared != nullptr) {
                // Each direction is divided by its own genome's length, so the two shares can
                // differ.
                pair.shareA = over(shared->covered[a][b], shared->genomeLength[a]);
                pair.shareB = over(shared->covered[b][a], shared->genomeLength[b]);
                pair.share = shared->share(a, b);
            }
            // Without a count matrix, or with one too small for this pair, hits keeps its -1.
            if (hits != nullptr && a < hits->size() && b < (*hits)[a].size()) pair.hits = (*hits)[a][b];
            if (a < edges.size() && b < edges[a].size()) pair.edges = edges[a][b];
            pairs.push_back(pair);
        }
    }
    return pairs;
}

double pairDistance(const PairFigures& pair) {
    return 1.0 - std::clamp(pair.identity ? *pair.identity : pair.share, 0.0, 1.0);
}

}  // namespace trelvik::report
