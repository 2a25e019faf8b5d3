#include "align/cigar_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace trelvik::align {
namespace {

std::vector<CigarOp> cigar(const std::string& text) {
    std::vector<CigarOp> ops;
    std::string error;
    EXPECT_TRUE(parseCigar(text, ops, error)) << error;
    return ops;
}

// (target start, target length, query start, query length) of each block.
using Shape = std::tuple<int64_t, int64_t, int64_t, int64_t>;
std::vector<Shape> shapes(const std::vector<AlignedBlock>& blocks) {
    std::vector<Shape> out;
    for (const AlignedBlock& b : blocks) out.emplace_back(b.targetStart, b.targetLength, b.queryStart, b.queryLength);
    return out;
}

TEST(Cigar, ParsesTheOperationsOfPaf) {
    std::vector<CigarOp> ops = cigar("10M2I3D5=1X");
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[0].length, 10);
    EXPECT_EQ(ops[1].op, 'I');
    EXPECT_EQ(ops[2].op, 'D');
    EXPECT_EQ(ops[4].op, 'X');
    CigarSpan span = cigarSpan(ops);
    EXPECT_EQ(span.target, 10 + 3 + 5 + 1);
    EXPECT_EQ(span.query, 10 + 2 + 5 + 1);
}

TEST(Cigar, RefusesWhatPafDoesNotHold) {
    std::vector<CigarOp> ops;
    std::string error;
    for (const char* bad : {"", "10S20M", "M", "0M", "12", "5M3N5M", "5m"}) {
        EXPECT_FALSE(parseCigar(bad, ops, error)) << bad;
    }
}

TEST(Blocks, AnAlignmentWithinTheLimitIsOneBlock) {
    LeftOut left;
    auto blocks = cutIntoBlocks(cigar("100M"), 10, 20, BlockLimits{5000, 30}, left);
    EXPECT_EQ(shapes(blocks), (std::vector<Shape>{{10, 100, 20, 100}}));
    ASSERT_EQ(blocks[0].segments.size(), 1u);
    EXPECT_EQ(blocks[0].segments[0].length, 100);
}

TEST(Blocks, ALongRunIsCutAtTheMaximumLength) {
    LeftOut left;
    // 150 columns, at most 60 a block: 60 + 60 + 30, nothing lost.
    auto blocks = cutIntoBlocks(cigar("150M"), 0, 0, BlockLimits{60, 30}, left);
    EXPECT_EQ(shapes(blocks), (std::vector<Shape>{{0, 60, 0, 60}, {60, 60, 60, 60}, {120, 30, 120, 30}}));
    EXPECT_EQ(left.target + left.query, 0);
    // Adjacent = and X operations make one segment; the cut is the same.
    blocks = cutIntoBlocks(cigar("50=1X99="), 0, 0, BlockLimits{60, 30}, left);
    EXPECT_EQ(shapes(blocks), (std::vector<Shape>{{0, 60, 0, 60}, {60, 60, 60, 60}, {120, 30, 120, 30}}));
    EXPECT_EQ(blocks[0].segments.size(), 1u);
}

TEST(Blocks, ShortIndelsStayInsideABlock) {
    LeftOut left;
    // 5 letters of the target deleted in the query: the block spans them.
    auto blocks = cutIntoBlocks(cigar("40M5D30M"), 100, 200, BlockLimits{5000, 10}, left);
    EXPECT_EQ(shapes(blocks), (std::vector<Shape>{{100, 75, 200, 70}}));
    ASSERT_EQ(blocks[0].segments.size(), 2u);
    EXPECT_EQ(blocks[0].segments[1].targetStart, 145);
    EXPECT_EQ(blocks[0].segments[1].queryStart, 240);
    // An insertion and a deletion next to each other count together: 4 + 6 = 10 stays.
    blocks = cutIntoBlocks(cigar("40M4I6D30M"), 0, 0, BlockLimits{5000, 10}, left);
    EXPECT_EQ(shapes(blocks), (std::vector<Shape>{{0, 76, 0, 74}}));
    EXPECT_EQ(left.target + left.query, 0);
}

TEST(Blocks, LongIndelsCutTheBlockAndLieInNone) {
    LeftOut left;
    auto blocks = cutIntoBlocks(cigar("40M50D30M"), 0, 0, BlockLimits{5000, 10}, left);
    EXPECT_EQ(shapes(blocks), (std::vector<Shape>{{0, 40, 0, 40}, {90, 30, 40, 30}}));
    EXPECT_EQ(left.target, 50);
    EXPECT_EQ(left.query, 0);
    // 4 + 7 = 11 over the maximum of 10.
    left = {};
    blocks = cutIntoBlocks(cigar("40M4I7D30M"), 0, 0, BlockLimits{5000, 10}, left);
    EXPECT_EQ(shapes(blocks), (std::vector<Shape>{{0, 40, 0, 40}, {47, 30, 44, 30}}));
    EXPECT_EQ(left.target, 7);
    EXPECT_EQ(left.query, 4);
}

TEST(Blocks, AShortIndelAtACutLiesInNeitherBlock) {
    LeftOut left;
    // After 40 columns the block has room for 2 letters: the 5 inserted
    // letters and one column do not fit, so the block ends before them.
    auto blocks = cutIntoBlocks(cigar("40M5I30M"), 0, 0, BlockLimits{42, 10}, left);
    EXPECT_EQ(shapes(blocks), (std::vector<Shape>{{0, 40, 0, 40}, {40, 30, 45, 30}}));
    EXPECT_EQ(left.query, 5);
    // A block that ends at the maximum right before an indel: the indel is left out too.
    left = {};
    blocks = cutIntoBlocks(cigar("40M3D30M"), 0, 0, BlockLimits{40, 10}, left);
    EXPECT_EQ(shapes(blocks), (std::vector<Shape>{{0, 40, 0, 40}, {43, 30, 40, 30}}));
    EXPECT_EQ(left.target, 3);
    // An indel that fits with exactly one column after it stays.
    left = {};
    blocks = cutIntoBlocks(cigar("40M5I30M"), 0, 0, BlockLimits{46, 10}, left);
    EXPECT_EQ(shapes(blocks), (std::vector<Shape>{{0, 41, 0, 46}, {41, 29, 46, 29}}));
    EXPECT_EQ(left.query, 0);
}

TEST(Blocks, NoSideIsEverLongerThanTheMaximum) {
    LeftOut left;
    auto blocks = cutIntoBlocks(cigar("1000M3I997M2D1000M9I20M"), 0, 0, BlockLimits{700, 30}, left);
    int64_t target = 0;
    int64_t query = 0;
    for (const AlignedBlock& b : blocks) {
        EXPECT_LE(b.targetLength, 700);
        EXPECT_LE(b.queryLength, 700);
        target += b.targetLength;
        query += b.queryLength;
    }
    EXPECT_EQ(target + left.target, 1000 + 997 + 2 + 1000 + 20);
    EXPECT_EQ(query + left.query, 1000 + 3 + 997 + 1000 + 9 + 20);
}

}  // namespace
}  // namespace trelvik::align
