#include "align/paf_converter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "align/align_test_support.h"
#include "input/hit_line.h"

namespace trelvik::align {
namespace {

using testing::randomLetters;
using testing::reverseComplement;

// Species 1 (aaa): chrA, 400 random letters T.
// Species 2 (bbb): NC_000913 = 20 other letters, T[10, 110), 30 other letters;
//   ctg2 = 10 other letters, the reverse complement of T[50, 130), T[300, 330);
//   ctg3 = T[200, 240) + T[245, 275) (five letters of T deleted);
//   ctg4 = T[0, 60), T[100, 130) + T[140, 170) with 11 letters changed,
//   40 other letters, T[170, 270) with 45 changed, T[310, 370).
// Species 3 (ccc): a second chrA. Species 4 (ddd): s1 with a repeat R at 50 and 200.
class PafConverterTest : public ::testing::Test {
protected:
    PafConverterTest() {
        T = randomLetters(400, 1);
        std::string f = randomLetters(200, 2);
        q1 = f.substr(0, 20) + T.substr(10, 100) + f.substr(20, 30);
        q2 = f.substr(50, 10) + reverseComplement(T.substr(50, 80)) + T.substr(300, 30);
        q3 = T.substr(200, 40) + T.substr(245, 30);
        q4 = T.substr(0, 60) + changed(T.substr(100, 30) + T.substr(140, 30), 5, 11) + f.substr(100, 40) +
             changed(T.substr(170, 100), 2, 45) + T.substr(310, 60);
        std::string r = randomLetters(80, 3);
        std::string g = randomLetters(140, 4);
        s1 = g.substr(0, 50) + r + g.substr(50, 70) + r + g.substr(120, 20);

        GenomeSpecies a = testing::species(1, "aaa");
        a.toplevels.push_back(testing::toplevel(1, "chrA", T));
        GenomeSpecies b = testing::species(2, "bbb");
        b.toplevels.push_back(testing::toplevel(1, "NC_000913", q1));
        b.toplevels.push_back(testing::toplevel(2, "ctg2", q2));
        b.toplevels.push_back(testing::toplevel(3, "ctg3", q3));
        b.toplevels.push_back(testing::toplevel(4, "ctg4", q4));
        GenomeSpecies c = testing::species(3, "ccc");
        c.toplevels.push_back(testing::toplevel(1, "chrA", randomLetters(400, 5)));
        GenomeSpecies d = testing::species(4, "ddd");
        d.toplevels.push_back(testing::toplevel(1, "s1", s1));
        genomes.species = {a, b, c, d};
    }

    // `count` letters, `step` apart from the first, each turned into another base.
    static std::string changed(std::string letters, size_t step, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            char& c = letters[i * step];
            c = "CGTA"[std::string_view("ACGT").find(c)];
        }
        return letters;
    }

    ConverterOptions options(int32_t maxLength = 5000, int32_t maxIndel = 30, int32_t minLength = 60) {
        ConverterOptions o;
        o.limits = BlockLimits{maxLength, maxIndel};
        o.minLength = minLength;
        o.sourceName = "test.paf";
        o.targetSpecies = 1;
        return o;
    }

