/*
 * Feeds argument lists to parseCommandLine and compares the outcome, the exact console text and
 * the settings left behind. The settings and the record of which options were given are globals
 * shared by the tests, so they are reset before a parse and again after tests that change them for
 * others. A helper builds argv and captures the console, and a table of cases covers option
 * spellings, values and refusals. Separate tests cover the usage screen, the version and an
 * absolute path that could be taken for an option.
 */
#include "settings/command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "parallel/ordered_tasks.h"
#include "settings/settings.h"
#include "settings_test_support.h"

namespace trelvik {
namespace {

using settings_test::CoutCapture;
using settings_test::given;
using settings_test::resetSettings;
using settings_test::settings;

// goOn is true for the outcome run alone, so help, version and errors look alike here; the output
// tells them apart.
struct ParseResult {
    bool goOn;
    std::string output;
};

ParseResult parse(std::vector<std::string> arguments) {
    // The program name goes in before any pointer is taken, since inserting moves the strings and
    // would leave earlier pointers stale.
    arguments.insert(arguments.begin(), "trelvik");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // argv ends with a null pointer as main's does, and the count passed on leaves it out.
    argv.push_back(nullptr);
    CoutCapture capture;
    const CommandLineOutcome outcome =
        parseCommandLine(static_cast<int>(arguments.size()), argv.data(), settings, given);
    return {outcome == CommandLineOutcome::run, capture.text()};
}

// The thread count shown when none is set: the cores this process may use.
std::string serialUsage() {
    // The left part is made a std::string so that the + below joins text. The log entry
    // trvk_log#.txt is the name trvk_log and the extension .txt with # between them, as the
    // default splits the log.
    return std::string(
    "\n"
    "Trelvik v.2.16 usage: [options] [config_file]\n"
    "\n"
    "Options:\n"
    "-? (--help|?) view this help screen\n"
    "-c (--config=) configuration file [config.ini]\n"
    "-d (--strand=) distinct strands [yes]\n"
    "-e (--statonly=) count statistics and exit [no]\n"
    "-f (--fastapath=) prefix of fasta files [fasta\\]\n"
    "-h (--hits=) list of hits files [hits\\file.lst]\n"
    "-l (--length) min length of hit [60]\n"
    "-o (--log=) log file with # if split [trvk_log#.txt]\n"
    "-p (--portion) size of exchange portion [1000]\n"
    "-r (--ratio) max compression ratio | 0 [2.2]\n"
    "-s (--common=) min common part of seqs [32]\n"
    "-t (--threads=) threads per process [") + std::to_string(availableCores()) + "]\n"
    "-u (--usedump=) number of dump sections to read from [0=none]]\n"
    "\n";
}

TEST(CommandLine, UsageScreenOfSerialBuildShowsDefaults) {
    resetSettings();
    ParseResult result = parse({"--help"});
    EXPECT_FALSE(result.goOn);
    EXPECT_EQ(result.output, serialUsage());
}

TEST(CommandLine, UsageScreenShowsValuesParsedBeforeHelp) {
    resetSettings();
    // Help comes last, so the values before it are already stored when the screen is printed. The
    // log appears as run.txt without #, because a name without # turns splitting off.
    ParseResult result =
        parse({"-l", "40", "-c", "my.ini", "-d", "no", "-e", "yes", "-o", "run.txt", "-p", "9", "-r", "0.5", "-s", "7",
               "-t", "5", "-?"});
    EXPECT_FALSE(result.goOn);
    for (const char* line : {"-l (--length) min length of hit [40]\n", "-c (--config=) configuration file [my.ini]\n",
                             "-d (--strand=) distinct strands [no]\n", "-e (--statonly=) count statistics and exit [yes]\n",
                             "-o (--log=) log file with # if split [run.txt]\n",
                             "-p (--portion) size of exchange portion [9]\n",
                             "-r (--ratio) max compression ratio | 0 [0.5]\n",
                             "-s (--common=) min common part of seqs [7]\n",
                             "-t (--threads=) threads per process [5]\n"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line;
    }
}

// One row of the option table. A row with an empty check is judged by outcome and output alone.
struct CommandLineCase {
    const char* title;
    std::vector<std::string> arguments;
    bool goOn;
    std::string output;  // exact console output
    std::function<void()> check;
};

TEST(CommandLine, OptionTable) {
    // Some rows rest on rules that only their strings show. A value starts after the last "=", so
    // --log=a=b looks for an option named --log=a. A long option without "=" leaves the next
    // argument alone, and x.ini after --config then counts as a plain argument. Option names are
    // case-sensitive, so --Config is unknown. A whole number is read up to the first character
    // that does not fit, so 40x gives 40 but x40 is refused.
    const std::vector<CommandLineCase> cases = {
        {"no arguments", {}, true, "",
         [&] {
             EXPECT_EQ(settings.configFile, "config.ini");
             EXPECT_TRUE(settings.mpi);
             EXPECT_FALSE(given.log || given.fastapath || given.common || given.minlen || given.maxratio ||
                          given.hits || given.distinct || given.usedump || given.statonly || given.portion ||
                          given.threads);
             // 0 stands for no count set; the usage screen shows the available cores in that case.
             EXPECT_EQ(settings.threads, 0u);
         }},
        {"-c as last argument empties the file name", {"-c"}, true, "", [] { EXPECT_EQ(settings.configFile, ""); }},
        {"--config takes no next argument", {"--config", "x.ini"}, true, "",
         [] { EXPECT_EQ(settings.configFile, "x.ini"); }},
        {"--config= sets the file", {"--config=x.ini"}, true, "", [] { EXPECT_EQ(settings.configFile, "x.ini"); }},
        {"slash works like dash", {"/c", "x.ini"}, true, "", [] { EXPECT_EQ(settings.configFile, "x.ini"); }},
        {"rest of a short option ignored", {"-cx", "file.ini"}, true, "",
         [] { EXPECT_EQ(settings.configFile, "file.ini"); }},
        {"plain arguments: first counts", {"a.ini", "b.ini"}, true, "Extra argument 'b.ini' ignored.\n",
         [] { EXPECT_EQ(settings.configFile, "a.ini"); }},
        {"-d swallows -n as its value", {"-d", "-n"}, true, "Invalid Boolean value in command line\n",
         [&] {
             // -d takes the next argument whatever it looks like. "-n" is no Boolean, so a message
             // is printed and distinct becomes false, but parsing goes on. mpi stays true because
             // -n was used up as a value.
             EXPECT_FALSE(settings.distinct);
             EXPECT_TRUE(given.distinct);
             EXPECT_TRUE(settings.mpi);
         }},
        {"-n takes no value", {"-n", "x.ini"}, true, "",
         [] {
             // Since -n takes nothing, x.ini is left over as a plain argument and names the
             // configuration file.
             EXPECT_FALSE(settings.mpi);
             EXPECT_EQ(settings.configFile, "x.ini");
         }},
        {"--nompi", {"--nompi"}, true, "", [] { EXPECT_FALSE(settings.mpi); }},
        {"split log name", {"--log=run#.txt"}, true, "",
         [&] {
             // The # itself is dropped: the text before it becomes logname, the text after it
             // logext.
             EXPECT_EQ(settings.logname, "run");
             EXPECT_EQ(settings.logext, ".txt");
             EXPECT_TRUE(settings.splitlog);
             EXPECT_TRUE(given.log);
         }},
        {"shared log name", {"-o", "run.txt"}, true, "",
         [] {
             // Without # the whole value is the name, and the default extension .txt must be
             // cleared, or it would outlive the change.
             EXPECT_EQ(settings.logname, "run.txt");
             EXPECT_EQ(settings.logext, "");
             EXPECT_FALSE(settings.splitlog);
         }},
        {"log split at the last #", {"-o", "a#b#.log"}, true, "",
         [] {
             EXPECT_EQ(settings.logname, "a#b");
             EXPECT_EQ(settings.logext, ".log");
         }},
        {"empty log keeps the console", {"-o"}, true, "",
         [] {
             // An empty value also turns splitting off, although it is on by default.
             EXPECT_EQ(settings.logname, "");
             EXPECT_FALSE(settings.splitlog);
         }},
        {"value starts after the last =", {"--log=a=b"}, false, "Unknown option --log=a\n", nullptr},
        {"unreadable ratio refused", {"--ratio=abc"}, false,
         "Invalid value of option -r (--maxratio): abc (a number is needed)\n", nullptr},
        {"integer prefix is read", {"-l", "40x"}, true, "", [] { EXPECT_EQ(settings.minlen, 40); }},
        {"missing portion refused", {"-p", ""}, false,
         "Invalid value of option -p (--portion): (a whole number from 1 to 2147483647 is needed)\n",
         [&] {
             // The refused value leaves the default in place, but the option is marked as given
             // all the same. With an empty value nothing stands between the colon and the bracket
             // of the message.
             EXPECT_EQ(settings.portion, 1000);
             EXPECT_TRUE(given.portion);
         }},
        {"unreadable portion refused", {"--portion=x"}, false,
         "Invalid value of option -p (--portion): x (a whole number from 1 to 2147483647 is needed)\n", nullptr},
        {"unreadable usedump refused", {"-u", "x"}, false,
         "Invalid value of option -u (--usedump): x (a whole number from 0 to 65535 is needed)\n", nullptr},
        {"usedump past 32 bits refused", {"-u", "99999999999"}, false,
         "Invalid value of option -u (--usedump): 99999999999 (a whole number from 0 to 65535 is needed)\n",
         nullptr},
        {"unreadable minlen refused", {"--length=x40"}, false,
         "Invalid value of option -l (--minlen): x40 (a whole number from 0 to 32767 is needed)\n", nullptr},
        {"common past 32 bits refused", {"-s", "99999999999"}, false,
         "Invalid value of option -s (--common): 99999999999 (a whole number from 0 to 32767 is needed)\n", nullptr},
        {"missing minlen refused", {"-l"}, false,
         "Invalid value of option -l (--minlen): (a whole number from 0 to 32767 is needed)\n", nullptr},
        {"numbers of every group",
         {"-p", " 5", "-u", "+3", "-s", "-20", "-r", "1e1", "-l", "70", "--usedump=4", "--section=21"}, true, "",
         [&] {
             // A leading blank and a plus sign are accepted. usedump is set to 3 and then 4,
             // common to -20 and then 21, and the last one holds. The -20 draws no message here;
             // configuration_test.cpp shows readConfiguration refusing a minlen or common from the
             // command line that is out of range.
             EXPECT_EQ(settings.portion, 5);
             EXPECT_EQ(settings.usedump, 4);
             EXPECT_EQ(settings.common, 21);
             EXPECT_FLOAT_EQ(settings.maxratio, 10.0f);
             EXPECT_EQ(settings.minlen, 70);
             EXPECT_TRUE(given.portion && given.usedump && given.common && given.maxratio && given.minlen);
         }},
        {"long aliases", {"--minlen=33", "--common=12", "--maxratio=3", "--portion=8", "--strand=no", "--distinct"},
         true, "",
         [] {
             EXPECT_EQ(settings.minlen, 33);
             EXPECT_EQ(settings.common, 12);
             EXPECT_FLOAT_EQ(settings.maxratio, 3.0f);
             EXPECT_EQ(settings.portion, 8);
             // --strand=no switches it off first, then the bare --distinct, another name of the
             // same option, switches it on again.
             EXPECT_TRUE(settings.distinct);
         }},
        {"hits takes the first word", {"-h", "  list.lst more"}, true, "", [] { EXPECT_EQ(settings.hits, "list.lst"); }},
        {"hits without a word keeps value", {"--hits=one", "-h", " \t"}, true, "",
         [&] {
             // Only white space follows -h, so there is no word to take and the earlier value
             // stays.
             EXPECT_EQ(settings.hits, "one");
             EXPECT_TRUE(given.hits);
         }},
        {"fastapath whole value", {"-f", " pre fix/"}, true, "",
         [&] {
             // Unlike hits, the path keeps its leading and inner blanks.
             EXPECT_EQ(settings.fastapath, " pre fix/");
             EXPECT_TRUE(given.fastapath);
         }},
        {"bare --statonly switches on", {"--statonly"}, true, "",
         [&] {
             EXPECT_TRUE(settings.statonly);
             EXPECT_TRUE(given.statonly);
         }},
        {"later occurrence wins", {"-e", "yes", "--statonly=no", "-l", "1", "-l", "2"}, true, "",
         [] {
             // Short and long spellings write the same setting, so yes from -e is replaced by no
             // from --statonly.
             EXPECT_FALSE(settings.statonly);
             EXPECT_EQ(settings.minlen, 2);
         }},
        {"argument starting with ?", {"?x"}, false, serialUsage(), nullptr},
        {"-t sets the threads", {"-t", "3"}, true, "",
         [] {
             EXPECT_EQ(settings.threads, 3u);
             EXPECT_TRUE(given.threads);
         }},
        {"--threads= sets the threads", {"--threads=1024"}, true, "", [] { EXPECT_EQ(settings.threads, 1024u); }},
        {"-t 0 refused", {"-t", "0"}, false, "Invalid value '0' of option -t (--threads): 1 to 1024 expected\n",
         [] { EXPECT_EQ(settings.threads, 0u); }},
        {"-t beyond the most refused", {"--threads=1025"}, false,
         "Invalid value '1025' of option -t (--threads): 1 to 1024 expected\n", nullptr},
        {"-t unreadable refused", {"-t", "all"}, false,
         "Invalid value 'all' of option -t (--threads): 1 to 1024 expected\n", nullptr},
        {"-t without a value refused", {"-t"}, false, "Invalid value '' of option -t (--threads): 1 to 1024 expected\n",
         nullptr},
        {"unknown short option", {"-x", "value"}, false, "Unknown option -x\n", nullptr},
        {"lone dash", {"-"}, false, "Unknown option -\n", nullptr},
        {"lone slash", {"/"}, false, "Unknown option -\n", nullptr},
        {"unknown long option", {"--Config=x"}, false, "Unknown option --Config\n", nullptr},
        {"double slash is a long option", {"//config=y.ini"}, true, "", [] { EXPECT_EQ(settings.configFile, "y.ini"); }},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Without this reset a row would see the values and given flags of the row before it.
        resetSettings();
        ParseResult result = parse(c.arguments);
        EXPECT_EQ(result.goOn, c.goOn);
        EXPECT_EQ(result.output, c.output);
        // Calling an empty std::function throws, so rows without a check must be skipped.
        if (c.check) c.check();
    }
    resetSettings();
}

TEST(CommandLine, AbsolutePathOfAnExistingFileNamesTheConfiguration) {
    settings_test::ConfigFile file("[species]\n");
    // The test means something only if the path starts with a slash, the character that also
    // introduces options.
    ASSERT_EQ(file.path().front(), '/');
    resetSettings();
    // The slash alone would make this an option; that the file exists decides for the path.
    ParseResult result = parse({file.path()});
    EXPECT_TRUE(result.goOn);
    EXPECT_EQ(settings.configFile, file.path());
    // Anything else that begins with "/" is still an option.
    resetSettings();
    result = parse({file.path() + ".missing"});
    EXPECT_FALSE(result.goOn);
    // "/tmp/..." reads as -t with no value.
    if (file.path()[1] == 't') {
        EXPECT_EQ(result.output, "Invalid value '' of option -t (--threads): 1 to 1024 expected\n");
    } else {
        // rfind from position 0 tests for a prefix. The letter after the dash depends on where
        // temporary files live, so it is not compared.
        EXPECT_EQ(result.output.rfind("Unknown option -", 0), 0u);
    }
    resetSettings();
}

TEST(CommandLine, VersionIsPrintedAndEndsTheRun) {
    resetSettings();
    std::string name = "trelvik", option = "--version";
    // argv is built by hand because parse would reduce versionShown to goOn being false.
    char* argv[] = {name.data(), option.data(), nullptr};
    CoutCapture capture;
    EXPECT_EQ(parseCommandLine(2, argv, settings, given), CommandLineOutcome::versionShown);
    EXPECT_EQ(capture.text(), "Trelvik v.2.16\n");
}

}  // namespace
}  // namespace trelvik
