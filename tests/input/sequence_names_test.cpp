#include "input/sequence_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace trelvik {
namespace {

TEST(SequenceNames, KeepEachHeadingsDescriptionTrimmedAndBounded) {
    testing::TempDir dir;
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

}  // namespace
}  // namespace trelvik
