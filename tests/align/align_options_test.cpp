/*
 * Checks how command line arguments become option structs, and how those options become the
 * argument lists of external aligners. The parsers return true or false, fill the struct passed in
 * and describe a refusal in an error string. Most cases run as tables, where a row holds the
 * arguments and the expected result, so a new rule usually needs just a new row. The remaining
 * tests cover the rule that calls a genome pair divergent and the lookup of a program by name or
 * path.
 */
#include "align/align_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "align/convert_stats.h"
#include "align/minimap2_runner.h"

namespace trelvik::align {
namespace {

// Options and the two positional arguments are interleaved on purpose: the first bare word becomes
// the configuration and the second the PAF file, wherever they stand.
TEST(PafOptions, TakesConfigurationPafAndOptions) {
    PafOptions o;
    std::string error;
    ASSERT_TRUE(parsePafArguments({"--query", "2", "config.ini", "-o", "out.hits", "--target", "1", "x.paf.gz",
                                   "--max-block", "32767", "--max-indel", "0", "--min-length", "100",
                                   "--min-identity", "0.85"},
                                  o, error))
        << error;
    EXPECT_EQ(o.config, "config.ini");
    EXPECT_EQ(o.paf, "x.paf.gz");
    EXPECT_EQ(o.output, "out.hits");
    EXPECT_EQ(o.querySpecies, 2);
    EXPECT_EQ(o.targetSpecies, 1);
    // 32767 is the largest block length accepted; the next test refuses 32768.
    EXPECT_EQ(o.limits.maxLength, 32767);
    EXPECT_EQ(o.limits.maxIndel, 0);
    EXPECT_EQ(o.minLength, 100);
    EXPECT_EQ(o.minIdentity, 0.85);
    // A fresh struct, so that the values below are the defaults and not leftovers from the first
    // parse. A lone "-" counts as a positional argument, not as an unknown option.
    PafOptions stdinOptions;
    EXPECT_TRUE(parsePafArguments({"config.ini", "-"}, stdinOptions, error));
    EXPECT_EQ(stdinOptions.paf, "-");
    EXPECT_EQ(stdinOptions.limits.maxLength, 5000);
    EXPECT_EQ(stdinOptions.limits.maxIndel, 30);
    EXPECT_EQ(stdinOptions.minIdentity, 0.7);
}

TEST(PafOptions, RefusesBadValues) {
    std::string error;
    // "c" and "p" fill both positional places, so in most rows only the option after them can
    // cause the refusal. The rows {"c"} and {"c", "p", "q"} test the positional count itself: one
    // too few and one too many.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"c", "p", "--max-block", "32768"},
             {"c", "p", "--max-block", "0"},
             {"c", "p", "--max-indel", "-1"},
             {"c", "p", "--min-length", "2"},
             {"c", "p", "--min-identity", "1.01"},
             {"c", "p", "--min-identity", "-0.1"},
             {"c", "p", "--min-identity", "nan"},
             {"c", "p", "--min-identity", "0.7x"},
             {"c", "p", "--min-identity", "70%"},
             {"c", "p", "--min-identity", ""},
             {"c", "p", "--min-identity"},
             {"c", "p", "--query", "x"},
             {"c", "p", "--max-block"},
             {"c"},
             {"c", "p", "q"},
             {"c", "p", "--bogus"}}) {
        PafOptions o;
        EXPECT_FALSE(parsePafArguments(args, o, error)) << args.back();
    }
}

TEST(AlignOptions, PassesEverythingAfterTheSeparatorToMinimap2) {
    AlignOptions o;
    std::string error;
    ASSERT_TRUE(parseAlignArguments({"--self", "-t", "3", "my.ini", "--redo", "-x", "asm5", "--min-identity", "1",
                                     "--", "-N", "50", "--secondary=no"},
                                    o, error))
        << error;
    EXPECT_TRUE(o.self);
    EXPECT_TRUE(o.redo);
    EXPECT_EQ(o.threads, 3);
    EXPECT_EQ(o.preset, "asm5");
    EXPECT_EQ(o.config, "my.ini");
    EXPECT_EQ(o.minIdentity, 1.0);
    // The separator itself is dropped, and what follows reaches the aligner unparsed and in order.
    EXPECT_EQ(o.alignerOptions, (std::vector<std::string>{"-N", "50", "--secondary=no"}));
    // The user's options come after the built-in ones and before the two files. "b fa" stays one
    // element despite its space, because the result is an argument list and not a shell line.
    EXPECT_EQ(minimap2Arguments("/usr/bin/minimap2", o.preset, o.threads, o.alignerOptions, "a.fa", "b fa"),
              (std::vector<std::string>{"/usr/bin/minimap2", "-c", "-x", "asm5", "-r", "500,1k", "-g", "2k", "-p",
                                        "0.01", "-t", "3", "-N", "50", "--secondary=no", "a.fa", "b fa"}));
    AlignOptions defaults;
    ASSERT_TRUE(parseAlignArguments({}, defaults, error));
    EXPECT_EQ(defaults.config, "config.ini");
    EXPECT_EQ(defaults.preset, "asm20");
    EXPECT_EQ(defaults.minIdentity, 0.7);
    // -N belongs to minimap2, so before the separator it is refused, and the message points to the
    // place where it would be accepted.
    EXPECT_FALSE(parseAlignArguments({"-N", "5"}, defaults, error));
    EXPECT_NE(error.find("after --"), std::string::npos);
    EXPECT_FALSE(parseAlignArguments({"--min-identity", "1.5"}, defaults, error));
    EXPECT_EQ(error, "--min-identity takes a share from 0 to 1, not '1.5'");
}

