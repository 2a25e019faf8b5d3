// The pictures: shares of aligned letters, dot plots with ticks, zoom,
// resolution and contigs ordered along the other genome, all small
// whatever the size of the graph.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "run/hce_table.h"
#include "pictures/plots.h"
#include "run/view_graph_fixture.h"

namespace trelvik::view {
namespace {

// Two species, x and y, with one hit per entry; each gives a node on either
// side and an edge from each node to the other, as a run makes them.
struct TestHit {
    int32_t xToplevel, xStart;
    int16_t length;
    int32_t yToplevel, yStart;
    int8_t strand;  // of the y side
};

ViewGraph pairGraph(const std::vector<std::pair<std::string, int64_t>>& xSequences,
                    const std::vector<std::pair<std::string, int64_t>>& ySequences, const std::vector<TestHit>& hits) {
    ViewGraph graph;
    graph.distinct = true;
    graph.hasEdges = true;
    for (int s = 0; s < 2; ++s) {
        ViewSpecies species;
        species.number = s + 1;
        species.organismId = s == 0 ? "xsp" : "ysp";
        int32_t number = 1;
        for (const auto& [name, length] : s == 0 ? xSequences : ySequences) {
            species.toplevels.push_back({number++, name, length, 0, 0, {}});
        }
        species.edgeStart.push_back(0);
        for (size_t h = 0; h < hits.size(); ++h) {
            const TestHit& hit = hits[h];
            const auto node = static_cast<int32_t>(h);
            if (s == 0) {
                species.nodes.push_back({hit.xToplevel, hit.xStart, hit.xStart, hit.xStart + hit.length - 1, hit.xStart,
                                         hit.xStart + hit.length - 1, 1, 1});
                species.edges.push_back(
                    {1, node, static_cast<float>(hit.length), hit.xStart, hit.yStart, hit.length, hit.length});
            } else {
                species.nodes.push_back({hit.yToplevel, hit.yStart * hit.strand, hit.yStart,
                                         hit.yStart + hit.length - 1, hit.yStart, hit.yStart + hit.length - 1, 1,
                                         hit.strand});
                species.edges.push_back(
                    {0, node, static_cast<float>(hit.length), hit.yStart, hit.xStart, hit.length, hit.length});
            }
            species.edgeStart.push_back(species.edgeStart.back() + 1);
        }
        graph.species.push_back(std::move(species));
    }
    return graph;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Plots, DotPlotColoursHitsByStrand) {
    const std::string svg = dotPlotSvg(testing::smallGraph(), {});
    EXPECT_TRUE(svg.starts_with("<?xml"));
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    EXPECT_TRUE(contains(svg, "hsa vs mmu dot plot: 2 edges"));
    // hsa 0 (reverse) with mmu 0 (forward) by 40 letters, hsa 1 with mmu 0
    // by 20: scaf1, mmu's one sequence, keeps its file's strand, and then
    // the first hit falls, the second rises, both filling their cells: the
    // darkest shade of each.
    EXPECT_TRUE(contains(svg, "<path fill=\"#a50f15\"")) << "opposite strands";
    EXPECT_TRUE(contains(svg, "<path fill=\"#08306b\"")) << "same strand";
    EXPECT_TRUE(contains(svg, ">chr1</text>"));
    EXPECT_TRUE(contains(svg, ">scaf1</text>"));
    // The legend stands for shares of a cell, not for counts of this graph.
    EXPECT_TRUE(contains(svg, ">\u226560%</text>"));
    EXPECT_FALSE(contains(svg, "strands not kept apart"));
}

// 2 Mb on each side, a 5 kb hit every 10 kb along the diagonal.
ViewGraph diagonalGraph() {
    std::vector<TestHit> hits;
    for (int32_t at = 0; at < 2000000; at += 10000) hits.push_back({0, at, 5000, 0, at, 1});
    ViewGraph graph = pairGraph({{"chrX", 2000000}}, {{"chrY", 2000000}}, hits);
    graph.species[0].toplevels[0].name = "chrX.1";
    return graph;
}

TEST(Plots, FindsRegionsByNameOrIdentifier) {
    const ViewSpecies x = diagonalGraph().species[0];
    const struct {
        const char* text;
        int64_t start, end;
        const char* error;
    } cases[] = {
        {"chrX.1:100,001-150,000", 100000, 150000, nullptr},
        {"chrX:100,001-150,000", 100000, 150000, nullptr},
        {"chrX.1", 0, 2000000, nullptr},
        {"chrX.1:1,999,001-3,000,000", 1999000, 2000000, nullptr},
        {"chrZ:1-10", 0, 0, "no sequence 'chrZ' in xsp"},
        {"chrX.1:2,000,001-2,000,010", 0, 0, "starts past the end of chrX.1 (2,000,000 letters)"},
        {"chrX.1:9-5", 0, 0, "is not ID:START-END"},
    };
    for (const auto& c : cases) {
        PlotRegion region;
        std::string error;
        EXPECT_EQ(findPlotRegion(x, c.text, region, error), c.error == nullptr) << c.text;
        if (c.error) {
            EXPECT_TRUE(contains(error, c.error)) << c.text << ": " << error;
            continue;
        }
        EXPECT_EQ(region.toplevel, 0);
        EXPECT_EQ(region.start, c.start) << c.text;
        EXPECT_EQ(region.end, c.end) << c.text;
    }
}

TEST(Plots, DotPlotTicksAndZoomWindows) {
    const ViewGraph graph = diagonalGraph();
    const std::string whole = dotPlotSvg(graph, {});
    EXPECT_TRUE(contains(whole, "dot plot: 200 edges"));
    EXPECT_TRUE(contains(whole, ">1.0 Mb</text>"));
    EXPECT_TRUE(contains(whole, ">1.5 Mb</text>"));
    EXPECT_TRUE(contains(whole, ">chrX.1</text>"));
    EXPECT_TRUE(contains(whole, "xsp: 1 sequence, 2 Mb"));

    // The hits starting at 100, 110, ... 140 kb overlap the window; the one
    // ending at 95 kb and the one starting at 150 kb do not.
    DotPlotOptions zoom;
    zoom.xRegion = {0, 100000, 150000};
    const std::string window = dotPlotSvg(graph, zoom);
    EXPECT_TRUE(contains(window, "dot plot: 5 of 200 edges in view"));
    EXPECT_TRUE(contains(window, "xsp: chrX.1:100,001-150,000 (50 kb)"));
    EXPECT_TRUE(contains(window, ">110 kb</text>"));
    EXPECT_FALSE(contains(window, " Mb</text>"));
    // y shows the stretch those hits reach, with its own ticks.
    EXPECT_TRUE(contains(window, "ysp: the stretch of chrY that the window's edges reach"));
    EXPECT_TRUE(contains(window, ">120 kb</text>"));
    EXPECT_FALSE(contains(window, ">500 kb</text>"));

    // A window that no hit reaches leaves the other axis whole.
    DotPlotOptions gap;
    gap.xRegion = {0, 5000, 10000};
    const std::string empty = dotPlotSvg(graph, gap);
    EXPECT_TRUE(contains(empty, "dot plot: 0 of 200 edges in view"));
    EXPECT_TRUE(contains(empty, "ysp: 1 sequence, 2 Mb"));

    // Both windows given: only hits inside both.
    zoom.yRegion = {0, 120000, 1000000};
    EXPECT_TRUE(contains(dotPlotSvg(graph, zoom), "dot plot: 3 of 200 edges in view"));
    zoom.yRegion = {0, 1000000, 2000000};
    EXPECT_TRUE(contains(dotPlotSvg(graph, zoom), "dot plot: 0 of 200 edges in view"));
}

TEST(Plots, DotPlotResolutionSetsTheCellSize) {
    const ViewGraph graph = diagonalGraph();
    // The longer axis takes 720 pixels.
    const struct {
        int64_t asked;
        const char* cells;
        const char* scale;
    } cases[] = {
        {0, "cells of 5,000 bases a side", "matrix(1.8 0 0 -1.8 "},
        {20000, "cells of 20,000 bases a side", "matrix(7.2 0 0 -7.2 "},
        {2000, "cells of 2,000 bases a side", "matrix(0.72 0 0 -0.72 "},
        {10, "cells of 2,000 bases a side (10 asked: coarsened", "matrix(0.72 0 0 -0.72 "},
    };
    for (const auto& c : cases) {
        DotPlotOptions options;
        options.resolution = c.asked;
        const std::string svg = dotPlotSvg(graph, options);
        EXPECT_TRUE(contains(svg, c.cells)) << c.asked;
        EXPECT_TRUE(contains(svg, c.scale)) << c.asked;
    }
}

TEST(Plots, DotPlotOrdersAndOrientsContigsAlongX) {
    // On a 100 kb reference: c1 matches its last 20 kb on the opposite
    // strand, c2 its first 20 kb, c3 the middle and, by a short hit, its
    // end; c4 to c9 match nothing.
    const std::vector<TestHit> hits{
        {0, 80000, 10000, 0, 0, -1}, {0, 90000, 10000, 0, 10000, -1}, {0, 0, 20000, 1, 0, 1},
        {0, 40000, 15000, 2, 0, 1},  {0, 95000, 2000, 2, 18000, 1},
    };
    std::vector<std::pair<std::string, int64_t>> contigs;
    for (int c = 1; c <= 9; ++c) contigs.emplace_back("c" + std::to_string(c), c <= 4 ? 20000 : 1000);
    const ViewGraph graph = pairGraph({{"ref", 100000}}, contigs, hits);
    auto namesInOrder = [](const std::string& svg, const std::vector<std::string>& names) {
        size_t at = 0;
        for (const std::string& name : names) {
            const size_t found = svg.find(">" + name + "</text>", at);
            if (found == std::string::npos) return false;
            at = found;
        }
        return true;
    };
    // Names are written from the bottom of the y axis up.
    const std::string ordered = dotPlotSvg(graph, {});
    EXPECT_TRUE(namesInOrder(ordered, {"c2", "c3", "c1 \u2212", "c4"})) << ordered;
    EXPECT_TRUE(contains(ordered, "ordered and oriented along xsp (\u2212: reverse-complemented)"));
    // c1 reversed draws its opposite-strand hits rising, as same-strand ones.
    EXPECT_FALSE(contains(ordered, "<path fill=\"#a50f15\""));

    DotPlotOptions fileOrder;
    fileOrder.fileOrder = true;
    const std::string asFiled = dotPlotSvg(graph, fileOrder);
    EXPECT_TRUE(namesInOrder(asFiled, {"c1", "c2", "c3", "c4"}));
    EXPECT_FALSE(contains(asFiled, "\u2212"));
    EXPECT_TRUE(contains(asFiled, "<path fill=\"#a50f15\""));

    // Zooming on either axis keeps c1 turned as the whole view turns it.
    for (const bool xWindow : {true, false}) {
        DotPlotOptions zoom;
        (xWindow ? zoom.xRegion : zoom.yRegion) = xWindow ? PlotRegion{0, 75000, 100000} : PlotRegion{0, 0, 20000};
        const std::string zoomed = dotPlotSvg(graph, zoom);
        EXPECT_FALSE(contains(zoomed, "<path fill=\"#a50f15\"")) << xWindow;
        EXPECT_TRUE(contains(zoomed, "<path fill=\"#08306b\"")) << xWindow;
        const char* mark = xWindow ? ">c1 \u2212</text>" : "drawn reverse-complemented, as in the whole view";
        EXPECT_TRUE(contains(zoomed, mark)) << zoomed;
    }

    // Four sequences make a complete genome: ordered along x, each in its
    // file's orientation, so c1's hits stay opposite-strand.
    contigs.resize(4);
    const std::string complete = dotPlotSvg(pairGraph({{"ref", 100000}}, contigs, hits), {});
    EXPECT_TRUE(namesInOrder(complete, {"c2", "c3", "c1", "c4"})) << complete;
    EXPECT_TRUE(contains(complete, "ordered along xsp, each as its file gives it"));
    EXPECT_TRUE(contains(complete, "<path fill=\"#a50f15\""));
    EXPECT_FALSE(contains(complete, "\u2212"));
}

TEST(Plots, SharedLettersCountEachLetterOnce) {
    // Regions of x's hits on one of two sequences, each hit with y at a
    // place of its own; y's covered letters are the same count.
    const struct {
        std::vector<std::pair<int32_t, int16_t>> regions;  // start, length on x's first sequence
        int64_t covered;
    } cases[] = {
        {{{0, 100}}, 100},
        {{{0, 100}, {50, 100}}, 150},
        {{{0, 100}, {100, 100}}, 200},
        {{{0, 1000}, {100, 10}, {500, 200}}, 1000},
        {{{300, 10}, {0, 10}, {5, 10}, {200, 50}}, 75},
    };
    for (const auto& c : cases) {
        std::vector<TestHit> hits;
        int32_t yAt = 0;
        for (const auto& [start, length] : c.regions) {
            hits.push_back({0, start, length, 0, yAt, 1});
            yAt += length;
        }
        const SharedLetters shared = sharedLetters(pairGraph({{"a", 4000}, {"b", 1000}}, {{"y", 10000}}, hits));
        EXPECT_EQ(shared.covered[0][1], c.covered);
        EXPECT_EQ(shared.covered[1][0], yAt);
        EXPECT_EQ(shared.genomeLength, (std::vector<int64_t>{5000, 10000}));
        EXPECT_DOUBLE_EQ(shared.share(0, 1), static_cast<double>(c.covered) / 5000);
        EXPECT_DOUBLE_EQ(shared.share(1, 0), shared.share(0, 1));
    }
    // The same places on two sequences are different letters.
    const SharedLetters twoSequences = sharedLetters(
        pairGraph({{"a", 4000}, {"b", 1000}}, {{"y", 10000}}, {{0, 0, 100, 0, 0, 1}, {1, 0, 100, 0, 100, 1}}));
    EXPECT_EQ(twoSequences.covered[0][1], 200);
}

TEST(Plots, HeatmapShadesSharesFromZero) {
    // hsa's regions 98+40 and 288+20 (60 letters), mmu's 195+40 and 185+20
    // overlapping (50): 50 of mmu's 800 letters.
    const ViewGraph graph = testing::smallGraph();
    const SharedLetters shared = sharedLetters(graph);
    EXPECT_EQ(shared.covered[0][1], 60);
    EXPECT_EQ(shared.covered[1][0], 50);
    EXPECT_DOUBLE_EQ(shared.share(0, 1), 50.0 / 800);
    EXPECT_EQ(shared.share(0, 0), 0);
    const CountMatrix hits{{0, 2}, {2, 0}};
    const std::string svg = heatmapSvg(graph, &hits);
    EXPECT_TRUE(contains(svg, ">6.3 %</text>"));
    EXPECT_TRUE(contains(svg, ">2 hits</text>"));
    EXPECT_TRUE(contains(svg, ">2 edges</text>"));
    EXPECT_TRUE(contains(svg, ">100 %</text>")) << "the scale ends at 100 %, not at the largest share";
    EXPECT_FALSE(contains(heatmapSvg(graph, nullptr), " hits</text>"));
}

TEST(Plots, HeatmapLabelsEverySpeciesAndCountsThemInItsTitle) {
    for (const int32_t count : {2, 12, 200}) {
        ViewGraph graph;
        for (int32_t s = 0; s < count; ++s) {
            ViewSpecies species;
            species.organismId = "sp" + std::to_string(s);
            species.toplevels.push_back({1, "chr1", 1000, 0, 0, {}});
            graph.species.push_back(std::move(species));
        }
        const std::string svg = heatmapSvg(graph, nullptr);
        for (int32_t s = 0; s < count; ++s) {
            const std::string label = ">sp" + std::to_string(s) + "</text>";
            const size_t first = svg.find(label);
            ASSERT_NE(first, std::string::npos) << label << " of " << count;
            EXPECT_NE(svg.find(label, first + 1), std::string::npos) << "a row and a column for " << label;
        }
        EXPECT_EQ(contains(svg, "pair of the " + std::to_string(count) + " genomes"), count > 4) << count;
        EXPECT_EQ(contains(svg, "pair: sp0, sp1"), count <= 4) << count;
    }
}

// Thousands of toplevels and a million edges from one species to the other:
// half along the diagonal (blocks of toplevels on opposite strands), half
// at random.
ViewGraph largeGraph() {
    constexpr int32_t kToplevels = 4000, kNodes = 500000, kPerToplevel = kNodes / kToplevels;
    ViewGraph graph;
    graph.distinct = true;
    graph.hasEdges = true;
    std::mt19937 random(11);
    for (int s = 0; s < 2; ++s) {
        ViewSpecies species;
        species.organismId = s == 0 ? "big1" : "big2";
        for (int32_t t = 0; t < kToplevels; ++t) {
            const int64_t length = 20000 + (t * 7919) % 5000;
            species.toplevels.push_back(
                {t + 1, "scaffold_" + std::to_string(t), length, kPerToplevel, t * kPerToplevel, {}});
        }
        species.edgeStart.push_back(0);
        for (int32_t n = 0; n < kNodes; ++n) {
            const int32_t toplevel = n / kPerToplevel;
            const int32_t begin = (n % kPerToplevel) * 150;
            const int8_t orientation = s == 1 && (toplevel / 300) % 2 == 1 ? -1 : 1;
            species.nodes.push_back({toplevel, begin, begin, begin + 99, begin, begin + 99, 2, orientation});
            const auto other = static_cast<int32_t>(random() % kNodes);
            const int32_t otherBegin = (other % kPerToplevel) * 150;
            species.edges.push_back({1 - s, n, 100, begin, begin, 100, 100});
            species.edges.push_back({1 - s, other, 100, begin, otherBegin, 100, 100});
            species.edgeStart.push_back(species.edgeStart.back() + 2);
        }
        graph.species.push_back(std::move(species));
    }
    return graph;
}

TEST(Plots, StaySmallForLargeGraphs) {
    const ViewGraph graph = largeGraph();
    const std::string dots = dotPlotSvg(graph, {});
    EXPECT_TRUE(contains(dots, "1,000,000 edges"));
    EXPECT_LT(dots.size(), 2u << 20);
    // The finest grid, filled by scattered hits, is coarsened to stay small.
    DotPlotOptions fine;
    fine.resolution = 1;
    fine.fileOrder = true;
    const std::string scattered = dotPlotSvg(graph, fine);
    EXPECT_TRUE(contains(scattered, "coarsened"));
    EXPECT_LT(scattered.size(), 2u << 20);
    EXPECT_LT(degreeHistogramSvg(graph).size(), 64u << 10);
    // A heatmap of 1000 species gathers them into groups.
    ViewGraph many;
    for (int32_t s = 0; s < 1000; ++s) {
        ViewSpecies species;
        species.organismId = "species_" + std::to_string(s);
        species.toplevels.push_back({1, "chr1", 1000, 0, 0, {}});
        many.species.push_back(std::move(species));
    }
    const CountMatrix hits(1000, std::vector<int64_t>(1000, 3));
    const std::string heat = heatmapSvg(many, &hits);
    EXPECT_TRUE(contains(heat, "Species gathered in groups of 5"));
    EXPECT_LT(heat.size(), 2u << 20);
}

}  // namespace
}  // namespace trelvik::view
