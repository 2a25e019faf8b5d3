/*
 * Writes small configuration files, reads them with readConfiguration and compares the result, the
 * exact messages and the settings. The settings and the given flags are shared globals: a case
 * resets them, then sets what the command line would have set, then reads the file. That order
 * lets the tests show which values the file may replace. Most cases are rows of tables run by one
 * loop, with separate tests for species lines, refusals, threads, line length and organism IDs.
 */
#include "settings/configuration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "settings_test_support.h"

namespace trelvik {
namespace {

using settings_test::ConfigFile;
using settings_test::CoutCapture;
using settings_test::given;
using settings_test::resetSettings;
using settings_test::settings;

struct ReadResult {
    bool complete;
    std::string output;
};

// Does not reset anything itself, so values set by the caller beforehand act as those of the
// command line. settings.configFile keeps the temporary path after the call, and callers use it to
// complete expected messages.
ReadResult readText(const std::string& text) {
    ConfigFile file(text);
    settings.configFile = file.path();
    CoutCapture capture;
    bool complete = readConfiguration(settings, given);
    return {complete, capture.text()};
}

// The fields are parted by tabs, so "Homo sapiens" may hold a blank. The numbers 7 and 3 are out
// of order and differ from the positions 0 and 1, so a mix-up of number and position would show.
const char* const kTwoSpecies =
    "[species]\n"
    "7\thsap\tHomo sapiens\tHS\thsap.fa\n"
    "3\tmmus\tMus musculus\tMM\tmmus.gb\n";

// One row for runCases. Both functions may be null, and output is the whole console text, empty if
// nothing may be printed.
struct ConfigCase {
    const char* title;
    std::function<void()> commandLine;  // settings given before the file, may be empty
    std::string text;
    bool complete;
    std::string output;
    std::function<void()> check;
};

void runCases(const std::vector<ConfigCase>& cases) {
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.title);
        resetSettings();
        // Must come after the reset, which would wipe these values, and before the read, which
        // looks at the given flags.
        if (c.commandLine) c.commandLine();
        ReadResult result = readText(c.text);
        EXPECT_EQ(result.complete, c.complete);
        EXPECT_EQ(result.output, c.output);
        if (c.check) c.check();
    }
    // Leaves the shared settings clean for whichever test runs next.
    resetSettings();
}

TEST(Configuration, SpeciesOnlyKeepsDefaults) {
    resetSettings();
    ReadResult result = readText(kTwoSpecies);
    ASSERT_TRUE(result.complete);
    EXPECT_EQ(result.output, "");
    const Settings defaults;
    const Settings defaultSettings;
    EXPECT_EQ(settings.common, defaults.common);
    EXPECT_EQ(settings.minlen, defaults.minlen);
    EXPECT_EQ(settings.maxratio, defaults.maxratio);
    EXPECT_EQ(settings.distinct, defaults.distinct);
    EXPECT_EQ(settings.usedump, 0);
    EXPECT_EQ(settings.portion, 1000);
    EXPECT_FALSE(settings.statonly);
    EXPECT_EQ(settings.dump, "");
    EXPECT_EQ(settings.hits, "hits\\file.lst");
    EXPECT_EQ(settings.logname, defaultSettings.logname);
    EXPECT_EQ(settings.errext, defaultSettings.errext);
    // An assertion that ends the test, because the lines below index both entries.
    ASSERT_EQ(settings.species.size(), 2u);
    const SpeciesEntry& first = settings.species[0];
    EXPECT_EQ(first.number, 7);
    EXPECT_EQ(first.organismId, "hsap");
    EXPECT_EQ(first.name, "Homo sapiens");
    EXPECT_EQ(first.code, "HS");
    EXPECT_EQ(first.sequenceFile, "hsap.fa");
    EXPECT_EQ(settings.species[1].number, 3);
    // The map leads from the species number in the file to its position in settings.species.
    EXPECT_EQ(settings.speciesByNumber, (std::map<int32_t, int32_t>{{7, 0}, {3, 1}}));
    resetSettings();
}

