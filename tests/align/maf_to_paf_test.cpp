#include "align/maf_to_paf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "align/align_test_support.h"
#include "align/paf_converter.h"

namespace trelvik::align {
namespace {

using testing::randomLetters;
using testing::reverseComplement;

// The PAF lines of MAF text; fails the test on an error.
std::vector<std::string> pafOf(const std::string& maf) {
    MafToPaf reader;
    std::vector<std::string> lines;
    std::string error;
    long number = 0;
    size_t at = 0;
    while (at < maf.size()) {
        size_t end = maf.find('\n', at);
        if (end == std::string::npos) end = maf.size();
        std::string paf;
        EXPECT_TRUE(reader.addLine(std::string_view(maf).substr(at, end - at), ++number, paf, error)) << error;
        if (!paf.empty()) lines.push_back(paf.substr(0, paf.size() - 1));
        at = end + 1;
    }
    EXPECT_TRUE(reader.finish(error)) << error;
    return lines;
}

// The first error of MAF text, at a line or at its end.
std::string errorOf(const std::string& maf) {
    MafToPaf reader;
    std::string error;
    std::string paf;
    long number = 0;
    size_t at = 0;
    while (at < maf.size()) {
        size_t end = maf.find('\n', at);
        if (end == std::string::npos) end = maf.size();
        if (!reader.addLine(std::string_view(maf).substr(at, end - at), ++number, paf, error))
            return std::to_string(number) + ": " + error;
        at = end + 1;
    }
    return reader.finish(error) ? std::string() : "end: " + error;
}

TEST(MafToPaf, BlocksBecomePafLinesOnTheForwardStrandWithTheirCigar) {
    struct Case {
        std::string maf;
        std::string paf;
    };
    for (const Case& c : std::vector<Case>{
             // Both forward: a mismatch (G/T), a query letter only (I), a target letter only (D).
             {"a score=10\ns t1 2 7 + 20 AC-GTAcG\ns q1 5 7 + 30 ACGTTA-g\n",
              "q1\t30\t5\t12\t+\tt1\t20\t2\t9\t5\t8\t255\tcg:Z:2M1I3M1D1M"},
             // The query's reverse strand: [5, 12) of its reverse is [18, 25) of 30 forward.
             {"a score=3\ns t1 0 4 + 20 ACGT\ns q1 5 4 - 30 ACGA\n",
              "q1\t30\t21\t25\t-\tt1\t20\t0\t4\t3\t4\t255\tcg:Z:4M"},
             // The target's row reversed: both rows turned, the columns in
             // reverse order, the query then forward.
             {"a score=3\ns t1 0 5 - 20 ACG-TT\ns q1 5 5 - 30 ACGGT-\n",
              "q1\t30\t20\t25\t+\tt1\t20\t15\t20\t4\t6\t255\tcg:Z:1D1M1I3M"},
             // Case does not matter; N is never identical; comments, q, i and
             // e lines are passed over, several blanks part the fields.
             {"# LAST version 1447\n\na score=5 EG2=1e-10\ns  t1  0 4 + 20 aCNT\ni t1 N 0 C 0\ns q1 0  4 + 30 ACNt\n"
              "q q1 ~~~~\n\n",
              "q1\t30\t0\t4\t+\tt1\t20\t0\t4\t3\t4\t255\tcg:Z:4M"},
         }) {
        EXPECT_EQ(pafOf(c.maf), std::vector<std::string>{c.paf}) << c.maf;
    }
    // Two blocks, the second without a blank line before it (as lastz writes).
    EXPECT_EQ(pafOf("a\ns t1 0 2 + 20 AC\ns q1 0 2 + 30 AC\na\ns t2 1 2 + 9 GG\ns q1 4 2 + 30 GA\n").size(), 2u);
}

TEST(MafToPaf, RefusesWhatIsNotPairwiseMafWithTheLine) {
    struct Case {
        std::string maf;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {"s t1 0 2 + 20 AC\n", "1: a sequence line outside an alignment block"},
             {"a\ns t1 0 2 + 20 AC\ns q1 0 2 + 30 AC\ns r1 0 2 + 30 AC\n", "4: a third sequence line"},
             {"a\ns t1 0 2 + 20 AC\n\n", "3: an alignment block ends with 1 sequence lines"},
             {"a\ns t1 0 2 + 20 AC\na\n", "3: a new alignment block begins after 1"},
             {"a\ns t1 0 2 + 20 AC\n", "end: the alignment block at line 1 is cut short"},
             {"a\ns t1 0 2 * 20 AC\n", "2: the strand is neither + nor -: '*'"},
             {"a\ns t1 0 2 + 20\n", "2: a sequence line has 7 fields"},
             {"a\ns t1 x 2 + 20 AC\n", "2: start, size or source size is not a number"},
             {"a\ns t1 19 2 + 20 AC\n", "2: the range 19+2 lies outside its sequence of 20"},
             {"a\ns t1 0 3 + 20 AC\n", "2: the row holds 2 letters for a size of 3"},
             {"a\ns t1 0 2 + 20 AC\ns q1 0 3 + 30 A-C\n", "3: the row holds 2 letters for a size of 3"},
             {"a\ns t1 0 2 + 20 AC-\ns q1 0 2 + 30 AC\n", "3: the two rows of the block differ in length"},
             {"x something\n", "1: not a MAF line (it begins with 'x')"},
         }) {
        EXPECT_EQ(errorOf(c.maf).substr(0, c.message.size()), c.message) << c.maf;
    }
}

// LAST's rows for letters of configured genomes become PAF lines that the
// hits converter takes: the same letters where the coordinates say, and the
// identical letters it counts itself.
TEST(MafToPaf, ItsLinesConvertAgainstTheGenomesTheyWereMadeFrom) {
    const std::string t = randomLetters(300, 11);
    // The query: 20 other letters, then the reverse complement of
    // t[40, 240) with t[100, 103) left out and a letter changed.
    std::string aligned = t.substr(40, 60) + t.substr(103, 137);
    aligned[10] = aligned[10] == 'A' ? 'C' : 'A';
    const std::string q = randomLetters(20, 12) + reverseComplement(aligned);
    Genomes genomes;
    genomes.species.push_back(testing::species(1, "aaa"));
    genomes.species[0].toplevels.push_back(testing::toplevel(1, "chrA", t));
    genomes.species.push_back(testing::species(2, "bbb"));
    genomes.species[1].toplevels.push_back(testing::toplevel(1, "ctg1", q));
    // lastal's rows: the target forward, the query's reverse strand, where
    // `aligned` starts at 0 of its 217 letters.
    const std::string targetRow = t.substr(40, 200);
    const std::string queryRow = aligned.substr(0, 60) + "---" + aligned.substr(60);
    const std::string maf = "a score=180\ns chrA 40 200 + 300 " + targetRow + "\ns ctg1 0 197 - 217 " + queryRow + "\n";
    const std::vector<std::string> paf = pafOf(maf);
    ASSERT_EQ(paf.size(), 1u);
    EXPECT_EQ(paf[0].substr(0, paf[0].find("\tcg:Z:")), "ctg1\t217\t20\t217\t-\tchrA\t300\t40\t240\t196\t200\t255");
    ConverterOptions options;
    options.sourceName = "test.maf";
    PafConverter converter(genomes, options);
    std::string hits;
    ASSERT_TRUE(converter.addLine(paf[0], 1, hits)) << converter.error();
    EXPECT_EQ(converter.stats().blocksWritten, 1);
    EXPECT_EQ(converter.stats().identical, 196);
}

}  // namespace
}  // namespace trelvik::align
