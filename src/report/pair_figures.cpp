#include "report/pair_figures.h"

#include <algorithm>

#include "view/view_graph.h"

namespace trelvik::report {

std::vector<PairFigures> pairFigures(const view::ViewGraph& graph, const view::SharedLetters& shared,
                                     const view::CountMatrix* hits) {
    const size_t n = graph.species.size();
    const view::CountMatrix edges = view::edgeCountsByPair(graph);
    std::vector<PairFigures> pairs;
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            PairFigures pair;
            pair.a = static_cast<int32_t>(a);
            pair.b = static_cast<int32_t>(b);
            auto over = [](int64_t letters, int64_t length) {
                return length > 0 ? std::min(1.0, static_cast<double>(letters) / static_cast<double>(length)) : 0.0;
            };
            pair.shareA = over(shared.covered[a][b], shared.genomeLength[a]);
            pair.shareB = over(shared.covered[b][a], shared.genomeLength[b]);
            pair.share = shared.share(a, b);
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