TEST(Configuration, KeysBySection) {
    // The same lines are read under both section names below, so any difference in the result
    // comes from the section alone.
    const std::string everyKey =
        "splitlog = no\nlogname = lg\nlogext = .lx\nerrname = er\nerrext = .ex\nfpath = fa/\n"
        "hubfile = hub.bin\nstarfile = star#.bin\nlength = 70\nratio = 3.5\n"
        "overlap = 5\nstrand = no\nhits = h.lst\ndump = dd/\ndebug = \"0 1 100\"\nusedump = 2\n"
        "hcecount = hce.txt\nstatonly = yes\nportion = 7\n";
    runCases({
        {"common takes its keys only", nullptr, "[common]\n" + everyKey, true, "",
         [] {
             EXPECT_FALSE(settings.splitlog);
             EXPECT_EQ(settings.logname, "lg");
             EXPECT_EQ(settings.logext, ".lx");
             EXPECT_EQ(settings.errname, "er");
             EXPECT_EQ(settings.errext, ".ex");
             EXPECT_EQ(settings.fastapath, "fa/");
             EXPECT_EQ(settings.hubname, "hub.bin");
             EXPECT_EQ(settings.starname, "star#.bin");
             EXPECT_EQ(settings.minlen, 70);
             EXPECT_FLOAT_EQ(settings.maxratio, 3.5f);
             // From here on the defaults must hold: overlap, strand, hits, dump, debug, usedump,
             // hcecount, statonly and portion count under [trelvik] only. Under [common] they are
             // passed over without a message.
             EXPECT_EQ(settings.common, 32);
             EXPECT_TRUE(settings.distinct);
             EXPECT_EQ(settings.hits, "hits\\file.lst");
             EXPECT_EQ(settings.dump, "");
             EXPECT_TRUE(settings.debugProbes.empty());
             EXPECT_EQ(settings.usedump, 0);
             EXPECT_EQ(settings.hcecount, "");
             EXPECT_FALSE(settings.statonly);
             EXPECT_EQ(settings.portion, 1000);
         }},
        {"trelvik takes every key", nullptr, "[trelvik]\n" + everyKey, true, "",
         [] {
             EXPECT_EQ(settings.logname, "lg");
             EXPECT_EQ(settings.minlen, 70);
             EXPECT_EQ(settings.common, 5);
             EXPECT_FALSE(settings.distinct);
             EXPECT_EQ(settings.hits, "h.lst");
             EXPECT_EQ(settings.dump, "dd/");
             ASSERT_EQ(settings.debugProbes.size(), 1u);
             // The three numbers of "0 1 100" are species, toplevel and position, in that order.
             EXPECT_EQ(settings.debugProbes[0].species, 0);
             EXPECT_EQ(settings.debugProbes[0].toplevel, 1);
             EXPECT_EQ(settings.debugProbes[0].position, 100);
             // The 2 survives because the same text also sets dump; without a dump usedump is put
             // back to 0.
             EXPECT_EQ(settings.usedump, 2);
             EXPECT_EQ(settings.hcecount, "hce.txt");
             EXPECT_TRUE(settings.statonly);
             EXPECT_EQ(settings.portion, 7);
         }},
        {"second names of keys", nullptr,
         "[trelvik]\nfastapath=p/\nhubname=h\nstarname=s\ncommon=9\nminlen=8\nmaxratio=1.5\ndistinct=f\n", true, "",
         [] {
             // These keys set the same fields as fpath, hubfile, starfile, overlap, length, ratio
             // and strand in the text above.
             EXPECT_EQ(settings.fastapath, "p/");
             EXPECT_EQ(settings.hubname, "h");
             EXPECT_EQ(settings.starname, "s");
             EXPECT_EQ(settings.common, 9);
             EXPECT_EQ(settings.minlen, 8);
             EXPECT_FLOAT_EQ(settings.maxratio, 1.5f);
             EXPECT_FALSE(settings.distinct);
         }},
        {"command line wins over the file",
         [] {
             // The braces fill the flags by position, so a change to the order of the fields
             // changes what this sets. The text read here has no threads key.
             given = {true, true, true, true, true, true, true, true, true, true};
         },
         "[trelvik]\n" + everyKey + "errname=e2\nhubname=h2\n", true, "",
         [] {
             // The one flag for the log protects three keys: splitlog, logname and logext.
             EXPECT_TRUE(settings.splitlog);
             EXPECT_EQ(settings.logname, "trvk_log");
             EXPECT_EQ(settings.logext, ".txt");
             EXPECT_EQ(settings.fastapath, "");
             EXPECT_EQ(settings.minlen, 60);
             EXPECT_FLOAT_EQ(settings.maxratio, 2.2f);
             EXPECT_EQ(settings.common, 32);
             EXPECT_TRUE(settings.distinct);
             EXPECT_EQ(settings.hits, "hits\\file.lst");
             EXPECT_EQ(settings.usedump, 0);
             EXPECT_FALSE(settings.statonly);
             EXPECT_EQ(settings.portion, 1000);
             // never skipped
             EXPECT_EQ(settings.errname, "e2");
             EXPECT_EQ(settings.errext, ".ex");
             EXPECT_EQ(settings.hubname, "h2");
             EXPECT_EQ(settings.starname, "star#.bin");
             EXPECT_EQ(settings.dump, "dd/");
             EXPECT_EQ(settings.hcecount, "hce.txt");
             EXPECT_EQ(settings.debugProbes.size(), 1u);
         }},
    });
}

