// Short names of sequences for pictures.
#include "run/sequence_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace trelvik::view {
namespace {

// Pins what is cut from a name: the text between a gb or ref tag and the next bar, so
// "gi|227011820|gb|CP001235.1|" gives "CP001235.1". A name without a usable tag must come back
// whole, bars included, rather than empty.
TEST(SequenceLabels, AccessionOfAnNcbiNameKeepsItsVersion) {
    const struct {
        std::string_view name, accession;
    } cases[] = {
        {"gi|227011820|gb|CP001235.1|", "CP001235.1"},
        {"gi|57650036|ref|NC_002951.2|", "NC_002951.2"},
        {"ref|NC_000913.3|", "NC_000913.3"},
        {"NC_000913.3", "NC_000913.3"},
        {"contig_7|gb|", "contig_7|gb|"},  // no accession after the tag
        {"seqgb|X1|", "seqgb|X1|"},        // a tag only after a bar or at the start
    };
    for (const auto& c : cases) EXPECT_EQ(accessionOf(c.name), c.accession) << c.name;
}

// The rows fix an order of choice. A chromosome or plasmid word with its name wins; when those are
// equal, as in "chromosome 1" twice, the differing words "left" and "right" are used instead.
// Three differing words in a row, "b c d" against "g h i", give no label.
TEST(SequenceLabels, PartsTellAGenomesSequencesApart) {
    const struct {
        const char* what;
        std::vector<std::string_view> descriptions;
        // Runs parallel to descriptions, with an empty string where a sequence gets no label.
        std::vector<std::string> parts;
    } cases[] = {
        {"two chromosomes",
         {"Vibrio cholerae O395 chromosome I, complete sequence",
          "Vibrio cholerae O395 chromosome II, complete sequence"},
         {"chromosome I", "chromosome II"}},
        {"a chromosome and plasmids",
         {"Escherichia coli O157:H7 str. Sakai DNA, complete genome",
          "Escherichia coli plasmid pO157, complete sequence",
          "Escherichia coli O157:H7 str. Sakai plasmid pOSAK1 DNA, complete sequence"},
         {"", "plasmid pO157", "plasmid pOSAK1"}},
        {"chromosome without a name", {"X y chromosome, complete genome", "X y plasmid pX1, complete"},
         {"chromosome", "plasmid pX1"}},
        {"the words that differ", {"Simulans alpha segment A, simulated", "Simulans alpha segment B, simulated"},
         {"A", "B"}},
        {"one sequence", {"Helicobacter pylori ELS37 chromosome, complete genome"}, {""}},
        {"no descriptions", {"", ""}, {"", ""}},
        {"differing in too many words", {"a b c d e f", "a g h i j f"}, {"", ""}},
        {"naming words all the same", {"Foo chromosome 1 left arm", "Foo chromosome 1 right arm"}, {"left", "right"}},
    };
    for (const auto& c : cases) EXPECT_EQ(distinctiveParts(c.descriptions), c.parts) << c.what;
    // An assembly's contigs differ by a number their names carry already.
    std::vector<std::string_view> contigs(9, "Foo strain B contig, whole genome shotgun sequence");
    // Only one word differs, yet eight of the nine would share the label "contig".
    contigs[0] = "Foo strain B other, whole genome shotgun sequence";
    // Nine empty strings: the result keeps one entry per description even when nothing is
    // labelled.
    EXPECT_EQ(distinctiveParts(contigs), std::vector<std::string>(9));
}

}  // namespace
}  // namespace trelvik::view
