#include "run/neighbour_joining.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trelvik::view {
namespace {

TEST(NeighbourJoining, RecoversTheTreeOfAnAdditiveMatrix) {
    // The distances along the tree a-u 2, b-u 3, u-v 3, c-v 4, v-w 2,
    // d-w 2, e-w 1.
    const std::vector<std::vector<double>> d = {
        {0, 5, 9, 9, 8}, {5, 0, 10, 10, 9}, {9, 10, 0, 8, 7}, {9, 10, 8, 0, 3}, {8, 9, 7, 3, 0}};
    EXPECT_EQ(neighbourJoiningNewick({"a", "b", "c", "d", "e"}, d), "(((a:2,b:3):3,c:4):2,d:2,e:1);\n");
    // Named in another order, the same tree.
    const std::vector<std::vector<double>> reordered = {
        {0, 3, 10, 9, 8}, {3, 0, 9, 8, 7}, {10, 9, 0, 5, 10}, {9, 8, 5, 0, 9}, {8, 7, 10, 9, 0}};
    EXPECT_EQ(neighbourJoiningNewick({"d", "e", "b", "a", "c"}, reordered), "((d:2,e:1):2,(b:3,a:2):3,c:4);\n");
}

TEST(NeighbourJoining, SmallSetsTiesNegativeBranchesAndNamesThatNeedQuotes) {
    EXPECT_EQ(neighbourJoiningNewick({}, {}), ";\n");
    EXPECT_EQ(neighbourJoiningNewick({"x"}, {{0}}), "x;\n");
    EXPECT_EQ(neighbourJoiningNewick({"x", "my y"}, {{0, 0.1}, {0.1, 0}}), "(x:0.05,'my y':0.05);\n");
    EXPECT_EQ(neighbourJoiningNewick({"it's", "b", "c"}, {{0, 0.2, 0.3}, {0.2, 0, 0.3}, {0.3, 0.3, 0}}),
              "('it''s':0.1,b:0.1,c:0.2);\n");
    // Four at distance 1 from each other (unrelated): every pair ties, and
    // the first is joined.
    const std::vector<std::vector<double>> ones = {{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}};
    EXPECT_EQ(neighbourJoiningNewick({"a", "b", "c", "d"}, ones), "((a:0.5,b:0.5):0,c:0.5,d:0.5);\n");
    // Far from additive: a branch the method makes negative is 0.
    const std::vector<std::vector<double>> skew = {{0, 1, 0.1, 0.1}, {1, 0, 0.1, 0.1}, {0.1, 0.1, 0, 1},
                                                   {0.1, 0.1, 1, 0}};
    const std::string tree = neighbourJoiningNewick({"a", "b", "c", "d"}, skew);
    EXPECT_EQ(tree.find(":-"), std::string::npos) << tree;
}

}  // namespace
}  // namespace trelvik::view