TEST(AlignOptions, TheAlignerAndItsCommands) {
    struct Case {
        std::vector<std::string> args;
        bool accepted;
        Aligner aligner;
    };
    for (const Case& c : std::vector<Case>{
             {{}, true, Aligner::automatic},
             {{"--aligner", "minimap2", "-x", "asm5"}, true, Aligner::minimap2},
             {{"--aligner", "auto", "-x", "asm10"}, true, Aligner::automatic},
             {{"--aligner", "last", "--", "-m", "50"}, true, Aligner::last},
             {{"--aligner", "lastz"}, true, Aligner::lastz},
             {{"--aligner", "last", "-x", "asm5"}, false, Aligner::last},  // a preset of minimap2's
             {{"--aligner", "blast"}, false, Aligner::automatic},
             {{"--aligner"}, false, Aligner::automatic},
         }) {
        AlignOptions o;
        std::string error;
        EXPECT_EQ(parseAlignArguments(c.args, o, error), c.accepted) << c.args.back();
        // For a refused row the aligner column is only a filler and is not compared.
        if (c.accepted) {
            EXPECT_EQ(o.aligner, c.aligner) << c.args.back();
        }
    }
    // LAST indexes the target, then aligns the query to it; the options after
    // -- go to lastal, and the record leaves out threads and files.
    const AlignerPrograms programs{"/bin/minimap2", "/bin/lastdb", "/bin/lastal", "/bin/lastz"};
    // The index path links the two commands: lastdb writes it and lastal reads it, so both must
    // name the same one. The preset is passed too but leaves no trace in either command.
    const AlignerCommands last = alignerCommands(Aligner::last, programs, "asm20", 2, {"-m", "50"}, "a.fa", "b.fa",
                                                 "/tmp/x/index");
    EXPECT_EQ(last.index, (std::vector<std::string>{"/bin/lastdb", "-P", "2", "-c", "/tmp/x/index", "a.fa"}));
    EXPECT_EQ(last.align, (std::vector<std::string>{"/bin/lastal", "-P", "2", "-f", "MAF", "-m", "50",
                                                    "/tmp/x/index", "b.fa"}));
    EXPECT_TRUE(last.maf);
    EXPECT_EQ(recordedOptions(Aligner::last, "asm20", {"-m", "50"}),
              (std::vector<std::string>{"lastdb", "-c", "lastal", "-f", "MAF", "-m", "50"}));
    // lastz needs no index, so the index path is empty and so is the index command. The thread
    // count of 2 does not appear in its command either.
    const AlignerCommands lastz = alignerCommands(Aligner::lastz, programs, "asm20", 2, {}, "a.fa", "b.fa", "");
    EXPECT_EQ(lastz.align, (std::vector<std::string>{"/bin/lastz", "a.fa[multiple]", "b.fa", "--format=maf-"}));
    EXPECT_TRUE(lastz.index.empty());
    // Without a choice by the user, the commands are those of minimap2. Element 3 is the preset,
    // after the program, -c and -x.
    const AlignerCommands minimap2 = alignerCommands(Aligner::automatic, programs, "map-ont", 1, {}, "a.fa", "b.fa", "");
    EXPECT_EQ(minimap2.align[3], "map-ont");
    EXPECT_FALSE(minimap2.maf);
}

