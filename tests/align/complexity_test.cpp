#include "align/complexity.h"

#include <gtest/gtest.h>

#include <string>

#include "align/align_test_support.h"

namespace trelvik::align {
namespace {

using testing::randomLetters;

TEST(Complexity, OrdinaryDnaIsAboutOne) {
    EXPECT_DOUBLE_EQ(complexityRatio(randomLetters(5000, 7)), 1.0);
    EXPECT_DOUBLE_EQ(complexityRatio(randomLetters(60, 11)), 1.0);
    EXPECT_DOUBLE_EQ(complexityRatio(""), 0.0);
}

TEST(Complexity, RunsOfOneLetterAndTandemRepeatsAreFarAboveTheDefaultMaximum) {
    // One literal (2 bits) and one copy (32 bits) of 59 letters: 120 / 34.
    EXPECT_NEAR(complexityRatio(std::string(60, 'A')), 120.0 / 34.0, 1e-9);
    EXPECT_GT(complexityRatio(std::string(60, 'A')), 2.2);
    // A dinucleotide repeat: two literals and one copy.
    std::string ca;
    for (int i = 0; i < 100; ++i) ca += "CA";
    EXPECT_NEAR(complexityRatio(ca), 400.0 / 36.0, 1e-9);
    // Ten copies of a 30-letter unit: 30 literals and one copy.
    std::string unit = randomLetters(30, 3);
    std::string tandem;
    for (int i = 0; i < 10; ++i) tandem += unit;
    EXPECT_NEAR(complexityRatio(tandem), 600.0 / 92.0, 1e-9);
}

TEST(Complexity, GrowsWithTheRepeatedShare) {
    std::string unique = randomLetters(1000, 5);
    std::string half = unique.substr(0, 500) + std::string(500, 'T');
    double ratio = complexityRatio(half);
    // 501 literals and one copy: 2000 / 1034.
    EXPECT_NEAR(ratio, 2000.0 / 1034.0, 1e-9);
    EXPECT_LT(ratio, 2.2);
    EXPECT_GT(complexityRatio(unique.substr(0, 300) + std::string(700, 'T')), 2.2);
    // A repeat shorter than the shortest copy saves nothing.
    std::string twice = randomLetters(16, 9);
    EXPECT_DOUBLE_EQ(complexityRatio(twice + twice), 1.0);
}

}  // namespace
}  // namespace trelvik::align
