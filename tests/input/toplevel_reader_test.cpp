/*
 * Tests readToplevels, which turns the sequence file of each species in a graph into numbered
 * toplevels with an id, a length, an owner and, if asked for, the letters. A test adds one species
 * per file, from a fixture or a file written to a temporary folder, runs the reader, then checks
 * the graph and often the text captured from cout. Species are appended to the graph, so a test
 * that reads in rounds empties it before each one. The last test calls the FASTA and GenBank
 * readers directly, because only they take a length limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/input_test_support.h"
#include "input/sequence_formats.h"
#include "input/toplevel_reader.h"

namespace trelvik {
namespace {

using testing::CoutCapture;
using testing::fixture;
using testing::TempDir;

// GoogleTest builds a new fixture object for each test, so the graph starts empty there; loops
// inside one test have to reset it themselves.
class ToplevelReader : public ::testing::Test {
protected:
    // Sets just the number and the file; the toplevels are left for readToplevels to fill in.
    // Numbers start at 1 and follow the order of the calls, so the second file added is species 2
    // at index 1.
    void addSpecies(const std::string& sequenceFile) {
        Species s;
        s.number = static_cast<int32_t>(graph.species.size()) + 1;
        s.sequenceFile = sequenceFile;
        graph.species.push_back(std::move(s));
    }
    // Both indexes count from 0. As at() throws when one is out of range, a record that was not
    // read fails the test instead of being read past the end of a vector.
    const Toplevel& toplevel(size_t species, size_t index) const {
        return graph.species.at(species).toplevels.at(index);
    }

    Graph graph;
    int32_t processCount = 1;
};

TEST_F(ToplevelReader, FastaRecordsGetNumbersIdsLengthsAndUpperCaseLetters) {
    addSpecies(fixture("three_records.fa"));
    ASSERT_TRUE(readToplevels(graph, processCount, SequenceLetters::keep));
    const Species& s = graph.species[0];
    ASSERT_EQ(s.toplevelCount, 3);
    ASSERT_EQ(s.toplevels.size(), 3u);
    struct Expected {
        int32_t number;
        const char* id;
        int32_t length;
        const char* sequence;
    };
    const Expected expected[] = {
        {1, "NC_000913", 12, "ACGTACGTGGCC"},
        {2, "chr2", 8, "NNNNNNNN"},
        {3, "scaffold_7", 4, "ACGT"},  // blanks and tabs are no letters
    };
    for (size_t i = 0; i < 3; ++i) {
        const Toplevel& t = s.toplevels[i];
        EXPECT_EQ(t.number, expected[i].number);
        EXPECT_EQ(t.id, expected[i].id);
        EXPECT_EQ(t.length, expected[i].length);
        EXPECT_EQ(t.sequence, expected[i].sequence);
        // With a single process there is no other owner than 0.
        EXPECT_EQ(t.owner, 0);
        EXPECT_EQ(t.nodeCount, 0);
        // The lookup turns a toplevel number into its index, so number 3 gives 2.
        EXPECT_EQ(s.toplevelByNumber.lookup(expected[i].number), static_cast<int32_t>(i));
    }
    // The numbers just outside 1 to 3 belong to no toplevel. The answer is -1 because 0 is a valid
    // index.
    EXPECT_EQ(s.toplevelByNumber.lookup(0), -1);
    EXPECT_EQ(s.toplevelByNumber.lookup(4), -1);
}

// Files read side by side give the owners of files read in turn.
TEST_F(ToplevelReader, OwnersTurnAcrossSpeciesWhateverTheThreads) {
    for (unsigned threads : {1u, 2u, 3u}) {
        SCOPED_TRACE(threads);
        // Without the reset, the second round would append species 4 to 6 behind the first three
        // and check the old results again.
        graph = Graph{};
        processCount = 2;
        addSpecies(fixture("three_records.fa"));
        addSpecies(fixture("six_words.gb"));
        addSpecies(fixture("three_records.fa"));
        ASSERT_TRUE(readToplevels(graph, processCount, SequenceLetters::keep, threads));
        // The turn carries on from one species to the next: the seven toplevels get 0, 1, 0, then
        // 1, then 0, 1, 0. Starting anew per species would give the GenBank record owner 0. The -1
        // entries fill places for which that species has no record.
        const int32_t owners[3][3] = {{0, 1, 0}, {1, -1, -1}, {0, 1, 0}};
        for (size_t s = 0; s < 3; ++s) {
            ASSERT_EQ(graph.species[s].toplevelCount, s == 1 ? 1 : 3);
            for (size_t t = 0; t < graph.species[s].toplevels.size(); ++t) EXPECT_EQ(toplevel(s, t).owner, owners[s][t]);
        }
        EXPECT_EQ(toplevel(2, 1).id, "chr2");
    }
}

// Both files hold the same records and differ only in their line ends, so one set of expectations
// serves for both. The blank line inside the first record does not end it: 4 + 2 letters make 6.
TEST_F(ToplevelReader, CrLfAndMissingLastLineEndReadLikeLf) {
    TempDir dir;
    std::string longLine(10000, 'a');
    // Index 4095 is where a second piece would start if the line were read in pieces of 4095
    // characters, and a '>' there must not open a record. The limit on heading length does not
    // hold for letter lines, so 10000 characters are fine.
    longLine[4095] = '>';  // inside a letter line, not a heading
    std::string lf = ">one\nacgt\n\nac\n>x\n>y\n" + longLine + "\ngg";
    std::string crlf = ">one\r\nacgt\r\n\r\nac\r\n>x\r\n>y\r\n" + longLine + "\r\ngg";
    addSpecies(dir.write("lf.fa", lf));
    addSpecies(dir.write("crlf.fa", crlf));
    ASSERT_TRUE(readToplevels(graph, processCount, SequenceLetters::keep));
    for (size_t sp = 0; sp < 2; ++sp) {
        SCOPED_TRACE(sp);
        ASSERT_EQ(graph.species[sp].toplevelCount, 3);
        EXPECT_EQ(toplevel(sp, 0).id, "one");
        EXPECT_EQ(toplevel(sp, 0).length, 6);
        EXPECT_EQ(toplevel(sp, 0).sequence, "ACGTAC");
        EXPECT_EQ(toplevel(sp, 1).id, "x");
        EXPECT_EQ(toplevel(sp, 1).length, 0);
        EXPECT_EQ(toplevel(sp, 1).sequence, "");
        EXPECT_EQ(toplevel(sp, 2).id, "y");
        // The 10000 characters of the long line, '>' included, plus the "gg" that ends the file
        // without a line end.
        EXPECT_EQ(toplevel(sp, 2).length, 10002);
        ASSERT_EQ(toplevel(sp, 2).sequence.size(), 10002u);
        EXPECT_EQ(toplevel(sp, 2).sequence[4095], '>');
        // The last two letters of the long line and then "GG" show that nothing was lost or added
        // where the lines join.
        EXPECT_EQ(toplevel(sp, 2).sequence.substr(9998), "AAGG");
    }
}

// Blanks and tabs anywhere in a letter line are layout: a file with them
// gives the clean file's lengths and letters. Any other character that is
// no letter, '*' or '-' counts, and the first line holding one is named.
TEST_F(ToplevelReader, BlanksAreNoLettersAndOddCharactersAreNamedOncePerFile) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        int32_t length;
        const char* sequence;
        long warnedLine;  // 0: no warning
    };
    const Case cases[] = {
        {"clean.fa", ">a\nACGTAC\nGT\n", 8, "ACGTACGT", 0},
        {"trailing.fa", ">a\nACGTAC  \nGT\t\n", 8, "ACGTACGT", 0},
        {"inside.fa", ">a\nAC GT\tAC\r\n \t \nGT\n", 8, "ACGTACGT", 0},
        {"stops and gaps.fa", ">a\nAC-GT*\n", 6, "AC-GT*", 0},
        {"digits.fa", ">a\nACGT\n10 ACGT\n>b\n2acgt\n", 10, "ACGT10ACGT", 3},
        {"inner CR.fa", ">a\nAC\rGT\n", 5, "AC\rGT", 2},
        // Lines longer than the runs the counts are taken over.
        {"long blanks.fa", ">a\n" + std::string(600, ' ') + "AC\n" + std::string(700, '\t') + "\nGT\n", 4, "ACGT", 0},
        {"long odd.fa", ">a\n" + std::string(520, 'A') + "1" + std::string(100, 'A') + "\n", 621, nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph = Graph{};
        const std::string path = dir.write(c.name, c.bytes);
        addSpecies(path);
        // A new capture for each case, so the text compared below holds only what this file
        // caused.
        CoutCapture out;
        ASSERT_TRUE(readToplevels(graph, processCount, SequenceLetters::keep));
        EXPECT_EQ(toplevel(0, 0).length, c.length);
        // The long odd line is checked by its length alone: 520 + 1 + 100 = 621.
        if (c.sequence != nullptr) {
            EXPECT_EQ(toplevel(0, 0).sequence, c.sequence);
        }
        EXPECT_EQ(out.text(), c.warnedLine == 0 ? std::string()
                                                : "Warning: characters other than letters, '*' and '-' in input file " +
                                                      path + ", line=" + std::to_string(c.warnedLine) +
                                                      " (they count as letters; later lines of the file are not "
                                                      "named)\n");
    }
}

// The heading alone makes the record, so the end of the file right after it must still leave a
// toplevel, with length 0.
TEST_F(ToplevelReader, HeadingWithoutLetterLinesAndWithoutLineEndStillOpensItsRecord) {
    TempDir dir;
    addSpecies(dir.write("only.fa", ">lonely"));
    ASSERT_TRUE(readToplevels(graph, processCount, SequenceLetters::keep));
    ASSERT_EQ(graph.species[0].toplevelCount, 1);
    EXPECT_EQ(toplevel(0, 0).id, "lonely");
    EXPECT_EQ(toplevel(0, 0).length, 0);
}

TEST_F(ToplevelReader, GenBankTakesSixWordsPerLineAndOnlyTheFirstRecord) {
    addSpecies(fixture("six_words.gb"));
    CoutCapture out;
    ASSERT_TRUE(readToplevels(graph, processCount, SequenceLetters::keep));
    // No warning means that the letters counted agree with the length on the LOCUS line.
    EXPECT_EQ(out.text(), "");
    ASSERT_EQ(graph.species[0].toplevelCount, 1);
    const Toplevel& t = toplevel(0, 0);
    EXPECT_EQ(t.number, 1);
    EXPECT_EQ(t.id, "NC_TEST");
    EXPECT_EQ(t.length, 70);
    std::string expected;
    // Fifteen times four letters make 60, and the ten G bring the total to 70.
    for (int i = 0; i < 15; ++i) expected += "ACGT";
    expected += "GGGGGGGGGG";
    EXPECT_EQ(t.sequence, expected);
}

// Counting the letters without keeping them warns alike.
TEST_F(ToplevelReader, GenBankLengthMismatchWarnsAndKeepsTheLocusLength) {
    TempDir dir;
    std::string noOrigin = fixture("no_origin.gb");
    // Last letter line without a line end and no "//".
    std::string shortOne = dir.write("short.gb", "LOCUS X 9\nORIGIN\n 1 aaa\n 4 cc");
    for (SequenceLetters letters : {SequenceLetters::keep, SequenceLetters::count}) {
        const bool kept = letters == SequenceLetters::keep;
        SCOPED_TRACE(kept ? "keep" : "count");
        graph = Graph{};
        addSpecies(noOrigin);
        addSpecies(shortOne);
        CoutCapture out;
        ASSERT_TRUE(readToplevels(graph, processCount, letters));
        // The first number is the count of letters read, the second the LOCUS length: "aaa" and
        // "cc" make 5 against 9. The warnings come in species order, and a mismatch does not make
        // the read fail.
        EXPECT_EQ(out.text(), "Sequence length mismatch in " + noOrigin + ": 0 vs 120\n" +
                                  "Sequence length mismatch in " + shortOne + ": 5 vs 9\n");
        EXPECT_EQ(toplevel(0, 0).length, 120);
        EXPECT_EQ(toplevel(0, 0).sequence, "");
        EXPECT_EQ(toplevel(1, 0).length, 9);
        // Counting leaves the sequence empty but finds the same 5 letters, hence the same warning.
        EXPECT_EQ(toplevel(1, 0).sequence, kept ? "AAACC" : "");
    }
}

TEST_F(ToplevelReader, WithoutKeepingLettersFastaCountsAndGenBankStopsAtItsFirstLine) {
    TempDir dir;
    addSpecies(fixture("three_records.fa"));
    // Anything after the LOCUS line, even an overlong line, is not looked at.
    addSpecies(dir.write("locus.gb", "LOCUS ID7\n" + std::string(5000, 'x') + "\n"));
    CoutCapture out;
    // Skipping treats the formats differently: a FASTA length is known only after going through
    // the letter lines, whereas GenBank states it on the LOCUS line. So the FASTA length is still
    // 12, and the GenBank file is left after one line.
    ASSERT_TRUE(readToplevels(graph, processCount, SequenceLetters::skip));
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(toplevel(0, 0).length, 12);
    EXPECT_EQ(toplevel(0, 0).sequence, "");
    EXPECT_EQ(toplevel(1, 0).id, "ID7");
    EXPECT_EQ(toplevel(1, 0).length, 0);  // no length on the LOCUS line
}

// Each case puts its file between a good species and one that fails as well. The read has to
// return false and print the message of the middle file alone, with one thread or with three.
TEST_F(ToplevelReader, UnusableFilesStopTheStageWithOneMessage) {
    TempDir dir;
    // One character more than the 4095 allowed, the '>' included.
    std::string longHeading(4096, 'h');
    longHeading[0] = '>';
    struct Case {
        const char* name;
        std::string bytes;  // empty name: the file is not created
        std::string message;
    };
    std::string missing = dir.file("missing.fa");
    const Case cases[] = {
        {"missing.fa", "", "Cannot open " + missing + "\n"},
        {"empty.fa", "", "Invalid heading: species_no=1 line=1\n"},
        {"folder.fa", "", "Cannot read input file " + dir.file("folder.fa") + ", line=1\n"},
        {"text.fa", "ACGT\n>x\n", "Invalid heading: species_no=1 line=1\n"},
        {"long_first.fa", longHeading + "\nAC\n",
         "Line longer than 4095 characters in input file " + dir.file("long_first.fa") + ", line=1\n"},
        {"long_heading.fa", ">a\nAC\n\n" + longHeading + "\nAC\n",
         "Line longer than 4095 characters in input file " + dir.file("long_heading.fa") + ", line=4\n"},
        {"long_genbank.gb", "LOCUS A 2\nORIGIN\n" + std::string(4096, ' ') + "\n",
         "Line longer than 4095 characters in input file " + dir.file("long_genbank.gb") + ", line=3\n"},
        // Toplevels the dump could not name again.
        {"bare.fa", ">\nAC\n", "Toplevel without identifier in input file " + dir.file("bare.fa") + ", line=1: >\n"},
        {"space.fa", ">a\nAC\n> chr1\nAC\n",
         "Toplevel without identifier in input file " + dir.file("space.fa") + ", line=3: > chr1\n"},
        {"dot.fa", ">.1\n", "Toplevel without identifier in input file " + dir.file("dot.fa") + ", line=1: >.1\n"},
        {"ref.fa", ">a\n\n>ref|\r\n",
         "Toplevel without identifier in input file " + dir.file("ref.fa") + ", line=3: >ref|\n"},
        {"bare.gb", "LOCUS   \nORIGIN\n", "Toplevel without identifier in input file " + dir.file("bare.gb") + ", line=1: LOCUS   \n"},
        // Lengths the graph cannot hold.
        {"huge.gb", "LOCUS A 3000000000 bp\n",
         "Invalid LOCUS length in input file " + dir.file("huge.gb") +
             ", line=1: 3000000000 (a whole number from 0 to 2147483647 is needed)\n"},
        {"negative.gb", "LOCUS A -5\n",
         "Invalid LOCUS length in input file " + dir.file("negative.gb") +
             ", line=1: -5 (a whole number from 0 to 2147483647 is needed)\n"},
        {"words.gb", "LOCUS A long\n",
         "Invalid LOCUS length in input file " + dir.file("words.gb") +
             ", line=1: long (a whole number from 0 to 2147483647 is needed)\n"},
    };
    // Read side by side, a later species that fails too says nothing.
    for (const Case& c : cases) {
        for (unsigned threads : {1u, 3u}) {
            SCOPED_TRACE(::testing::Message() << c.name << " threads=" << threads);
            graph = Graph{};
            processCount = 1;
            addSpecies(fixture("three_records.fa"));
            std::string name = c.name;
            // The name decides what is put on disk: nothing for missing.fa, a folder for
            // folder.fa, and otherwise a file with the bytes of the case, which may be empty.
            std::string path =
                name == "missing.fa" ? missing : name == "folder.fa" ? dir.folder(name) : dir.write(name, c.bytes);
            addSpecies(path);
            // This heading has no identifier and would give a message of its own, which must not
            // show up even if a thread reaches it first.
            addSpecies(dir.write("later.fa", ">\n"));
            CoutCapture out;
            EXPECT_FALSE(readToplevels(graph, processCount, SequenceLetters::keep, threads));
            EXPECT_EQ(out.text(), c.message);
            // Earlier species keep their toplevels.
            EXPECT_EQ(graph.species[0].toplevelCount, 3);
        }
    }
}

// The length limit itself is too large for a test file; the readers take it
// as an argument.
TEST_F(ToplevelReader, ToplevelsPastTheLengthLimitAreRefusedAtTheLineThatPassesIt) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        int64_t limit;
        long badLine;  // 0: read
    };
    const Case cases[] = {
        {"at.fa", ">a\nACG\nTA\n>b\nACGTAC\n", 5, 5},
        {"under.fa", ">a\nACG\nTA\n>b\nACGTA\n", 5, 0},
        {"at.gb", "LOCUS A 5\nORIGIN\n 1 acg\n 4 tac\n//\n", 5, 4},
        {"under.gb", "LOCUS A 5\nORIGIN\n 1 acg\n 4 ta\n//\n", 5, 0},
    };
    for (const Case& c : cases) {
        for (SequenceLetters letters : {SequenceLetters::keep, SequenceLetters::count}) {
            SCOPED_TRACE(::testing::Message() << c.name << (letters == SequenceLetters::keep ? " keep" : " count"));
            const std::string path = dir.write(c.name, c.bytes);
            LineReader reader;
            ASSERT_TRUE(reader.open(path));
            std::string_view first;
            ASSERT_TRUE(reader.next(first));
            // The format readers expect the first line to be taken already and passed to them. It
            // is copied because a string_view owns no characters and the reader goes on to further
            // lines.
            const std::string heading(first);
            Species species;
            OwnerCounter owners(1);
            CoutCapture out;
            // A leading '>' selects the FASTA reader; anything else goes to the GenBank reader.
            const bool read = heading.starts_with(">")
                                  ? readFastaRecords(reader, path, heading, species, letters, owners, c.limit)
                                  : readGenBankRecord(reader, path, heading, species, letters, owners, c.limit);
            EXPECT_EQ(read, c.badLine == 0);
            EXPECT_EQ(out.text(), c.badLine == 0 ? "" : "Toplevel longer than 5 letters in input file " + path +
                                                            ", line=" + std::to_string(c.badLine) + "\n");
        }
    }
}

}  // namespace
}  // namespace trelvik
