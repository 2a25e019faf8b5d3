// HCE counts read back with their checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/input_error.h"
#include "run/hce_table.h"

namespace trelvik::view {
namespace {

// Two blocks of the same shape, hits and then edges, with a blank line between them: species
// numbers, names, one row per species and the column totals, here 4 + 7 = 11 and 7 + 0 = 7.
const std::string kCounts =
    "\t\t1\t2\n\t\tHomo_sapiens\tMus_musculus\n1\tHomo_sapiens\t4\t7\n2\tMus_musculus\t7\t0\n\tTOTAL\t11\t7\n"
    "\n\t\t1\t2\n\t\tHomo_sapiens\tMus_musculus\n1\tHomo_sapiens\t3\t6\n2\tMus_musculus\t6\t0\n\tTOTAL\t9\t6\n";

TEST(HceTables, ReadsHitAndEdgeBlocks) {
    const HceTables tables = parseHceTables("hce.txt", kCounts);
    EXPECT_EQ(tables.numbers, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(tables.names[1], "Mus_musculus");
    EXPECT_EQ(tables.hits, (CountMatrix{{4, 7}, {7, 0}}));
    // The + 1 keeps the line end of the TOTAL row; without it the text would be refused as cut
    // off.
    EXPECT_EQ(tables.edges, (CountMatrix{{3, 6}, {6, 0}}));
    // A run stopped after counting hits has the first block only.
    EXPECT_TRUE(parseHceTables("hce.txt", kCounts.substr(0, kCounts.find("\n\n") + 1)).edges.empty());
}

TEST(HceTables, RefusesDamagedFilesNamingTheLine) {
    // Changes the first match only, so the damage falls in the hits block and the edges block
    // stays whole.
    auto replaced = [](std::string from, std::string to) {
        std::string text = kCounts;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "ends before the species numbers"},
        {std::string("STF\0garbage\n", 12), "line 1: not a species number line"},
        {kCounts.substr(0, 40), "line 3: the last line has no line end"},
        {kCounts.substr(0, kCounts.find("2\tMus")), "ends before the last species row"},
        {kCounts.substr(0, kCounts.size() - 1), "the last line has no line end"},
        {replaced("\tTOTAL\t11", "\tTOTAL\t12"), "line 5: TOTAL of column 1 is '12', the column adds up to 11"},
        {replaced("Homo_sapiens\t4", "Homo_sapiens\t-4"), "line 3: count '-4'"},
        {replaced("2\tMus_musculus\t7", "3\tMus_musculus\t7"), "line 4: expected the row of species 2"},
        {kCounts + "x\n", "unexpected text after the edge counts"},
        {"\t\t" + std::string(3000, '1') + "\n", "species number"},
        {"\t\t1" + std::string(2000, '\t') + "\n", "species cannot fit"},
    };
    for (const auto& c : cases) {
        try {
            parseHceTables("out/hce.txt", c.text);
            // Reached only when the damaged text was parsed without an error.
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const InputError& error) {
            const std::string message = error.what();
            // The path must lead the message just as the caller gave it, folder included.
            EXPECT_TRUE(message.starts_with("out/hce.txt: ")) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace trelvik::view
