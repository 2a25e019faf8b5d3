#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "graph/graph.h"
#include "output/target_index.h"

namespace trelvik {
namespace {

// Random node maps of all sizes, numbered in order or not, searched for
// keys that are there, keys that are not, and species and toplevels out of
// range: the index finds exactly what the node maps find, built on one
// thread or on several.
class TargetIndexBuilt : public ::testing::TestWithParam<unsigned> {};

TEST_P(TargetIndexBuilt, FindsWhatTheNodeMapsFind) {
    std::mt19937 random(21);
    std::vector<Species> table(3);
    std::vector<int32_t> keys;
    for (Species& species : table) {
        const size_t toplevels = 1 + random() % 40;
        int32_t number = 0;
        for (size_t t = 0; t < toplevels; ++t) {
            Toplevel toplevel;
            const size_t size = t % 5 == 0 ? random() % 3 : random() % 3000;
            std::vector<int32_t> own;
            for (size_t i = 0; i < size; ++i)
                own.push_back(i % 97 == 0 ? (random() % 2 ? INT32_MAX - static_cast<int32_t>(random() % 3)
                                                           : INT32_MIN + static_cast<int32_t>(random() % 3))
                                          : static_cast<int32_t>(random() % 200000) - 100000);
            std::sort(own.begin(), own.end());
            own.erase(std::unique(own.begin(), own.end()), own.end());
            for (int32_t key : own) {
                Node node;
                // Some toplevels number their nodes out of step.
                node.anchor = t % 3 == 1 ? static_cast<int32_t>(random()) : number++;
                toplevel.nodes.insert(key, node);
                keys.push_back(key);
            }
            species.toplevels.push_back(std::move(toplevel));
        }
    }
    const TargetIndex index(table, GetParam());
    std::vector<Edge> edges;
    for (int i = 0; i < 300000; ++i) {
        Edge edge;
        edge.toSpecies = random() % 50 == 0 ? static_cast<int32_t>(random() % 7) - 2 : static_cast<int32_t>(random() % 3);
        edge.toToplevel = static_cast<int32_t>(random() % 45) - (random() % 50 == 0 ? 3 : 0);
        // Mostly a key of the named toplevel, or next to one.
        const NodeMap* map = nullptr;
        if (edge.toSpecies >= 0 && edge.toSpecies < 3 && edge.toToplevel >= 0 &&
            static_cast<size_t>(edge.toToplevel) < table[edge.toSpecies].toplevels.size())
            map = &table[edge.toSpecies].toplevels[edge.toToplevel].nodes;
        if (map != nullptr && !map->empty() && random() % 4 != 0)
            edge.toAnchor = static_cast<int32_t>(static_cast<uint32_t>(map->nodes[random() % map->size()].key) +
                                                 (random() % 3 == 0 ? 1u : 0u));  // wraps at the top
        else
            edge.toAnchor = keys[random() % keys.size()];
        edges.push_back(edge);
    }
    std::vector<TargetIndex::Target> found;
    index.findAll(edges, found);
    ASSERT_EQ(found.size(), edges.size());
    size_t hits = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        const Node* node = nullptr;
        if (e.toSpecies >= 0 && e.toSpecies < 3 && e.toToplevel >= 0 &&
            static_cast<size_t>(e.toToplevel) < table[e.toSpecies].toplevels.size())
            node = table[e.toSpecies].toplevels[e.toToplevel].nodes.find(e.toAnchor);
        ASSERT_EQ(found[i].found, node != nullptr) << i;
        if (node != nullptr) {
            ASSERT_EQ(found[i].number, node->anchor) << i;
            ++hits;
        }
    }
    EXPECT_GT(hits, edges.size() / 10);
}

INSTANTIATE_TEST_SUITE_P(Threads, TargetIndexBuilt, ::testing::Values(1u, 7u));

}  // namespace
}  // namespace trelvik
