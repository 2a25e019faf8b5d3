/*
 * Writes small sequence files and a configuration naming them into a temporary directory, loads
 * them with loadGenomeCatalog and compares the resulting species, toplevels and settings. Failed
 * loads are judged by the false result and by the text left in the messages stream. The rule that
 * turns a sequence name into an identifier is also tested directly, without files.
 */
#include "align/genome_catalog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "align/align_test_support.h"
#include "input/input_test_support.h"

namespace trelvik::align {
namespace {

using trelvik::testing::TempDir;

// Mixed case, Ns, a sequence over two lines and a blank line between records: the first record
// must come out as 10 + 4 = 14 upper case letters.
const char* const kFasta =
    ">NC_000913.3 Escherichia coli\nacgtACGTNN\nAAAA\n\n>ctg2 second\nGGGG\n";
// The position number and the spaces between groups must not end up among the 12 letters.
const char* const kGenBank =
    "LOCUS       AB000001     12 bp    DNA\n"
    "ORIGIN\n"
    "        1 acgtacgtac gt\n"
    "//\n";

TEST(GenomeCatalog, ReadsSpeciesAndToplevelsAsTrelvikDoesFromPlainAndCompressedFiles) {
    TempDir dir;
    std::string plain = dir.write("one.fa", kFasta);
    // The same text as the plain file, so that one loop can hold both species to the same
    // expectations.
    std::string packed = dir.write("two.fa.gz", testing::gzipBytes(kFasta));
    std::string genbank = dir.write("three.gb", kGenBank);
    // Species rows are separated by tabs with the sequence file last. Numbering starts at 7 to
    // show that the number comes from the row and not from its position.
    std::string config = dir.write("config.ini",
                                   "[trelvik]\nhits = hits/list.lst\nminlen = 80\n[species]\n"
                                   "7\tone\tOne\tONE\t" + plain + "\n"
                                   "8\ttwo\tTwo\tTWO\t" + packed + "\n"
                                   "9\tthree\tThree\tTHREE\t" + genbank + "\n");
    Genomes genomes;
    CatalogSettings settings;
    std::ostringstream messages;
    ASSERT_TRUE(loadGenomeCatalog(config, genomes, settings, messages)) << messages.str();
    EXPECT_EQ(settings.hitsList, "hits/list.lst");
    EXPECT_EQ(settings.minlen, 80);
    ASSERT_EQ(genomes.species.size(), 3u);
    for (int s : {0, 1}) {
        const GenomeSpecies& species = genomes.species[s];
        EXPECT_EQ(species.number, 7 + s);
        EXPECT_TRUE(species.fasta);
        ASSERT_EQ(species.toplevels.size(), 2u);
        EXPECT_EQ(species.toplevels[0].number, 1);
        EXPECT_EQ(species.toplevels[0].id, "NC_000913");
        EXPECT_EQ(species.toplevels[0].length, 14);
        EXPECT_EQ(species.toplevels[0].letters, "ACGTACGTNNAAAA");
        EXPECT_EQ(species.toplevels[1].number, 2);
        EXPECT_EQ(species.toplevels[1].id, "ctg2");
    }
    EXPECT_FALSE(genomes.species[2].fasta);
    EXPECT_EQ(genomes.species[2].toplevels[0].id, "AB000001");
    EXPECT_EQ(genomes.species[2].toplevels[0].letters, "ACGTACGTACGT");
}

TEST(GenomeCatalog, FailuresGoToTheMessagesStream) {
    TempDir dir;
    std::string packed = testing::gzipBytes(std::string(kFasta) + std::string(5000, 'A') + "\n");
    // Cutting 20 bytes removes the 8-byte gzip trailer and the end of the compressed data, so the
    // file starts as valid gzip but stops early. The load must fail instead of returning a
    // shortened genome.
    std::string cut = dir.write("cut.fa.gz", packed.substr(0, packed.size() - 20));
    std::string config = dir.write("config.ini", "[species]\n1\tone\tOne\tONE\t" + cut + "\n");
    Genomes genomes;
    CatalogSettings settings;
    std::ostringstream messages;
    EXPECT_FALSE(loadGenomeCatalog(config, genomes, settings, messages));
    EXPECT_NE(messages.str().find("Cannot read input file " + cut), std::string::npos) << messages.str();
    // Emptied so that the next search cannot match text from the first failure.
    messages.str("");
    EXPECT_FALSE(loadGenomeCatalog(dir.file("none.ini"), genomes, settings, messages));
    EXPECT_NE(messages.str().find("Cannot open configuration file"), std::string::npos);
}

TEST(GenomeCatalog, SequenceNamesFollowTheHeadingRule) {
    EXPECT_EQ(identifierOfSequenceName("NC_000913.3"), "NC_000913");
    // From a name with bars the accession is taken first, then its version is dropped: AAD44166.1
    // becomes AAD44166.
    EXPECT_EQ(identifierOfSequenceName("gi|5524211|gb|AAD44166.1|"), "AAD44166");
    // The ending is dropped from names that are no accession as well.
    EXPECT_EQ(identifierOfSequenceName("chr2.1"), "chr2");
    EXPECT_EQ(identifierOfSequenceName("scaffold_7"), "scaffold_7");
}

}  // namespace
}  // namespace trelvik::align