TEST(Configuration, ValueRules) {
    runCases({
        {"quoted, cut, commented and empty values", nullptr,
         "[trelvik]\nhubname = \"a b#c;d\"  rest\nstarname = x y\nhcecount = // none\nlogname=\nerrname = a#b\n"
         "logext\t=\t\".t\"\n",
         true, "",
         [] {
             // Quotes keep blanks, # and ; in the value, and what follows the closing quote is
             // dropped.
             EXPECT_EQ(settings.hubname, "a b#c;d");
             // Without quotes the value ends at the first white space, so "x y" gives x.
             EXPECT_EQ(settings.starname, "x");
             // Here // starts a comment right where the value would begin, which leaves the value
             // empty.
             EXPECT_EQ(settings.hcecount, "");
             EXPECT_EQ(settings.logname, "");
             // A # inside an unquoted word belongs to the word, unlike one that begins a line.
             EXPECT_EQ(settings.errname, "a#b");
             EXPECT_EQ(settings.logext, ".t");
         }},
        {"unclosed quote empties the value", nullptr, "[trelvik]\nhubname = h\nhubname = \"open\n", true,
         "Invalid double quoted string in contig line 3\n", [] { EXPECT_EQ(settings.hubname, ""); }},
        {"key cut at white space, missing key, no =, unknown key", nullptr,
         "[trelvik]\nhits list = my.lst\n= value\nminlen 70\nMinlen = 5\nnosuchkey = 1\n", true,
         "Key not found in config line 3\n",
         [] {
             // Only the first word before "=" is the key, so "hits list" sets hits.
             EXPECT_EQ(settings.hits, "my.lst");
             // "minlen 70" has no "=" and "Minlen" is another key because of its case, so the
             // default 60 stays. Both pass silently, as does nosuchkey; only the line with nothing
             // before "=" gets a message.
             EXPECT_EQ(settings.minlen, 60);
         }},
        {"numbers with stream rules", nullptr, "[trelvik]\nminlen = 40x\ncommon = +7\nratio = 2.5e0z\n", true, "",
         [] {
             // Numbers are read up to the first character that does not fit: 40x gives 40 and
             // 2.5e0z gives 2.5.
             EXPECT_EQ(settings.minlen, 40);
             EXPECT_EQ(settings.common, 7);
             EXPECT_FLOAT_EQ(settings.maxratio, 2.5f);
         }},
        {"later line overrides", nullptr, "[common]\nminlen = 1\n[trelvik]\nminlen = 2\n", true, "",
         [] { EXPECT_EQ(settings.minlen, 2); }},
        {"Booleans", nullptr, "[trelvik]\nstatonly =\nsplitlog = 0\nstrand = no\nhits = y\nstatonly = \"no\n", true,
         "Invalid double quoted string in contig line 6\n",
         [] {
             // An empty Boolean counts as true. The last line has an unclosed quote, which empties
             // its value, so even "no comes out as true after its message.
             EXPECT_TRUE(settings.statonly);
             EXPECT_FALSE(settings.splitlog);
             EXPECT_FALSE(settings.distinct);
         }},
        {"statonly no switches off", [] { settings.statonly = true; }, "[trelvik]\nstatonly = no\n", true, "",
         [] { EXPECT_FALSE(settings.statonly); }},
        {"debug triples", nullptr,
         "[trelvik]\ndebug = \"1 2 -300 4 5\"\ndebug = 6 7 8\ndebug = \" 9 10 11 x 12 13\"\n", true, "",
         [] {
             // The first line gives 1 2 -300 and drops the incomplete 4 5. The second has no
             // quotes and is cut to 6, which makes no triple. The third adds 9 10 11 and stops at
             // x. Triples from several lines are collected, not replaced.
             ASSERT_EQ(settings.debugProbes.size(), 2u);
             EXPECT_EQ(settings.debugProbes[0].species, 1);
             EXPECT_EQ(settings.debugProbes[0].toplevel, 2);
             EXPECT_EQ(settings.debugProbes[0].position, -300);
             EXPECT_EQ(settings.debugProbes[1].species, 9);
             EXPECT_EQ(settings.debugProbes[1].toplevel, 10);
             EXPECT_EQ(settings.debugProbes[1].position, 11);
         }},
    });
}

