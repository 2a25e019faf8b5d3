// The names of a sequence file's records, their headings' descriptions,
// and whether a GenBank LOCUS line calls its sequence circular.
#include "input/sequence_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace trelvik {
namespace {

// A heading's name ends at the first blank or tab, and the rest, without surrounding white space
// or the carriage return, is the description. A heading with nothing after its name gives an empty
// one.
TEST(SequenceNames, KeepEachHeadingsDescriptionTrimmedAndBounded) {
    testing::TempDir dir;
    // Forty characters past the bound, so the check on the fourth record shows that the text is
    // cut to its first kDescriptionChars characters rather than rejected.
    const std::string longWords(kDescriptionChars + 40, 'w');
    const std::string path = dir.write("s.fa",
                                       ">gi|1|gb|CP1.1|  Vibrio cholerae chromosome I, complete \r\nACGT\n"
                                       ">chr2\nAC\n"
                                       ">chr3\t\tplasmid pX\n"
                                       ">chr4 " + longWords + "\nA\n");
    std::vector<SequenceName> names;
    std::string error;
    ASSERT_TRUE(readSequenceNames(path, names, error)) << error;
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0].name, "gi|1|gb|CP1.1|");
    EXPECT_EQ(names[0].description, "Vibrio cholerae chromosome I, complete");
    EXPECT_EQ(names[1].description, "");
    EXPECT_EQ(names[2].description, "plasmid pX");
    EXPECT_EQ(names[3].description, longWords.substr(0, kDescriptionChars));
}

// Only the topology word of a LOCUS line sets the flag. A line without that word counts as not
// circular, and so does a FASTA heading that merely has "circular" in its description.
TEST(SequenceNames, ACircularLocusLineMakesACircularSequence) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
        bool circular;
    };
    const std::vector<Case> cases = {
        {"LOCUS       NC_000913   4641652 bp    DNA     circular BCT 09-MAR-2022\nORIGIN\n//\n", {"NC_000913"}, true},
        {"LOCUS       NC_000913   4641652 bp    DNA     linear   BCT 09-MAR-2022\nORIGIN\n//\n", {"NC_000913"}, false},
        // The topology word alone counts, not a name that spells it.
        {"LOCUS       circular   1000 bp    DNA     linear\nORIGIN\n//\n", {"circular"}, false},
        {"LOCUS       chr1   1000 bp    DNA\nORIGIN\n//\n", {"chr1"}, false},
        {">NC_000913.3 circular chromosome\nACGT\n>NC_000914.1\nACGT\n", {"NC_000913.3", "NC_000914.1"}, false},
    };
    testing::TempDir dir;
    for (const Case& c : cases) {
        std::vector<SequenceName> names;
        std::string error;
        // LOCUS and FASTA texts are written under the same file name, so the format has to be told
        // from the content.
        ASSERT_TRUE(readSequenceNames(dir.write("sequences", c.text), names, error)) << error;
        ASSERT_EQ(names.size(), c.names.size()) << c.text;
        for (size_t k = 0; k < names.size(); ++k) {
            EXPECT_EQ(names[k].name, c.names[k]) << c.text;
            // The flag is expected of each record, so in the two-record FASTA case neither may be
            // circular.
            EXPECT_EQ(names[k].circular, c.circular) << c.text;
        }
    }
}

}  // namespace
}  // namespace trelvik
