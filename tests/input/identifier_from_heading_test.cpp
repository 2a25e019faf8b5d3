/*
 * Runs a table of headings through identifierFromHeading and compares each result with the
 * expected name, covering sequence database headings, plain names and headings that yield no name.
 */
#include <gtest/gtest.h>

#include "input/toplevel_reader.h"

namespace trelvik {
namespace {

TEST(IdentifierFromHeading, TakesTheNameAfterTheMarkersUpToTheFirstCut) {
    struct Case {
        const char* heading;
        const char* id;
    };
    // In the first row the text after ref| is taken and ends at the point, so NC_000913.3 gives
    // NC_000913.
    const Case cases[] = {
        {">gi|12345|ref|NC_000913.3| Escherichia coli", "NC_000913"},
        {">gi|5524211|gb|AAD44166.1| cytochrome b", "AAD44166"},
        {">chr2.1 assembled", "chr2"},
        {">scaffold_7 length 8800", "scaffold_7"},
        {">chr1 dna:chromosome", "chr1"},
        {">chrX\tdescription", "chrX"},
        {">contig9\r", "contig9"},
        {">ref|XM_1|x", "XM_1"},          // ref| right after '>' counts
        {">x ref|NM_2.4 gb|AB_3", "NM_2"},  // ref| is looked for before gb|
        {">", ""},
        {">|leading", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(identifierFromHeading(c.heading), c.id) << c.heading;
}

}  // namespace
}  // namespace trelvik