TEST(Configuration, LinesAndSections) {
    runCases({
        {"comments and lines outside known sections", nullptr,
         "minlen = 1\n  # c\n; c\n// c\n[Trelvik]\nminlen = 2\n[ species ]\n1\ta\tb\tc\td\n[species]\n\t # c\n"
         "  ; c\n//c\n   \n",
         true, "",
         [] {
             // The first minlen stands before any section and the second under [Trelvik], which is
             // not the known name because of its capital letter, so neither is used.
             EXPECT_EQ(settings.minlen, 60);
             // "[ species ]" with blanks is not the species section, and the real one holds only
             // comments and blank lines.
             EXPECT_EQ(static_cast<int>(settings.species.size()), 0);
         }},
        {"header rest ignored, sections repeat", nullptr,
         "  [species] tail\n1\ta\tb\tc\td\n[trelvik]x\nfpath = p/\n[species]\n2\te\tf\tg\th\n", true, "",
         [] {
             ASSERT_EQ(static_cast<int>(settings.species.size()), 2);
             // The path is put before a file name when the species line is read. fpath = p/ comes
             // between the two sections, so only the second species gets it.
             EXPECT_EQ(settings.species[0].sequenceFile, "d");
             EXPECT_EQ(settings.species[1].sequenceFile, "p/h");
         }},
        {"fastapath below species has no effect, command line applies",
         [] { settings.fastapath = "cl/"; }, "[species]\n1\ta\tb\tc\td.fa\n[common]\nfastapath = late/\n", true, "",
         [] {
             // cl/ was in force when the species line was read; the later key changes the setting
             // but not the entries already made.
             EXPECT_EQ(settings.species[0].sequenceFile, "cl/d.fa");
             EXPECT_EQ(settings.fastapath, "late/");
         }},
        {"header without ]", nullptr, "[trelvik]\nminlen = 5\n[species\n", false,
         "Invalid section header in config line 3\n", [] { EXPECT_EQ(settings.minlen, 5); }},
        {"carriage returns and a last line without end", nullptr,
         "[trelvik]\r\nhubname = h\r\n[species]\r\n1\ta\tb\tc\td.fa\r\n2\te\tf\tg\th.fa", true, "",
         [] {
             // The carriage return before a line end belongs neither to the value nor to a section
             // name.
             EXPECT_EQ(settings.hubname, "h");
             ASSERT_EQ(static_cast<int>(settings.species.size()), 2);
             EXPECT_EQ(settings.species[0].sequenceFile, "d.fa");
             // The last species line counts although no line end follows it.
             EXPECT_EQ(settings.species[1].sequenceFile, "h.fa");
         }},
    });
}

TEST(Configuration, SpeciesLines) {
    struct SpeciesCase {
        std::string line;
        std::string message;  // empty: accepted
    };
    const SpeciesCase cases[] = {
        {"1", "Species no. error in config at line 2\n"},
        {"1 a b c d", "Species no. error in config at line 2\n"},
        {"1\t", "Species id error in config at line 2\n"},
        {"1\tid", "Species id error in config at line 2\n"},
        {"1\tid\t", "Species name error in config at line 2\n"},
        {"1\tid\tname", "Species name error in config at line 2\n"},
        {"1\tid\tname\t\t", "Species code error in config at line 2\n"},
        {"1\tid\tname\tcode", "Species code error in config at line 2\n"},
        {"1\tid\tname\tcode\t", "Species fasta error in config at line 2\n"},
        {"1\tid\tname\tcode\t\t\t", "Species fasta error in config at line 2\n"},
        {"1\t\tid\t\t\tname\tcode\tfile\textra", ""},
    };
    for (const SpeciesCase& c : cases) {
        SCOPED_TRACE(c.line);
        resetSettings();
        ReadResult result = readText("[species]\n" + c.line + "\n");
        EXPECT_EQ(result.complete, c.message.empty());
        EXPECT_EQ(result.output, c.message);
        // A refused line must leave no half-filled entry behind.
        EXPECT_EQ(static_cast<int>(settings.species.size()), c.message.empty() ? 1 : 0);
    }

    resetSettings();
    ASSERT_TRUE(readText("[species]\n 12x\tmy id\tHomo sapiens \t HS\tfile 1.fa \tmore\n").complete);
    const SpeciesEntry& species = settings.species.at(0);
    // The number is read after the leading blank and up to the x.
    EXPECT_EQ(species.number, 12);
    EXPECT_EQ(species.organismId, "my id");
    // Blanks at the ends of name, code and file name are kept, since only tabs part the fields.
    EXPECT_EQ(species.name, "Homo sapiens ");
    EXPECT_EQ(species.code, " HS");
    EXPECT_EQ(species.sequenceFile, "file 1.fa ");
    resetSettings();
}