TEST(AlignOptions, APairIsDivergentUnder85PerCentIdentityOrHalfOfAGenomeAligned) {
    struct Case {
        int64_t identical, columns, aligned1, aligned2;
        std::string why;
    };
    // Both limits are exclusive: 850 of 1000 columns is exactly 85 % and passes, 849 gives 84.9 %
    // and does not. One share under 50 % is enough, as with 499 of 1000, though the message names
    // both. With no hits both rules fail, but only the identity is reported, and zero columns
    // count as 0.0 %.
    for (const Case& c : std::vector<Case>{
             {850, 1000, 600, 600, ""},
             {849, 1000, 1000, 1000, "identity 84.9 % under 85 %"},
             {0, 0, 0, 0, "identity 0.0 % under 85 %"},  // no hits at all
             {900, 1000, 1000, 499, "aligned shares 100.0 % and 49.9 %, under 50 %"},
             {900, 1000, 500, 500, ""},
         }) {
        ConvertStats stats;
        stats.primaryIdentical = c.identical;
        stats.primaryColumns = c.columns;
        stats.alignedTarget = c.aligned1;
        stats.alignedQuery = c.aligned2;
        // Both genomes are 1000 long, so an aligned length of 499 reads as 49.9 %. An empty reason
        // means the pair is not divergent.
        EXPECT_EQ(divergentPair(stats, 1000, 1000), c.why);
    }
}

TEST(AlignOptions, JobsAndShards) {
    struct Case {
        std::vector<std::string> args;
        bool accepted;
        int32_t jobs;
        int32_t shardIndex;
        int32_t shardCount;
    };
    // Zero stands for "not given" in all three numbers, which is why an explicit -j 0 or --shard
    // 0/0 has to be refused. Shards count from 1, so 8/8 is the last one and 5/4 is out of range.
    // Leading zeros are accepted, but signs, spaces and numbers too large for 32 bits are not.
    for (const Case& c : std::vector<Case>{
             {{}, true, 0, 0, 0},
             {{"-j", "1"}, true, 1, 0, 0},
             {{"--jobs", "64", "-t", "128"}, true, 64, 0, 0},
             {{"--shard", "1/1"}, true, 0, 1, 1},
             {{"--shard", "3/8", "-j", "2"}, true, 2, 3, 8},
             {{"--shard", "8/8"}, true, 0, 8, 8},
             {{"--shard", "007/10"}, true, 0, 7, 10},
             {{"-j", "0"}, false, 0, 0, 0},
             {{"-j", "-2"}, false, 0, 0, 0},
             {{"--jobs", "two"}, false, 0, 0, 0},
             {{"--jobs", "2.5"}, false, 0, 0, 0},
             {{"--jobs"}, false, 0, 0, 0},
             {{"--shard", "0/4"}, false, 0, 0, 0},
             {{"--shard", "5/4"}, false, 0, 0, 0},
             {{"--shard", "1/0"}, false, 0, 0, 0},
             {{"--shard", "0/0"}, false, 0, 0, 0},
             {{"--shard", "-1/4"}, false, 0, 0, 0},
             {{"--shard", "1/-4"}, false, 0, 0, 0},
             {{"--shard", "4"}, false, 0, 0, 0},
             {{"--shard", "1/"}, false, 0, 0, 0},
             {{"--shard", "/4"}, false, 0, 0, 0},
             {{"--shard", "1/2/3"}, false, 0, 0, 0},
             {{"--shard", "a/b"}, false, 0, 0, 0},
             {{"--shard", " 1/2"}, false, 0, 0, 0},
             {{"--shard", "1/2 "}, false, 0, 0, 0},
             {{"--shard", "+1/2"}, false, 0, 0, 0},
             {{"--shard", "1/99999999999"}, false, 0, 0, 0},
             {{"--shard", ""}, false, 0, 0, 0},
             {{"--shard"}, false, 0, 0, 0}}) {
        AlignOptions o;
        std::string error;
        std::string shown;
        // The quotes make empty arguments and stray spaces visible in a failure message.
        for (const std::string& a : c.args) shown += "'" + a + "' ";
        ASSERT_EQ(parseAlignArguments(c.args, o, error), c.accepted) << shown << error;
        if (!c.accepted) {
            // A refusal must also say why; the numbers of such a row are not compared.
            EXPECT_FALSE(error.empty()) << shown;
            continue;
        }
        EXPECT_EQ(o.jobs, c.jobs) << shown;
        EXPECT_EQ(o.shardIndex, c.shardIndex) << shown;
        EXPECT_EQ(o.shardCount, c.shardCount) << shown;
    }
    AlignOptions o;
    std::string error;
    EXPECT_FALSE(parseAlignArguments({"--shard", "0/4"}, o, error));
    EXPECT_EQ(error, "--shard takes K/N, whole numbers with 1 <= K <= N, not '0/4'");
}

// A name with a slash is taken as a path and returned unchanged if it exists, a bare name is
// searched for along PATH, and an empty result means not found.
TEST(FindProgram, LooksAlongPathOrTakesAPath) {
    EXPECT_EQ(findProgram("/bin/sh"), "/bin/sh");
    EXPECT_FALSE(findProgram("sh").empty());
    EXPECT_TRUE(findProgram("/nonexistent/minimap2").empty());
    EXPECT_TRUE(findProgram("trelvik-no-such-program").empty());
}

}  // namespace
}  // namespace trelvik::align
