/*
 * Runs a table of texts through parseBoolean and checks both the returned value and the exact text
 * that reaches std::cout. The rows cover bare command-line words and whole configuration lines.
 * Each row gets its own capture, so a message from one row cannot show up in the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/command_line.h"
#include "settings_test_support.h"

namespace trelvik {
namespace {

// A lineNumber of zero or below selects the command-line wording, as the -3 row shows; a positive
// one is quoted in the message.
struct BooleanCase {
    std::string text;
    int lineNumber;
    // Index where the key starts, not the value: 2 for the row with two leading blanks.
    size_t position;
    // Rejected words expect false, so only the output tells them from a valid "no". The unclosed
    // quote expects true along with a message.
    bool expected;
    std::string output;
};

TEST(ParseBoolean, Table) {
    const std::string kBadCommandLine = "Invalid Boolean value in command line\n";
    const BooleanCase cases[] = {
        // single characters
        {"y", 0, 0, true, ""},
        {"T", 0, 0, true, ""},
        {"+", 0, 0, true, ""},
        {"1", 0, 0, true, ""},
        {"n", 0, 0, false, ""},
        {"F", 0, 0, false, ""},
        {"-", 0, 0, false, ""},
        {"0", 0, 0, false, ""},
        {"e", 0, 0, false, kBadCommandLine},  // part of "yes" but one character
        {"2", -3, 0, false, kBadCommandLine},
        // substrings of the word lists
        {"", 0, 0, true, ""},
        {"yes", 0, 0, true, ""},
        {"es", 0, 0, true, ""},
        {"True", 0, 0, true, ""},
        {"sYE", 0, 0, true, ""},
        {"no", 0, 0, false, ""},
        {"NO", 0, 0, false, ""},
        {"Not", 0, 0, false, ""},
        {"als", 0, 0, false, ""},
        {"yesno", 0, 0, false, kBadCommandLine},
        {"on", 0, 0, false, kBadCommandLine},
        {"-n", 0, 0, false, kBadCommandLine},
        // configuration lines: value after the key at the position
        {"statonly = no", 7, 0, false, ""},
        {"  statonly =", 3, 2, true, ""},
        {"statonly=t trailing words", 4, 0, true, ""},
        {"statonly = // comment", 4, 0, true, ""},
        {"statonly = \"ye s\"", 5, 0, false, "Invalid Boolean value in config line 5\n"},
        {"statonly = maybe", 12, 0, false, "Invalid Boolean value in config line 12\n"},
        {"statonly = \"yes", 6, 0, true, "Invalid double quoted string in contig line 6\n"},
    };
    for (const BooleanCase& c : cases) {
        SCOPED_TRACE("'" + c.text + "' line " + std::to_string(c.lineNumber));
        settings_test::CoutCapture capture;
        bool value = parseBoolean(c.text, c.lineNumber, c.position);
        std::string output = capture.text();
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(output, c.output);
    }
}

}  // namespace
}  // namespace trelvik