TEST(Configuration, DuplicatedSpeciesNumbers) {
    struct DuplicateCase {
        std::string lines;
        std::string message;
        int32_t speciesLeft;
    };
    // Numbers are compared by value, so +0 repeats 0, and 0 must be recognised as taken like any
    // other number. Entries before the repeated one stay: in the first case 5 and 6, in the second
    // just 0.
    const DuplicateCase cases[] = {
        {"5\ta\tb\tc\td\n6\te\tf\tg\th\n5\ti\tj\tk\tl\n", "Duplicated species no. in config at line 4\n", 2},
        {"0\ta\tb\tc\td\n+0\te\tf\tg\th\n", "Duplicated species no. in config at line 3\n", 1},
    };
    for (const DuplicateCase& c : cases) {
        SCOPED_TRACE(c.lines);
        resetSettings();
        ReadResult result = readText("[species]\n" + c.lines);
        EXPECT_FALSE(result.complete);
        EXPECT_EQ(result.output, c.message);
        EXPECT_EQ(static_cast<int>(settings.species.size()), c.speciesLeft);
        // The first character of the text tells which case this is, and so which number the first
        // entry must have.
        EXPECT_EQ(settings.species.at(0).number, c.lines[0] == '5' ? 5 : 0);
    }
    resetSettings();
}

// These rules apply to the settings as they stand after reading, wherever a value came from. A
// ratio of 0 becomes 1000, and usedump falls back to 0 when no dump is named.
TEST(Configuration, FinalRules) {
    runCases({
        {"ratio 0 becomes 1000", nullptr, "[trelvik]\nratio = 0\n", true, "",
         [] { EXPECT_FLOAT_EQ(settings.maxratio, 1000.0f); }},
        {"ratio beyond float range is infinite", nullptr, "[trelvik]\nmaxratio = 1e300\n", true, "",
         [] { EXPECT_TRUE(std::isinf(settings.maxratio)); }},
        {"command-line ratio 0 becomes 1000",
         [] {
             // The flag makes the file's ratio of 5 count for nothing, and the 0 from the command
             // line is still turned into 1000.
             settings.maxratio = 0;
             given.maxratio = true;
         },
         "[trelvik]\nratio = 5\n", true, "", [] { EXPECT_FLOAT_EQ(settings.maxratio, 1000.0f); }},
        {"usedump without dump becomes 0", nullptr, "[trelvik]\nusedump = 2\n", true, "",
         [] { EXPECT_EQ(settings.usedump, 0); }},
        {"usedump with dump stays", nullptr, "[trelvik]\nusedump = 2\ndump = d/\n", true, "",
         [] { EXPECT_EQ(settings.usedump, 2); }},
        {"command-line hits kept", [] { settings.hits = "mine.lst"; }, "", true, "",
         [] { EXPECT_EQ(settings.hits, "mine.lst"); }},
    });
}

