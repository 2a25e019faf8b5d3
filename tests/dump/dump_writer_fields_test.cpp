#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sstream>

#include "dump/dump_fixture.h"
#include "dump/dump_writer.h"

namespace trelvik {
namespace {

using namespace trelvik::testing;

// Edge lines carry numbers of every size: targets outside the species table
// or its toplevels, extreme anchors and lengths, and positions past four
// thousand. Each line reads as the fields of the edge it lists.
TEST(DumpWriter, WritesEveryFieldValueInPlainDecimal) {
    testing::DumpRun run;
    ScratchDir dir;
    std::vector<Edge> many;
    const int32_t species[] = {0, 1, -1, 5};
    const int32_t toplevels[] = {0, 1, 70000, -3};
    const int32_t anchors[] = {0, 7, -7, INT32_MIN, INT32_MAX, 123456789, -987654321};
    const int16_t lengths[] = {0, 60, -1, INT16_MIN, INT16_MAX, 9999, 10000};
    for (int i = 0; i < 4200; ++i)
        many.push_back(edgeTo(species[i % 4], toplevels[i / 4 % 4], anchors[i % 7], lengths[i % 7], lengths[i / 7 % 7],
                              lengths[i / 3 % 7], lengths[i / 5 % 7]));
    run = buildGraph({{1, "one", "One", {{"a", 100, {{-5, 0, 10, 0, 10, many}, {INT32_MAX, 1, 2, 3, 4, many}}}, {"b", 50, {}}}}},
               1);
    run.dump = dir / "";
    run.writeDump();

    const NodeMap& map = run.graph.species[0].toplevels[0].nodes;
    std::istringstream text(readFile(dir / "0.0.txt"));
    std::string line;
    for (int i = 0; i < 3; ++i) std::getline(text, line);  // block headings
    for (const Node& node : map.nodes) {
        std::getline(text, line);
        ASSERT_EQ(line.substr(line.rfind('\t') + 1), std::to_string(node.edgeCount));
        int position = 1;
        for (const Edge& e : map.edgesOf(node)) {
            std::getline(text, line);
            std::ostringstream want;
            want << '\t' << e.toSpecies << '\t' << e.toToplevel << '\t' << e.toAnchor << '\t'
                 << std::llabs(int64_t{e.toAnchor}) + e.toOffset << '\t' << e.toLength << '\t'
                 << std::llabs(int64_t{node.key}) + e.fromOffset << '\t' << e.fromLength << '\t' << position++ << '\t'
                 << (e.toAnchor < 0 ? -1 : 1);
            ASSERT_EQ(line, want.str());
        }
    }
}

}  // namespace
}  // namespace trelvik