    // The hit lines of some PAF lines; fails the test on a conversion error.
    std::vector<std::string> convert(const std::vector<std::string>& paf, const ConverterOptions& o) {
        PafConverter converter(genomes, o);
        EXPECT_TRUE(converter.ready()) << converter.error();
        std::string out;
        long number = 0;
        for (const std::string& line : paf) EXPECT_TRUE(converter.addLine(line, ++number, out)) << converter.error();
        lastStats = converter.stats();
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The message of the first line that fails.
    std::string failure(const std::vector<std::string>& paf, const ConverterOptions& o) {
        PafConverter converter(genomes, o);
        std::string out;
        long number = 0;
        for (const std::string& line : paf) {
            if (!converter.addLine(line, ++number, out)) return converter.error();
        }
        return "";
    }

    const std::string& letters(int32_t speciesNo, int32_t toplevelNo) const {
        const GenomeSpecies& s = genomes.species[genomes.speciesIndex(speciesNo)];
        return s.toplevels[toplevelNo - 1].letters;
    }

    // Reads a written line as trelvik does and checks that the two sides
    // hold the same letters (for blocks without indels).
    void expectSameLetters(const std::string& line) {
        Hit hit;
        parseHitLine(line, hit);
        const std::string& one = letters(hit.speciesNo1, hit.toplevelNo1);
        const std::string& two = letters(hit.speciesNo2, hit.toplevelNo2);
        HitRegions r = hitRegions(hit, static_cast<int32_t>(two.size()), true);
        std::string side1 = one.substr(r.start1, hit.length1);
        std::string side2 = two.substr(r.start2, hit.length2);
        if (hit.hitStrand < 0) side2 = reverseComplement(side2);
        EXPECT_EQ(side1, side2) << line;
    }

    Genomes genomes;
    std::string T, q1, q2, q3, q4, s1;
    ConvertStats lastStats;
};

const std::string kForward = "NC_000913.3\t150\t20\t120\t+\tchrA\t400\t10\t110\t100\t100\t60\ttp:A:P\tcg:Z:100M";
const std::string kReverse = "ctg2\t120\t10\t90\t-\tchrA\t400\t50\t130\t80\t80\t60\tcg:Z:80M";
const std::string kIndel = "ctg3\t70\t0\t70\t+\tchrA\t400\t200\t275\t70\t75\t60\tcg:Z:40M5D30M";

TEST_F(PafConverterTest, ForwardStrandPositionsAreSumsOfFirstAndLastCoordinates) {
    // Side 1 = T[10, 110): 11 + 110 = 121. Side 2 = q1[20, 120): 21 + 120 = 141.
    auto lines = convert({kForward}, options());
    ASSERT_EQ(lines, std::vector<std::string>{"1\t1\t121\t100\t2\t1\t141\t100\t1\t100\t1.000"});
    expectSameLetters(lines[0]);
    EXPECT_EQ(lastStats.alignments, 1);
    EXPECT_EQ(lastStats.blocksWritten, 1);
    EXPECT_EQ(lastStats.coveredTarget, 100);
    EXPECT_EQ(lastStats.alignedQuery, 100);
}

TEST_F(PafConverterTest, ReverseStrandSideTwoIsGivenInReverseStrandCoordinates) {
    // The aligned query is q2[10, 90) reverse complemented: on the reverse
    // strand of the 120 letters it is [30, 110), so 31 + 110 = 141.
    auto lines = convert({kReverse}, options());
    ASSERT_EQ(lines, std::vector<std::string>{"1\t1\t181\t80\t2\t2\t141\t80\t-1\t80\t1.000"});
    expectSameLetters(lines[0]);
    // trelvik turns it back: 2 * 120 - 141 + 2 = 101, start (101 - 80 - 1) / 2 = 10.
    Hit hit;
    parseHitLine(lines[0], hit);
    EXPECT_EQ(hitRegions(hit, 120, true).start2, 10);
}

TEST_F(PafConverterTest, BlocksAreCutAtTheLengthLimitOnBothStrands) {
    auto lines = convert({kForward}, options(60, 30, 20));
    ASSERT_EQ(lines, (std::vector<std::string>{"1\t1\t81\t60\t2\t1\t101\t60\t1\t60\t1.000",
                                               "1\t1\t181\t40\t2\t1\t201\t40\t1\t40\t1.000"}));
    for (const auto& line : lines) expectSameLetters(line);
    // Reverse: reverse-strand query [30, 80) then [80, 110).
    lines = convert({kReverse}, options(50, 30, 20));
    ASSERT_EQ(lines, (std::vector<std::string>{"1\t1\t151\t50\t2\t2\t111\t50\t-1\t50\t1.000",
                                               "1\t1\t231\t30\t2\t2\t191\t30\t-1\t30\t1.000"}));
    for (const auto& line : lines) expectSameLetters(line);
    // With the default minimum of 60 the 40-letter rest is dropped, and counted.
    lines = convert({kForward}, options(60, 30, 60));
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(lastStats.blocksShort, 1);
    EXPECT_EQ(lastStats.coveredTarget, 60);
}

TEST_F(PafConverterTest, IndelsStayInsideOrCutAccordingToTheirLength) {
    // The five deleted letters stay inside: side 1 T[200, 275), 201 + 275 = 476;
    // side 2 ctg3[0, 70), 1 + 70 = 71; 70 identical letters.
    auto lines = convert({kIndel}, options());
    EXPECT_EQ(lines, std::vector<std::string>{"1\t1\t476\t75\t2\t3\t71\t70\t1\t70\t1.000"});
    // With at most 3 letters of indel, the deletion cuts: T[200, 240) with
    // ctg3[0, 40), and T[245, 275) with ctg3[40, 70).
    lines = convert({kIndel}, options(5000, 3, 20));
    ASSERT_EQ(lines, (std::vector<std::string>{"1\t1\t441\t40\t2\t3\t41\t40\t1\t40\t1.000",
                                               "1\t1\t521\t30\t2\t3\t111\t30\t1\t30\t1.000"}));
    for (const auto& line : lines) expectSameLetters(line);
    EXPECT_EQ(lastStats.indelTarget, 5);
}

TEST_F(PafConverterTest, ThePairsIdentityCountsIndelLettersAsColumnsAndLeavesSecondaryAlignmentsOut) {
    // kIndel: 70 identical letters in 70 aligned columns and 5 deleted letters.
    convert({kIndel}, options());
    EXPECT_EQ(lastStats.identical, 70);
    EXPECT_EQ(lastStats.columns, 70);
    EXPECT_EQ(lastStats.primaryIdentical, 70);
    EXPECT_EQ(lastStats.primaryColumns, 75);
    // A secondary alignment's hits are written and counted, but not in the
    // pair's identity; an indel that cuts lies in no hit and counts for neither.
    convert({kForward, kIndel + "\ttp:A:S"}, options(5000, 3, 20));
    EXPECT_EQ(lastStats.blocksWritten, 3);
    EXPECT_EQ(lastStats.identical, 170);
    EXPECT_EQ(lastStats.primaryIdentical, 100);
    EXPECT_EQ(lastStats.primaryColumns, 100);
}

TEST_F(PafConverterTest, SelfAlignmentsKeepOnePerPairAndDropTheDiagonal) {
    const std::vector<std::string> paf = {
        "s1\t300\t0\t300\t+\ts1\t300\t0\t300\t300\t300\t60\tcg:Z:300M",   // the diagonal
        "s1\t300\t200\t280\t+\ts1\t300\t50\t130\t80\t80\t0\tcg:Z:80M",     // R at 200 on R at 50
        "s1\t300\t50\t130\t+\ts1\t300\t200\t280\t80\t80\t0\tcg:Z:80M",     // the same pair again
    };
    ConverterOptions o = options();
    o.targetSpecies = 0;  // the names tell
    auto lines = convert(paf, o);
    ASSERT_EQ(lines, std::vector<std::string>{"4\t1\t181\t80\t4\t1\t481\t80\t1\t80\t1.000"});
    expectSameLetters(lines[0]);
    EXPECT_EQ(lastStats.blocksDiagonal, 1);
    EXPECT_EQ(lastStats.blocksMirror, 1);
    EXPECT_EQ(lastStats.alignedTarget, 80);
    EXPECT_EQ(lastStats.alignedQuery, 80);
}

TEST_F(PafConverterTest, OverlappingAlignmentsCountEachLetterOnce) {
    const std::vector<std::string> paf = {
        kForward,
        kForward,  // as minimap2 may give a secondary alignment of the same place
        "NC_000913.3\t150\t60\t120\t+\tchrA\t400\t50\t110\t60\t60\t60\tcg:Z:60M",  // inside kForward
        kReverse,
        "ctg2\t120\t30\t90\t-\tchrA\t400\t50\t110\t60\t60\t60\tcg:Z:60M",  // inside kReverse
        // Forward on the same query toplevel as kReverse: ctg2 [90, 120), too
        // short for a hit; aligned letters of both strands meet on the forward one.
        "ctg2\t120\t90\t120\t+\tchrA\t400\t300\t330\t30\t30\t60\tcg:Z:30M",
    };
    convert(paf, options());
    EXPECT_EQ(lastStats.blocksWritten, 5);
    EXPECT_EQ(lastStats.blocksShort, 1);
    // Target T[10, 130) and T[300, 330); query q1[20, 120) and ctg2[10, 120).
    EXPECT_EQ(lastStats.alignedTarget, 150);
    EXPECT_EQ(lastStats.alignedQuery, 210);
    EXPECT_EQ(lastStats.coveredTarget, 120);
    EXPECT_EQ(lastStats.coveredQuery, 180);
}

// ctg4 on T: blocks A = T[0, 60) identical; B = T[100, 170) with a 10-letter
// deletion, 49 identical of its 60 columns, exactly 0.7 of its longer side;
// C = T[170, 270), 55 of 100 identical, after a 40-letter insertion;
// E = T[310, 370) identical. Long indels separate them.
const std::string kDivergent =
    "ctg4\t320\t0\t320\t+\tchrA\t400\t0\t370\t224\t410\t60\tcg:Z:60M40D30M10D30M40I100M40D60M";

TEST_F(PafConverterTest, BlocksWithTooFewIdenticalLettersForTheirLongerSideAreDropped) {
    struct Case {
        double share;  // negative: the default
        int32_t minLength;
        std::vector<int64_t> starts;  // side-1 starts of the hits written
        int64_t shortBlocks;
        int64_t lowIdentity;
    };
    for (const Case& c : std::vector<Case>{
             {-1, 60, {0, 100, 310}, 0, 1},  // the divergent C goes, B at the threshold stays
             {0.71, 60, {0, 310}, 0, 2},     // B is 82 % of its columns, not of its longer side
             {0.55, 60, {0, 100, 170, 310}, 0, 0},  // C at the threshold (0.55 * 100 > 55 in doubles)
             {0, 60, {0, 100, 170, 310}, 0, 0},
             {1, 60, {0, 310}, 0, 2},
             {0.6, 101, {}, 4, 0},  // a block too short is counted once, as short, C too
         }) {
        ConverterOptions o = options(5000, 30, c.minLength);
        if (c.share >= 0) o.minIdentity = c.share;
        std::vector<int64_t> starts;
        for (const std::string& line : convert({kDivergent}, o)) {
            Hit hit;
            parseHitLine(line, hit);
            starts.push_back(hitRegions(hit, static_cast<int32_t>(q4.size()), true).start1);
        }
        SCOPED_TRACE("share " + std::to_string(c.share) + ", min length " + std::to_string(c.minLength));
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(lastStats.blocks, 4);
        EXPECT_EQ(lastStats.blocksShort, c.shortBlocks);
        EXPECT_EQ(lastStats.blocksLowIdentity, c.lowIdentity);
    }
    // Dropped blocks are aligned but not covered.
    convert({kDivergent}, options());
    EXPECT_EQ(lastStats.alignedTarget, 370);
    EXPECT_EQ(lastStats.coveredTarget, 60 + 70 + 60);
    EXPECT_EQ(lastStats.coveredQuery, 60 + 60 + 60);
    std::ostringstream summary;
    printStats(summary, lastStats, 60, 0.7, 2.2, "");
    EXPECT_NE(summary.str().find("blocks written as hits: 3; dropped: 0 with a side shorter than 60, 1 below 70 % "
                                 "identity\n"),
              std::string::npos)
        << summary.str();
}

TEST_F(PafConverterTest, NamesWithAVersionSuffixFindTheirToplevel) {
    // NC_000913.3 in the PAF: the toplevel whose identifier is NC_000913.
    ConverterOptions o = options();
    EXPECT_EQ(convert({kForward}, o).size(), 1u);
    // So does the NCBI-style long name.
    std::string longName = "gi|123|ref|NC_000913.3|" + kForward.substr(kForward.find('\t'));
    EXPECT_EQ(convert({longName}, o).size(), 1u);
}

TEST_F(PafConverterTest, EmptyLinesGiveNothingAndStrandsOtherThanPlusOrMinusAreRefused) {
    auto lines = convert({"", kForward, ""}, options());
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(lastStats.alignments, 1);
    // An unmapped query ('*', from --paf-no-hit) as well as any other strand.
    for (const std::string strand : {"*", ".", "x", "++", ""}) {
        std::string line = kForward;
        line.replace(line.find("\t+\t"), 3, "\t" + strand + "\t");
        std::string message = failure({kForward, line}, options());
        EXPECT_TRUE(message.starts_with("test.paf:2: column 5 (strand) is")) << strand << ": " << message;
    }
}

TEST_F(PafConverterTest, UnknownOrAmbiguousNamesAreErrorsNamingFileAndLine) {
    ConverterOptions o = options();
    std::string unknown = "ctg9\t120\t10\t90\t-\tchrA\t400\t50\t130\t80\t80\t60\tcg:Z:80M";
    EXPECT_EQ(failure({kForward, "", unknown}, o),
              "test.paf:3: query sequence 'ctg9' (identifier 'ctg9') matches no toplevel of any configured species");
    // chrA is a toplevel of species 1 and of species 3.
    o.targetSpecies = 0;
    std::string message = failure({kForward}, o);
    EXPECT_NE(message.find("test.paf:1: target sequence 'chrA'"), std::string::npos) << message;
    EXPECT_NE(message.find("species 1 and 3"), std::string::npos) << message;
    // Given species limit the search.
    o.querySpecies = 4;
    o.targetSpecies = 1;
    message = failure({kForward}, o);
    EXPECT_NE(message.find("matches no toplevel of species 4 (ddd)"), std::string::npos) << message;
    o.querySpecies = 9;
    EXPECT_FALSE(PafConverter(genomes, o).ready());
}

TEST_F(PafConverterTest, RecordsThatDoNotFitTheSequencesAreErrors) {
    ConverterOptions o = options();
    std::string longer = kForward;
    longer.replace(longer.find("\t400\t"), 5, "\t401\t");
    EXPECT_NE(failure({longer}, o).find("is 401 letters long in the PAF"), std::string::npos);
    // minimap2 counted other identical letters than the sequence files give.
    std::string matches = kForward;
    matches.replace(matches.find("\t100\t100\t"), 9, "\t99\t100\t");
    EXPECT_NE(failure({matches}, o).find("give 100 identical letters for this alignment, the PAF 99"),
              std::string::npos);
    std::string noCigar = kForward.substr(0, kForward.find("\ttp:A:P"));
    EXPECT_NE(failure({noCigar}, o).find("run minimap2 with -c"), std::string::npos);
    std::string badCigar = kForward.substr(0, kForward.find("cg:Z:")) + "cg:Z:90M";
    EXPECT_NE(failure({badCigar}, o).find("the CIGAR spans 90 target"), std::string::npos);
    EXPECT_NE(failure({"a\tb"}, o).find("test.paf:1: a PAF line has 12"), std::string::npos);
}

TEST_F(PafConverterTest, RatioFlagsLowComplexitySideOneLetters) {
    // A run of 80 letters A aligned with itself on another toplevel.
    genomes.species[0].toplevels[0].letters.replace(0, 80, std::string(80, 'A'));
    genomes.species[1].toplevels[2].letters.replace(0, 70, std::string(70, 'A'));
    ConverterOptions o = options(5000, 30, 60);
    auto lines = convert({"ctg3\t70\t0\t70\t+\tchrA\t400\t0\t70\t70\t70\t60\tcg:Z:70M"}, o);
    ASSERT_EQ(lines.size(), 1u);
    // One literal and one copy of 69: 140 / 34 = 4.118.
    EXPECT_EQ(lines[0], "1\t1\t71\t70\t2\t3\t71\t70\t1\t70\t4.118");
    EXPECT_EQ(lastStats.blocksOverRatio, 1);
}

}  // namespace
}  // namespace trelvik::align
