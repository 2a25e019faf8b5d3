/*
 * Checks how genome files become the parts of a comparison setup: short IDs taken from paths, a
 * species name read from a file's first heading, and the config text that carries both. Tables of
 * inputs with the exact text expected do much of the work. The naming checks write real files into
 * a temporary folder, since readGenomeName opens a path and reports failure by returning false
 * with an error text. The ID and config checks pass paths that are only text, with no such files
 * made.
 */
#include "compare/genome_names.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "compare/compare_config.h"
#include "support/test_support.h"

namespace trelvik::compare {
namespace {

// An ID depends on the whole list and its order: the first path keeps its stem, and a later one
// that clashes gets a number. In the last case the pairs a_b with c and a with b_c would both join
// to a_b_c, so the fourth path becomes b_c_2 although no other path has that stem.
TEST(OrganismIds, SafeUniqueAndWithinWhatTheHubKeeps) {
    struct Case {
        std::vector<std::string> paths;
        std::vector<std::string> ids;
    };
    // The two long stems differ only in their 51st character, so the cut alone would make them
    // equal. The suffix has to fit inside the limit: 33 letters and the 2 characters of _2 make
    // 35.
    const std::string longName(50, 'x');
    const Case cases[] = {
        {{"/g/sima.fa.gz", "/g/simb.fasta", "/g/E. coli K-12.gbk", "/g/strain 7.FNA.GZ"},
         {"sima", "simb", "E._coli_K-12", "strain_7"}},
        // Dots stay; only a known ending goes.
        {{"GCF_000008525.1_ASM852v1_genomic.fna.gz", "a.b.c.txt"}, {"GCF_000008525.1_ASM852v1_genomic", "a.b.c.txt"}},
        // The same stem from two folders, or with and without gzip.
        {{"/x/sima.fa", "/y/sima.fa", "/y/sima.fa.gz"}, {"sima", "sima_2", "sima_3"}},
        // Long names are cut to 35 and stay apart in those 35.
        {{longName + "1.fa", longName + "2.fa"}, {std::string(35, 'x'), std::string(33, 'x') + "_2"}},
        // A leading dot or dash, characters beyond ASCII, nothing usable.
        {{"/g/.fa", "/g/-x.fa", "/g/.hidden.fa", "/g/\xc3\xa9t\xc3\xa9.fa", "/g/+++.gb", "/g/"},
         {"fa", "x", "hidden", "_t", "genome", "genome_2"}},
        // Two pairs would share the hits file a_b_c.hits.
        {{"a_b.fa", "c.fa", "a.fa", "b_c.fa"}, {"a_b", "c", "a", "b_c_2"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> ids = organismIds(c.paths);
        EXPECT_EQ(ids, c.ids) << c.paths.front();
        for (const std::string& id : ids) EXPECT_LE(id.size(), kMostIdLength) << id;
    }
}

// The first word of a FASTA heading is the sequence's own ID and is left out. The name ends before
// words such as chromosome, contig00001 or plasmid. A heading with nothing after its ID gives an
// empty name, and that still counts as success.
TEST(GenomeName, FromTheFirstHeadingOfEitherFormat) {
    struct Case {
        const char* text;
        const char* name;
    };
    const std::string longWords(60, 'a');
    const Case cases[] = {
        {">NC_900111.1 Simulans alpha chromosome 1, simulated\nACGT\n>NC_900112.1 other\nACGT\n", "Simulans alpha"},
        {">NZ_CP1.1 Helicobacter pylori strain 26695 chromosome, complete genome\nACGT\n",
         "Helicobacter pylori strain 26695"},
        {">c1 Bacillus subtilis strain X contig00001, whole genome shotgun sequence\nAC\n",
         "Bacillus subtilis strain X"},
        {">chr1\tHomo  sapiens\tchromosome 1\nAC\n", "Homo sapiens"},
        {">contig_7\nACGT\n", ""},
        {">x Escherichia coli K-12.\r\nAC\n", "Escherichia coli K-12"},
        // GenBank: ORGANISM first, else the DEFINITION over its lines.
        {"LOCUS       NC_000913  4641652 bp    DNA     circular BCT 09-MAR-2022\n"
         "DEFINITION  Escherichia coli str. K-12 substr. MG1655, complete genome.\n"
         "SOURCE      Escherichia coli str. K-12 substr. MG1655\n"
         "  ORGANISM  Escherichia coli str. K-12 substr. MG1655\n"
         "            Bacteria; Pseudomonadota.\nORIGIN\n        1 agct\n//\n",
         "Escherichia coli str. K-12 substr. MG1655"},
        {"LOCUS       X 10 bp DNA\nDEFINITION  Simulans\n            beta plasmid pB, complete sequence.\nORIGIN\n",
         "Simulans beta"},
        {"LOCUS       X 10 bp DNA\nORIGIN\n  ORGANISM  after the letters\n", ""},
    };
    testing::TempDir dir;
    for (const Case& c : cases) {
        // A leftover value shows whether the call clears the name when the heading offers none.
        std::string name = "stale";
        std::string error;
        // Each case overwrites the same g.fa, GenBank texts included, so the format must be told
        // from the content and not from the file's ending.
        ASSERT_TRUE(readGenomeName(dir.write("g.fa", c.text), name, error)) << error;
        EXPECT_EQ(name, c.name) << c.text;
    }
    // Names stay short, cut at a character's start.
    std::string name;
    std::string error;
    std::string description;
    // Each character takes 2 bytes, so the description has 100 bytes and the expected 80 hold 40
    // whole characters.
    for (int k = 0; k < 50; ++k) description += "\xc3\xa9";
    ASSERT_TRUE(readGenomeName(dir.write("long.fa", ">x " + description + "\nA\n"), name, error));
    EXPECT_EQ(name, description.substr(0, 80));
}

TEST(GenomeName, ReadsGzipAndRefusesWhatIsNoGenome) {
    testing::TempDir dir;
    const std::string path = dir.file("g.fa.gz");
    gzFile out = gzopen(path.c_str(), "wb");
    const std::string text = ">NC_1.1 Simulans delta chromosome 1\nACGT\n";
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    // Closing writes out what zlib still buffers, so the file is complete only from here on.
    gzclose(out);
    std::string name;
    std::string error;
    ASSERT_TRUE(readGenomeName(path, name, error)) << error;
    EXPECT_EQ(name, "Simulans delta");

    EXPECT_FALSE(readGenomeName(dir.write("empty.fa", ""), name, error));
    EXPECT_NE(error.find("empty.fa: the file is empty"), std::string::npos) << error;
    // A table of numbers starts with neither format's heading, and the message has to name the
    // line at fault.
    EXPECT_FALSE(readGenomeName(dir.write("hits.txt", "1\t1\t300\n"), name, error));
    EXPECT_NE(error.find("hits.txt, line 1: neither a FASTA heading"), std::string::npos) << error;
    EXPECT_FALSE(readGenomeName(dir.file("missing.fa"), name, error));
    EXPECT_NE(error.find("missing.fa"), std::string::npos) << error;
}

TEST(CompareConfig, QuotesPathsWithBlanksAndNumbersTheSpecies) {
    const std::string text =
        configText({{"sima", "Simulans alpha", "/g/my genomes/sima.fa"}, {"b", "", "/g/b.fa"}}, "/runs/out dir");
    EXPECT_TRUE(text.starts_with(kOwnHeading));
    EXPECT_NE(text.find("hubname  = \"/runs/out dir/graph/genomes.hub\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("dump     = \"/runs/out dir/graph/dump/\"\n"), std::string::npos) << text;
    // Paths in the species rows stay unquoted even with a blank, because tabs separate the
    // columns.
    EXPECT_NE(text.find("\n1\tsima\tSimulans alpha\tSIMA\t/g/my genomes/sima.fa\n2\tb\tb\tB\t/g/b.fa\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(configValue("/plain/path"), "/plain/path");
    // An empty answer means the path can be used. A blank is fine, but a tab would split a species
    // row.
    EXPECT_EQ(unusablePath("/a/b c"), "");
    EXPECT_NE(unusablePath("/a/\"b\""), "");
    EXPECT_NE(unusablePath("/a/b\tc"), "");
}

}  // namespace
}  // namespace trelvik::compare