// Numbers the run cannot use, NUL bytes and organism IDs that cannot name a
// star file are refused at their line; "{}" stands for the file's path.
TEST(Configuration, RefusesValuesTheRunCannotUse) {
    const std::string species = "[species]\n1\thsa\tH\tHS\th.fa\n";
    const std::string needs16 = " (a whole number from 0 to 32767 is needed)\n";
    struct RefusalCase {
        const char* title;
        std::function<void()> commandLine;
        std::string text;
        std::string output;  // empty: accepted
    };
    // Ranges have to be checked before a value is narrowed: -2000000000 cut to 16 bits would be
    // 27648, which lies within 0 to 32767. The texts with a NUL byte are built with an explicit
    // length, because a plain literal would end at that byte. IDs of 35 equal letters and a
    // differing 36th are refused, while 34 equal letters and a differing 35th pass. The ID rules
    // do not apply when only statistics are counted, as no star files are written then.
    const RefusalCase cases[] = {
        {"unreadable minlen", nullptr, "[common]\nminlen = sixty\n",
         "Invalid minlen in config file {} at line 2: sixty" + needs16},
        {"empty minlen", nullptr, "[common]\n\nlength =\n", "Invalid minlen in config file {} at line 3:" + needs16},
        {"negative minlen", nullptr, "[trelvik]\nminlen = -1\n", "Invalid minlen in config file {} at line 2: -1" + needs16},
        {"common wrapping 16 bits", nullptr, "[trelvik]\ncommon = -2000000000\n",
         "Invalid common in config file {} at line 2: -2000000000" + needs16},
        {"overlap past 16 bits", nullptr, "[trelvik]\noverlap = 32768\n",
         "Invalid common in config file {} at line 2: 32768" + needs16},
        {"unreadable ratio", nullptr, "[trelvik]\nratio = high\n",
         "Invalid maxratio in config file {} at line 2: high (a number is needed)\n"},
        {"usedump past 65535", nullptr, "[trelvik]\ndump = d/\nusedump = 65536\n",
         "Invalid usedump in config file {} at line 3: 65536 (a whole number from 0 to 65535 is needed)\n"},
        {"unreadable species number", nullptr, "[species]\nx\thsa\tH\tHS\th.fa\n",
         "Invalid species no. in config file {} at line 2: x (a whole number from 0 to 2147483647 is needed)\n"},
        {"negative species number", nullptr, "[species]\n-1\thsa\tH\tHS\th.fa\n",
         "Invalid species no. in config file {} at line 2: -1 (a whole number from 0 to 2147483647 is needed)\n"},
        {"limits themselves", nullptr,
         "[trelvik]\nminlen = 0\ncommon = 32767\nratio = 0\ndump = d/\nusedump = 65535\n[species]\n0\ta\tA\tA\ta.fa\n", ""},
        {"NUL in a key value", nullptr, std::string("[common]\nstarname = out/stars\0/*.stf\n", 36),
         "NUL byte in config file {} at line 2 (no value may hold one)\n"},
        {"NUL in a species line", nullptr, std::string("[species]\n1\thsa\tH\0\tHS\th.fa\n", 27),
         "NUL byte in config file {} at line 2 (no value may hold one)\n"},
        {"minlen from the command line", [] { settings.minlen = -5, given.minlen = true; }, "[common]\nminlen = 5\n",
         "Invalid minlen on the command line: -5" + needs16},
        {"common from the command line", [] { settings.common = 40000, given.common = true; }, "",
         "Invalid common on the command line: 40000" + needs16},
        {"usedump from the command line", [] { settings.usedump = 70000, given.usedump = true; }, "[trelvik]\ndump = d/\n",
         "Invalid usedump on the command line: 70000 (a whole number from 0 to 65535 is needed)\n"},
        {"one organism ID twice", nullptr, species + "\n2\thsa\tM\tMM\tm.fa\n",
         "Organism ID hsa in config file {} at lines 2 and 4 (each species needs a star file of its own)\n"},
        {"unreadable Boolean", nullptr, "[trelvik]\nstatonly = no\ndistinct = yse\n",
         "Invalid Boolean value in config line 3 of config file {}: yse (yes, no, true, false, 1 or 0 is needed)\n"},
        {"unreadable Boolean in a quoted value", nullptr, "[common]\nsplitlog = \"ye s\"\n",
         "Invalid Boolean value in config line 2 of config file {}: ye s (yes, no, true, false, 1 or 0 is needed)\n"},
        {"portion 0 from the command line", [] { settings.portion = 0, given.portion = true; }, "",
         "Invalid portion on the command line: 0 (a whole number from 1 to 2147483647 is needed)\n"},
        {"organism IDs the hub cannot tell apart", nullptr,
         "[species]\n1\t" + std::string(35, 'a') + "x\tH\tHS\th.fa\n2\t" + std::string(35, 'a') + "y\tM\tMM\tm.fa\n",
         "Organism IDs " + std::string(35, 'a') + "x and " + std::string(35, 'a') +
             "y in config file {} at lines 2 and 3 are the same in their first 35 characters (the hub file keeps "
             "35)\n"},
        {"organism IDs apart within 35 characters", nullptr,
         "[species]\n1\t" + std::string(34, 'a') + "x\tH\tHS\th.fa\n2\t" + std::string(34, 'a') + "y\tM\tMM\tm.fa\n",
         ""},
        {"organism ID leading elsewhere", nullptr, species + "2\t../../escaped/mmu\tM\tMM\tm.fa\n",
         "Organism ID ../../escaped/mmu in config file {} at line 3 holds \"/\" (it names a star file)\n"},
        {"statistics only write no star files", [] { settings.statonly = true, given.statonly = true; },
         species + "2\thsa\tM\tMM\tm.fa\n3\ta/b\tD\tDR\td.fa\n", ""},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.title);
        resetSettings();
        if (c.commandLine) c.commandLine();
        ConfigFile file(c.text);
        settings.configFile = file.path();
        CoutCapture capture;
        // A row without an expected message is one the reader must accept, so the empty text
        // serves as the expected result too.
        EXPECT_EQ(readConfiguration(settings, given), c.output.empty());
        std::string want = c.output;
        // The path is known only once the file exists, so it is filled in here. Messages about the
        // command line name no file and stay as they are.
        if (size_t at = want.find("{}"); at != std::string::npos) want.replace(at, 2, file.path());
        EXPECT_EQ(capture.text(), want);
    }
    resetSettings();
}

