/*
 * Checks the tab-separated table of genome pairs: that records survive writing and reading, that
 * files which are not a usable table are told apart, that an earlier column layout is still read,
 * and how the table's path follows from that of the hits list. Most tests start from one sample
 * record, format it and compare or damage the text. The heading line decides how a file is taken,
 * and the rows below must then have as many columns as it does.
 */
#include "pairs/pair_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace trelvik::pairs {
namespace {

using trelvik::testing::TempDir;

// The counts differ from one another so that two swapped columns would show. The aligner is left
// at its default; the test of the earlier layout sets it.
PairRecord sample() {
    PairRecord r;
    r.hitsFile = "sima_simb.hits";
    r.organism1 = "sima";
    r.organism2 = "simb";
    r.genomeFile1 = "my genomes/sima.fa.gz";  // a blank stays a blank
    r.genome1 = {103474, 0xf2e930a823b8e789u};
    r.genomeFile2 = "odd\tname\\.fa";  // a tab and a backslash are escaped
    r.genome2 = {18446744073709551615u, 0};  // a size past 2^63 stays unsigned
    r.letters1 = 338868;
    r.letters2 = 338833;
    r.alignerVersion = "2.24-r1122";
    r.alignerOptions = {"-c", "-x", "asm20", "--opt", "two words", "back\\slash"};
    r.maxBlock = 5000;
    r.maxIndel = 30;
    r.minLength = 60;
    r.minIdentity = "0.7";
    r.alignments = 23;
    r.hits = 89;
    r.aligned1 = 338821;
    r.aligned2 = 338764;
    r.covered1 = 338782;
    r.covered2 = 338714;
    r.identical = 5;
    r.columns = 6;
    r.primaryIdentical = 3;
    r.primaryColumns = 4;
    r.hitsStamp = {3885, 0xd6a7bad6687f836du};
    return r;
}

// Comparing the formatted rows covers the columns in one go, but would miss an error that
// formatting hides, such as an option split at its blank. The texts with escapes and the stamp are
// therefore compared directly as well.
void expectSame(const PairRecord& a, const PairRecord& b) {
    EXPECT_EQ(formatPairTable({a}), formatPairTable({b}));
    EXPECT_EQ(a.alignerOptions, b.alignerOptions);
    EXPECT_EQ(a.genomeFile2, b.genomeFile2);
    EXPECT_EQ(a.hitsStamp, b.hitsStamp);
}

TEST(PairTable, RowsReadBackAsWrittenWithTheirFiguresAndEveryCharacterOfTheirTexts) {
    TempDir dir;
    const std::string path = (dir.path() / "hits.pairs.tsv").string();
    PairRecord empty = sample();
    empty.hitsFile = "sima_sima.hits";
    empty.alignerOptions.clear();
    // With no columns counted, the identity has to come out as 0 and not as a division of zero by
    // zero.
    empty.identical = empty.columns = empty.primaryIdentical = empty.primaryColumns = 0;
    std::string error;
    ASSERT_TRUE(writePairTable(path, {sample(), empty}, error)) << error;
    std::vector<PairRecord> read;
    ASSERT_EQ(readPairTable(path, read, error), TableRead::read) << error;
    ASSERT_EQ(read.size(), 2u);
    expectSame(read[0], sample());
    expectSame(read[1], empty);
    // The identity comes from the primary counts, 3 / 4 = 0.75, and not from 5 / 6 over all
    // alignments.
    EXPECT_DOUBLE_EQ(read[0].identity(), 0.75);
    EXPECT_DOUBLE_EQ(read[1].identity(), 0.0);
    // The share is taken from the aligned letters, 338764, and not from the covered ones, 338714.
    EXPECT_DOUBLE_EQ(read[0].share2(), 338764.0 / 338833.0);
    // One line a row, the identity written beside its two counts.
    const std::string text = formatPairTable({sample()});
    EXPECT_NE(text.find("\t5\t6\t3\t4\t0.750000\t3885\td6a7bad6687f836d\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\todd\\tname\\\\.fa\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\t-c -x asm20 --opt two\\swords back\\\\slash\t"), std::string::npos) << text;
}

TEST(PairTable, OtherFilesAndDamagedRowsAreToldApart) {
    TempDir dir;
    std::vector<PairRecord> read;
    std::string error;
    EXPECT_EQ(readPairTable((dir.path() / "none.tsv").string(), read, error), TableRead::absent);
    const std::string good = formatPairTable({sample()});
    const std::string row = good.substr(good.find('\n') + 1);
    struct Case {
        std::string text;
        TableRead result;
        std::string message;
    };
    // A first line that begins like the heading but goes on differently makes a file outdated, an
    // unrelated one makes it foreign, and a heading alone is a valid table without rows. Under a
    // good heading a row is damaged by too few columns, by one too many (the inserted x), by a
    // negative count or by a stamp that is not hexadecimal. The 31 in the messages is the number
    // expected, not the number found.
    for (const Case& c : std::vector<Case>{
             {"my notes\n", TableRead::foreign, ""},
             {"", TableRead::foreign, ""},
             {"#hits_file\torganism1\torganism2\tsomething else\n", TableRead::outdated, ""},
             {pairTableHeading() + "\n", TableRead::read, ""},
             {pairTableHeading() + "\n" + row + "a\tb\n", TableRead::damaged, "t.tsv:3: a row has 31"},
             {pairTableHeading() + "\n" + row.substr(0, row.find('\t')) + "\tx" + row.substr(row.find('\t')),
              TableRead::damaged, "t.tsv:2: a row has 31"},
             {pairTableHeading() + "\n" + std::string(row).replace(row.find("\t23\t"), 4, "\t-3\t"),
              TableRead::damaged, "t.tsv:2: a row that cannot be read"},
             {pairTableHeading() + "\n" + std::string(row).replace(row.find("d6a7"), 4, "zzzz"),
              TableRead::damaged, "t.tsv:2: a row that cannot be read"},
         }) {
        const std::string path = dir.write("t.tsv", c.text);
        error.clear();
        EXPECT_EQ(readPairTable(path, read, error), c.result) << c.text;
        if (!c.message.empty()) {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
}

TEST(PairTable, TablesWrittenBeforeTheAlignerWasNamedReadAsMinimap2s) {
    TempDir dir;
    PairRecord last = sample();
    last.aligner = "last";
    std::string text = formatPairTable({last});
    ASSERT_NE(text.find("\tlast\t2.24-r1122\t"), std::string::npos) << text;
    // The earlier layout: minimap2_version and minimap2_options, no aligner.
    std::string old = text;
    // 39 is the length of the three column names with their two tabs: 7 + 1 + 15 + 1 + 15.
    old.replace(old.find("aligner\taligner_version\taligner_options"), 39, "minimap2_version\tminimap2_options");
    // Takes out the aligner's cell with one of its tabs, leaving 30 columns. As the row had named
    // "last", the minimap2 expected below can only come from the layout.
    old.replace(old.find("\tlast\t2.24"), 6, "\t");
    const std::string path = dir.write("old.tsv", old);
    std::vector<PairRecord> read;
    std::string error;
    ASSERT_EQ(readPairTable(path, read, error), TableRead::read) << error << old;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].aligner, "minimap2");
    EXPECT_EQ(read[0].alignerVersion, "2.24-r1122");
    EXPECT_EQ(read[0].alignerOptions, sample().alignerOptions);
    EXPECT_EQ(read[0].hitsStamp, sample().hitsStamp);
    // Its rows have one column less.
    EXPECT_EQ(readPairTable(dir.write("mixed.tsv", old + text.substr(text.find('\n') + 1)), read, error),
              TableRead::damaged);
    // The heading sets the count for the whole file, so a row of the present layout, fine under
    // its own heading, is damaged under the earlier one.
    EXPECT_NE(error.find(":3: a row has 30 tab-separated columns, this one 31"), std::string::npos) << error;
}

TEST(PairTable, LivesBesideItsHitsListUnderANameOfItsOwn) {
    EXPECT_EQ(pairTablePath("out/hits/hits.lst"), "out/hits/hits.pairs.tsv");
    EXPECT_EQ(pairTablePath("hits"), "hits.pairs.tsv");
    // Only the last extension is replaced, so even a hits list named like a table gets a path
    // different from its own.
    EXPECT_EQ(pairTablePath("a.pairs.tsv"), "a.pairs.pairs.tsv");
}

}  // namespace
}  // namespace trelvik::pairs
