// Small graphs for the aggregation and exchange tests.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/edge_queues.h"
#include "graph/debug_trace.h"
#include "parallel/ordered_tasks.h"
#include "parallel/process_group.h"
#include "settings/settings.h"
#include "support/test_support.h"

namespace trelvik::exchange_test {

// Holds the graph, settings, process group and trace that the stages work on. A test adds species
// first, then nodes by addNode or hits by addHit, and runs queueOutbound, exchange and
// relinkInbound in that order, as far as it needs them.
class ExchangeTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The path stays empty unless openTrace ran, so tests without a trace remove nothing.
        if (!tracePath_.empty()) std::filesystem::remove(tracePath_);
    }

    // Species with `toplevels` toplevels, all owned by `owner`.
    Species& addSpecies(int toplevels, int32_t owner = 0) {
        Species species;
        species.organismId = "org" + std::to_string(graph.species.size());
        for (int i = 0; i < toplevels; ++i) {
            Toplevel toplevel;
            toplevel.owner = owner;
            // Numbers start at 1, while the indexes passed to toplevel, addNode and addHit start
            // at 0.
            toplevel.number = i + 1;
            species.toplevels.push_back(std::move(toplevel));
        }
        species.toplevelCount = toplevels;
        graph.species.push_back(std::move(species));
        // The reference points into the species vector, so a later addSpecies may leave it
        // dangling.
        return graph.species.back();
    }

    Toplevel& toplevel(int32_t s, int32_t t) { return graph.species[s].toplevels[t]; }

    // Appends a node (keys must ascend) holding `edges`.
    void addNode(int32_t s, int32_t t, int32_t anchor, int32_t begin, int32_t end, std::initializer_list<Edge> edges) {
        Toplevel& top = toplevel(s, t);
        Node node;
        node.anchor = anchor;
        // The node starts as one region, its union and intersection alike. The range is taken as
        // given and not checked against the edges' offsets and lengths.
        node.left = node.begin = begin;
        node.right = node.end = end;
        node.edgeCount = static_cast<int32_t>(edges.size());
        // A refused insert leaves this helper before edges or counts are added, but the calling
        // test runs on with the failure recorded.
        ASSERT_TRUE(top.nodes.insert(anchor, node));
        for (const Edge& edge : edges) testing::appendEdgeToLastNode(top.nodes, edge);
        // The toplevel keeps its own totals beside the node map, so both have to be raised by
        // hand.
        ++top.nodeCount;
        top.edgeCount += static_cast<int32_t>(edges.size());
    }

    // One hit between two regions, built as the hits reader does on owned sides.
    void addHit(int32_t s1, int32_t t1, int32_t start1, int32_t end1, int32_t s2, int32_t t2, int32_t start2,
                int32_t end2) {
        // The anchor is the middle letter, rounded down: 41..60 gives anchor 50, length 20 and
        // offset -9. Lengths and offsets must fit 16 bits.
        int32_t a1 = (start1 + end1) / 2;
        int32_t a2 = (start2 + end2) / 2;
        auto len1 = static_cast<int16_t>(end1 - start1 + 1);
        auto len2 = static_cast<int16_t>(end2 - start2 + 1);
        auto off1 = static_cast<int16_t>(start1 - a1);
        auto off2 = static_cast<int16_t>(start2 - a2);
        // The two edges mirror each other, near and far fields swapped. If both regions share a
        // toplevel and an anchor, one node receives both edges.
        addSide(s1, t1, a1, start1, end1, Edge{s2, t2, a2, len1, off1, len2, off2});
        addSide(s2, t2, a2, start2, end2, Edge{s1, t1, a1, len2, off2, len1, off1});
    }

    // The stages run as the driver runs them, on this test's state.
    void queueOutbound(EdgeQueues& queues) { queues.queueOutbound(graph, settings, group, trace); }
    bool exchange(EdgeQueues& queues) { return queues.exchange(graph, settings, group); }
    bool relinkInbound(EdgeQueues& queues) { return queues.relinkInbound(graph, group, trace); }
    void useThreads(unsigned threads) { group.threads = processThreads(false, threads); }

    // GoogleTest makes a new fixture for each test, but a test that loops over cases must reset
    // the graph itself.
    Graph graph;
    Settings settings;
    ProcessGroup group;
    DebugTrace trace;

    std::vector<Edge> edgesOf(int32_t s, int32_t t, int32_t key) {
        Toplevel& top = toplevel(s, t);
        const Node* node = top.nodes.find(key);
        // An empty result can mean a missing node as well as a node without edges.
        if (node == nullptr) return {};
        auto span = top.nodes.edgesOf(*node);
        return {span.begin(), span.end()};
    }

    void openTrace() {
        tracePath_ = std::filesystem::temp_directory_path() /
                     ("trelvik_exchange_trace_" + std::to_string(::getpid()) + ".txt");
        // The trace takes its probes, common length and rank here, so these must be set before
        // openTrace, and openTrace must come before the stage to be traced. The process id in the
        // file name keeps test programs running side by side apart.
        trace = DebugTrace(settings.debugProbes, settings.common, group.rank);
        trace.open(tracePath_.string());
    }
    std::vector<std::string> traceLines() {
        // Closing first gets buffered lines into the file before it is read, so call this after
        // the last traced stage.
        trace.close();
        std::ifstream in(tracePath_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // One side of a hit: its node at `anchor` with the region start..end, and
    // the edge. Nodes are rebuilt in key order, since a side may land before
    // existing keys.
    void addSide(int32_t s, int32_t t, int32_t anchor, int32_t start, int32_t end, const Edge& edge) {
        Toplevel& top = toplevel(s, t);
        // A side owned by another process is dropped, so a hit between processes leaves just one
        // of its two edges here.
        if (top.owner != group.rank) return;
        // These are copies, because the edge spans refer to storage that is cleared before the
        // nodes go back in.
        std::vector<std::pair<Node, std::vector<Edge>>> nodes;
        for (const Node& n : top.nodes.nodes) {
            auto span = top.nodes.edgesOf(n);
            nodes.push_back({n, {span.begin(), span.end()}});
        }
        bool found = false;
        for (auto& [n, edges] : nodes) {
            if (n.key != anchor) continue;
            edges.push_back(edge);
            ++n.edgeCount;
            // The intersection shrinks while the union grows: 100..140 joined by 110..130, both
            // centred at 120, gives begin 110, end 130, left 100 and right 140.
            n.begin = std::max(n.begin, start);
            n.end = std::min(n.end, end);
            n.left = std::min(n.left, start);
            n.right = std::max(n.right, end);
            found = true;
        }
        if (!found) {
            Node n;
            n.key = n.anchor = anchor;
            n.left = n.begin = start;
            n.right = n.end = end;
            n.edgeCount = 1;
            nodes.push_back({n, {edge}});
            ++top.nodeCount;
            std::sort(nodes.begin(), nodes.end(), [](auto& a, auto& b) { return a.first.key < b.first.key; });
        }
        top.nodes.clear();
        for (auto& [n, edges] : nodes) {
            top.nodes.insert(n.key, n);
            for (const Edge& e : edges) testing::appendEdgeToLastNode(top.nodes, e);
        }
        ++top.edgeCount;
    }

private:
    std::filesystem::path tracePath_;
};

}  // namespace trelvik::exchange_test