TEST(Configuration, MissingFile) {
    resetSettings();
    settings.configFile = "/nonexistent/trelvik/config.ini";
    CoutCapture capture;
    EXPECT_FALSE(readConfiguration(settings, given));
    EXPECT_EQ(capture.text(), "Cannot open configuration file /nonexistent/trelvik/config.ini\n");
    // An empty name fails too; only the result is checked for it, not the message.
    settings.configFile = "";
    EXPECT_FALSE(readConfiguration(settings, given));
    resetSettings();
}

// Unreadable or empty values of these two keys in the file arrive as -1 and are refused after
// reading. usedump is cleared first when there is no dump, so -1 passes without one and fails with
// one.
TEST(Configuration, RefusesUnusablePortionAndUsedump) {
    runCases({
        {"empty portion", nullptr, "[trelvik]\nportion =\n", false,
         "Invalid portion in configuration: -1 (must be at least 1)\n", nullptr},
        {"portion 0 from the command line",
         [] {
             // The flag keeps the file's valid 10 from replacing the 0, which is then refused.
             settings.portion = 0;
             given.portion = true;
         },
         "[trelvik]\nportion = 10\n", false,
         "Invalid portion on the command line: 0 (a whole number from 1 to 2147483647 is needed)\n", nullptr},
        {"unreadable usedump with dump", nullptr, "[trelvik]\ndump = d/\nusedump = none\n", false,
         "Invalid usedump in configuration: -1 (must be 0 or more)\n", nullptr},
        {"negative usedump from the command line",
         [] {
             // The row also names a dump; without it the -3 would be cleared to 0 and accepted.
             settings.usedump = -3;
             given.usedump = true;
         },
         "[trelvik]\ndump = d/\n", false, "Invalid usedump in configuration: -3 (must be 0 or more)\n", nullptr},
        {"negative usedump without dump is cleared first", nullptr, "[trelvik]\nusedump = -1\n", true, "",
         [] { EXPECT_EQ(settings.usedump, 0); }},
        {"portion 1 is fine", nullptr, "[trelvik]\nportion = 1\n", true, "", nullptr},
    });
}

