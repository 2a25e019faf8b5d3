// The star and hub readers: what a writer lays out is read back, and every
// short, foreign or damaged file is refused with a message naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/output_bytes.h"
#include "output/hub_reader.h"
#include "output/star_reader.h"

namespace trelvik {
namespace {

using testing::Bytes;

// The view borrows the string's bytes, so the string has to outlive every use of the span; a
// temporary passed here lasts until the end of the full expression.
std::span<const unsigned char> span(const std::string& bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

// Species 1 with three nodes: two edges, none, one.
std::string validStar() {
    Bytes b;
    // The header takes 24 fixed bytes plus one 8-byte record offset per node, so three nodes give
    // 24 + 3 * 8 = 48, which is also where the first record starts. The i64 before the offsets is
    // the whole file's size, 108.
    b.text("STF", 4).i32(1).i32(48).i32(3).i64(108).i64(48).i64(76).i64(92);
    // A record is an edge count followed by 12 bytes per edge (species, node, length). Two edges
    // take 4 + 2 * 12 = 28 bytes, so the next record starts at 48 + 28 = 76.
    b.i32(2).i32(0).i32(5).f32(120).i32(2).i32(7).f32(64);
    // A node without edges still fills the space of one zeroed edge, 16 bytes in all, which puts
    // the last record at 92.
    b.i32(0).i32(0).i32(0).i32(0);
    b.i32(1).i32(1).i32(0).f32(300);
    return b.str();
}

// Two species, distinct strands: hsa with two nodes, mmu with none.
std::string validHub() {
    Bytes b;
    // The header is 16 bytes plus an 8-byte block offset per species, 32 for two. The first block
    // takes 36 + 4 + 2 * 24 = 88 bytes and the second, without nodes, 40, so the file ends at 160.
    b.text("HUD", 4).i32(2).i64(32 + 88 + 40).i64(32).i64(32 + 88);
    b.text("hsa", 36).i32(2);
    b.i32(0).i32(11).i32(60).i32(21).i32(30).i32(-1);
    b.i32(1).i32(101).i32(40).i32(101).i32(40).i32(1);
    b.text("mmu", 36).i32(0);
    return b.str();
}

// The bytes with a 32-bit or 64-bit little-endian value written at an offset.
std::string patched(std::string bytes, size_t at, int64_t value, int size) {
    // The lowest byte goes first. A negative value keeps its sign bits through the shift, so -1
    // over four bytes writes ff four times.
    for (int i = 0; i < size; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

TEST(StarReader, ReadsNodesAndEdgesInFileOrder) {
    const StarFile star = parseStarFile("x.stf", span(validStar()));
    EXPECT_EQ(star.species, 1);
    ASSERT_EQ(star.nodeCount(), 3);
    // Running totals with one entry more than there are nodes: node j's edges lie from entry j up
    // to entry j + 1. Node 1 has 2 and 2, so its zeroed filler edge is not counted.
    EXPECT_EQ(star.edgeStart, (std::vector<int64_t>{0, 2, 2, 3}));
    ASSERT_EQ(star.edges.size(), 3u);
    EXPECT_EQ(star.edges[1].toSpecies, 2);
    EXPECT_EQ(star.edges[1].toNode, 7);
    EXPECT_FLOAT_EQ(star.edges[1].length, 64);
    EXPECT_EQ(star.edges[2].toNode, 0);
    EXPECT_FLOAT_EQ(star.edges[2].length, 300);
}

TEST(StarReader, RefusesDamagedFilesNamingThem) {
    const std::string good = validStar();
    // 200 million nodes with the matching header size: refused before any
    // allocation from the count.
    std::string huge = patched(patched(good, 12, 200000000, 4), 8, 24 + 8 * int64_t{200000000}, 4);
    // The patched offsets follow the layout of validStar(). Setting the count at 92 to 2, for
    // example, asks for 4 + 2 * 12 = 28 bytes and would end at 120, past the 108 there are.
    // Messages number nodes from 0 but edges from 1.
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "not a star file"},
        {"foreign", std::string("PK\3\4") + good.substr(4), "not a star file"},
        {"hub magic", std::string("HUB", 4) + good.substr(4), "not a star file"},
        {"cut in the header", good.substr(0, 20), "truncated"},
        {"cut in the records", good.substr(0, 100), "file size of 108 bytes, the file has 100 (truncated)"},
        {"header size", patched(good, 8, 40, 4), "header size 40 does not match 3 nodes"},
        {"negative nodes", patched(good, 12, -1, 4), "negative node count"},
        {"offset past the end", patched(good, 32, 4000, 8), "node 1: record offset 4000 lies outside the records"},
        {"offset into the header", patched(good, 24, 8, 8), "node 0: record offset 8 lies outside"},
        {"overlapping records", patched(good, 32, 48, 8), "overlaps the record before it"},
        {"edges past the end", patched(good, 92, 2, 4), "node 2: 2 edges at offset 92 run past the end"},
        {"negative edge count", patched(good, 76, -3, 4), "node 1: negative edge count"},
        {"negative target", patched(good, 52, -5, 4), "node 0: edge 1 is damaged"},
        {"huge node count", huge, "truncated: 200000000 nodes do not fit in 108 bytes"},
    };
    for (const auto& c : cases) {
        try {
            parseStarFile("out/hsa.stf", span(c.bytes));
            // Reached only when the parser returns without throwing; the loop then goes on, so one
            // run reports every accepted case.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const InputError& error) {
            const std::string message = error.what();
            EXPECT_TRUE(message.starts_with("out/hsa.stf: ")) << c.what << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        }
    }
}

TEST(StarReader, NamesFilesFromTheTemplate) {
    EXPECT_EQ(starFileName("out/stars/*.stf", "hsa"), "out/stars/hsa.stf");
    // Only the first star is replaced; a later one stays in the name.
    EXPECT_EQ(starFileName("*_*.bin", "hsa"), "hsa_*.bin");
    // Without a star, the organism ID goes in front of the template.
    EXPECT_EQ(starFileName("_star.bin", "hsa"), "hsa_star.bin");
}

TEST(HubReader, ReadsSpeciesBlocksAndNodes) {
    const HubFile hub = parseHubFile("x.hub", span(validHub()));
    EXPECT_TRUE(hub.distinct);
    ASSERT_EQ(hub.species.size(), 2u);
    EXPECT_EQ(hub.species[0].organismId, "hsa");
    ASSERT_EQ(hub.species[0].nodes.size(), 2u);
    // The fourth integer of the node's six, after the toplevel and two others.
    EXPECT_EQ(hub.species[0].nodes[0].elementStart, 21);
    EXPECT_EQ(hub.species[0].nodes[0].orientation, -1);
    EXPECT_EQ(hub.species[0].nodes[1].toplevel, 1);
    EXPECT_EQ(hub.species[1].organismId, "mmu");
    EXPECT_TRUE(hub.species[1].nodes.empty());
    // The third magic byte alone tells the two kinds apart: HUD has distinct strands, HUB does
    // not.
    EXPECT_FALSE(parseHubFile("x.hub", span(patched(validHub(), 2, 'B', 1))).distinct);
}

TEST(HubReader, RefusesDamagedFilesNamingThem) {
    const std::string good = validHub();
    std::string unterminated = good;
    // Bytes 32 to 67 are the whole 36-byte ID field of the first block, so no zero is left before
    // the node count at 68.
    for (size_t i = 32; i < 68; ++i) unterminated[i] = 'x';
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "not a hub file"},
        {"star magic", std::string("STF", 4) + good.substr(4), "not a hub file"},
        {"cut in the header", good.substr(0, 12), "truncated"},
        {"cut in a block", good.substr(0, 150), "the file has 150 (truncated)"},
        {"negative species", patched(good, 4, -2, 4), "negative species count"},
        {"species past the end", patched(good, 4, 1000000, 4), "1000000 species do not fit"},
        {"offset past the end", patched(good, 24, 9999, 8), "species 1: block offset 9999 lies outside"},
        {"overlapping blocks", patched(good, 24, 40, 8), "overlaps the block before it"},
        {"nodes past the end", patched(good, 68, 50, 4), "species 0: 50 nodes at offset 32 run past the end"},
        {"negative nodes", patched(good, 68, -1, 4), "negative node count"},
        {"unterminated ID", unterminated, "organism ID without its closing zero byte"},
    };
    for (const auto& c : cases) {
        try {
            parseHubFile("out/example.hub", span(c.bytes));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const InputError& error) {
            const std::string message = error.what();
            EXPECT_TRUE(message.starts_with("out/example.hub: ")) << c.what << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        }
    }
}

TEST(BinaryReaders, NameAFileThatCannotBeOpened) {
    EXPECT_THROW(readStarFile("/nonexistent/hsa.stf"), InputError);
    // The root folder exists but is no regular file, unlike the missing path above; both must end
    // in the same exception type.
    EXPECT_THROW(readHubFile("/"), InputError);
}

}  // namespace
}  // namespace trelvik
