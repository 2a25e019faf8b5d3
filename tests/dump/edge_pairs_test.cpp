#include "dump/edge_pairs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "io/buffered_file.h"
#include "io/checksum.h"
#include "support/test_support.h"

namespace trelvik {
namespace {

// Two species: node A (species 0, toplevel 0, anchor 100) holds an edge to
// node B (species 1, toplevel 0, anchor -50), B holds its reciprocal; A also
// holds a pair of edges to itself (a repeat within one node).
std::vector<Species> pairedGraph() {
    std::vector<Species> table(2);
    for (Species& s : table) s.toplevels.resize(1);
    NodeMap& a = table[0].toplevels[0].nodes;
    Node nodeA;
    nodeA.left = 90;
    nodeA.right = 119;
    nodeA.begin = 95;
    nodeA.end = 109;
    a.insert(100, nodeA);
    testing::appendEdgeToLastNode(a, Edge{.toSpecies = 1, .toToplevel = 0, .toAnchor = -50, .fromLength = 20,
                                          .fromOffset = -10, .toLength = 22, .toOffset = -11});
    testing::appendEdgeToLastNode(a, Edge{.toSpecies = 0, .toToplevel = 0, .toAnchor = 100, .fromLength = 15,
                                          .fromOffset = -5, .toLength = 25, .toOffset = -5});
    testing::appendEdgeToLastNode(a, Edge{.toSpecies = 0, .toToplevel = 0, .toAnchor = 100, .fromLength = 25,
                                          .fromOffset = -5, .toLength = 15, .toOffset = -5});
    NodeMap& b = table[1].toplevels[0].nodes;
    b.insert(-50, Node{});
    testing::appendEdgeToLastNode(b, Edge{.toSpecies = 0, .toToplevel = 0, .toAnchor = 100, .fromLength = 22,
                                          .fromOffset = -11, .toLength = 20, .toOffset = -10});
    return table;
}

std::vector<std::pair<int32_t, int32_t>> unpairedOf(const std::vector<Species>& table) {
    EdgePairSums pairs(table.size());
    for (size_t s = 0; s < table.size(); ++s) pairs.addSpecies(static_cast<int32_t>(s), table[s]);
    return pairs.unpaired();
}

// A sound graph pairs up; each field of one edge changed breaks a pair, and
// a change within one species breaks that species' own pair only.
TEST(EdgePairs, EveryEdgeFieldChangedBreaksItsPair) {
    EXPECT_TRUE(unpairedOf(pairedGraph()).empty());
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
    const std::pair<const char*, std::function<void(Edge&)>> changes[] = {
        {"target species", [](Edge& e) { e.toSpecies = 1; }}, {"target toplevel", [](Edge& e) { e.toToplevel = 1; }},
        {"target anchor", [](Edge& e) { e.toAnchor = -51; }},  {"target offset", [](Edge& e) { e.toOffset = -12; }},
        {"target length", [](Edge& e) { e.toLength = 21; }},   {"own offset", [](Edge& e) { e.fromOffset = -9; }},
        {"own length", [](Edge& e) { e.fromLength = 19; }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        std::vector<Species> table = pairedGraph();
        change(table[1].toplevels[0].nodes.edges[0]);
        EXPECT_FALSE(unpairedOf(table).empty());
    }
    std::vector<Species> table = pairedGraph();
    table[0].toplevels[0].nodes.edges[2].fromLength = 24;
    EXPECT_EQ(unpairedOf(table), (Pairs{{0, 0}}));
}

// A node's ranges are the hull and the intersection of its edges' regions.
TEST(EdgePairs, NodeRangesFollowFromTheEdges) {
    const std::vector<Species> table = pairedGraph();
    const NodeMap& map = table[0].toplevels[0].nodes;
    const Node& node = map.nodes[0];
    EXPECT_TRUE(nodeRangesMatchEdges(node, map.edgesOf(node)));
    for (int32_t Node::*field : {&Node::left, &Node::right, &Node::begin, &Node::end}) {
        Node changed = node;
        changed.*field += 1;
        EXPECT_FALSE(nodeRangesMatchEdges(changed, map.edgesOf(node)));
    }
    NodeLine line;
    line.left = 90, line.right = 119, line.begin = 95, line.end = 109;
    EXPECT_TRUE(nodeRangesAgree(line));
    line.begin = 110, line.end = 109;  // empty by one letter: two regions just touching
    EXPECT_TRUE(nodeRangesAgree(line));
    for (auto [begin, end] : {std::pair{89, 100}, std::pair{95, 120}, std::pair{111, 109}}) {
        line.begin = begin, line.end = end;
        EXPECT_FALSE(nodeRangesAgree(line)) << begin << ".." << end;
    }
    // A hit of no letters (minlen 0): a union range empty by one letter too.
    line.left = line.begin = 100, line.right = line.end = 99;
    EXPECT_TRUE(nodeRangesAgree(line));
    line.left = line.begin = 101;
    EXPECT_FALSE(nodeRangesAgree(line));
    // Letters -149 to -50, before the toplevel's start, centred at -99, and
    // reverse-strand letters 0 to 199, centred at 99, share the key -99.
    line.left = -149, line.right = 199, line.begin = 0, line.end = -50;
    EXPECT_TRUE(nodeRangesAgree(line));
    line.left = 0, line.right = 199, line.begin = 100, line.end = 50;
    EXPECT_FALSE(nodeRangesAgree(line));
}

// What a file sums up while it is written is what reading it back gives.
TEST(EdgePairs, ChecksumWhileWritingEqualsChecksumOfTheFile) {
    const testing::TempDir dir;
    const std::string path = dir.file("checksum.txt");
    BufferedFile out(0);
    out.sumUp();
    ASSERT_TRUE(out.create(path));
    const std::string large(BufferedFile::kBufferSize + 777, 'q');
    for (int i = 0; i < 3; ++i) {
        out.put("line\t");
        out.number(i * 12345);
        out.write(large.data(), large.size());
    }
    ASSERT_TRUE(out.close());
    uint64_t bytes = 0;
    uint64_t checksum = 0;
    ASSERT_TRUE(checksumFile(path, bytes, checksum));
    EXPECT_EQ(bytes, out.bytes());
    EXPECT_EQ(checksum, out.checksum());
    uint64_t parsed = 0;
    EXPECT_TRUE(parseChecksum(checksumText(checksum), parsed));
    EXPECT_EQ(parsed, checksum);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace trelvik