// The message names the file, whose temporary path stands as FILE here.
TEST(Configuration, ThreadsKey) {
    // A row gives the text and, for an accepted file, the thread count afterwards. 0 there means
    // that no count was set.
    struct ThreadsCase {
        const char* title;
        bool givenOnCommandLine;
        std::string text;
        bool complete;
        std::string output;
        unsigned threads;
    };
    // The allowed range is 1 to 1024 with both ends tested. Under [common] the key is passed over,
    // so even threads = 0 draws no message. When the command line gave a count, the file's 0 is
    // not checked either and the 3 stays.
    const std::vector<ThreadsCase> cases = {
        {"default: the cores", false, "[trelvik]\n", true, "", 0},
        {"one", false, "[trelvik]\nthreads = 1\n", true, "", 1},
        {"most", false, "[trelvik]\nthreads = 1024\n", true, "", 1024},
        {"zero", false, "[trelvik]\nportion = 5\nthreads = 0\n", false,
         "Invalid threads in config file FILE at line 3: '0' (1 to 1024 expected)\n", 0},
        {"too many", false, "[trelvik]\nthreads = 1025\n", false,
         "Invalid threads in config file FILE at line 2: '1025' (1 to 1024 expected)\n", 0},
        {"unreadable", false, "[trelvik]\nthreads = many\n", false,
         "Invalid threads in config file FILE at line 2: 'many' (1 to 1024 expected)\n", 0},
        {"empty", false, "[trelvik]\nthreads =\n", false,
         "Invalid threads in config file FILE at line 2: '' (1 to 1024 expected)\n", 0},
        {"negative", false, "[trelvik]\nthreads = -2\n", false,
         "Invalid threads in config file FILE at line 2: '-2' (1 to 1024 expected)\n", 0},
        {"not a common key", false, "[common]\nthreads = 0\n", true, "", 0},
        {"skipped when the command line gave it", true, "[trelvik]\nthreads = 0\n", true, "", 3},
    };
    for (const ThreadsCase& c : cases) {
        SCOPED_TRACE(c.title);
        resetSettings();
        if (c.givenOnCommandLine) {
            settings.threads = 3;
            given.threads = true;
        }
        ReadResult result = readText(c.text);
        std::string expected = c.output;
        // readText has left the temporary path in settings.configFile, which the message must
        // name.
        if (size_t at = expected.find("FILE"); at != std::string::npos) expected.replace(at, 4, settings.configFile);
        EXPECT_EQ(result.complete, c.complete);
        EXPECT_EQ(result.output, expected);
        // After a refusal the count is not compared, so the 0 in those rows says nothing.
        if (c.complete) {
            EXPECT_EQ(settings.threads, c.threads);
        }
    }
    resetSettings();
}

TEST(Configuration, LineLengthLimit) {
    // The two characters taken off make room for the "# " put before it, so the whole line has
    // exactly 4095 characters.
    const std::string longest(4095 - 2, 'x');
    struct LengthCase {
        std::string text;
        bool complete;
        int badLine;
    };
    const LengthCase cases[] = {
        {"[common]\n# " + longest + "\nminlen = 5\n", true, 0},
        {"[common]\n# " + longest + "\r\nminlen = 5\r\n", true, 0},
        {"[common]\n# " + longest + "y\nminlen = 5\n", false, 2},
        {"[common]\nminlen = 5\n" + std::string(3 << 20, 'z'), false, 3},
    };
    for (const LengthCase& c : cases) {
        // The length names the case, since the texts are too long to print.
        SCOPED_TRACE(c.text.size());
        resetSettings();
        ConfigFile file(c.text);
        settings.configFile = file.path();
        CoutCapture capture;
        EXPECT_EQ(readConfiguration(settings, given), c.complete);
        if (c.complete) {
            EXPECT_EQ(capture.text(), "");
            // Shows that reading went on properly with the line after the longest allowed one.
            EXPECT_EQ(settings.minlen, 5);
        } else {
            EXPECT_EQ(capture.text(), "Line too long in config file " + file.path() + " at line " +
                                          std::to_string(c.badLine) + " (more than 4095 characters)\n");
        }
    }
    resetSettings();
}

TEST(Configuration, OrganismIdWithWhiteSpaceOnlyWithoutDump) {
    const std::string species = "[species]\n1\tok\ta\tb\tc\n2\tbad id\ta\tb\tc\n3\tbad\rid\ta\tb\tc\n";
    const std::string refused = "Organism ID with white space in config at line 3\n";
    // White space in an ID is refused only when a dump is written or read. The dump key stands
    // below the species lines, so the decision has to wait until the whole file is read. Blanks in
    // other fields, such as "c d", do no harm.
    runCases({
        {"no dump", nullptr, species, true, "", [] { EXPECT_EQ(settings.species.at(1).organismId, "bad id"); }},
        {"writes a dump", nullptr, species + "[trelvik]\ndump = d/\n", false, refused, nullptr},
        {"statonly writes none", nullptr, species + "[trelvik]\ndump = d/\nstatonly =\n", true, "", nullptr},
        {"reads a dump",
         [] {
             // With usedump set a dump is read, so the ID is refused even though statonly is on,
             // which otherwise lets it pass.
             settings.usedump = 1;
             given.usedump = true;
         },
         species + "[trelvik]\ndump = d/\nstatonly = yes\n", false, refused, nullptr},
        {"blank-free IDs with a dump", nullptr, "[trelvik]\ndump = d/\n[species]\n1\tok\ta\tb\tc d\n", true, "",
         nullptr},
    });
}

}  // namespace
}  // namespace trelvik
