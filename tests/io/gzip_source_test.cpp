#include "io/gzip_source.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "align/align_test_support.h"
#include "input/input_test_support.h"
#include "io/line_blocks.h"
#include "io/line_reader.h"

namespace trelvik {
namespace {

using align::testing::gzipBytes;
using trelvik::testing::TempDir;

// Everything a source hands out, read `chunk` bytes at a time; false on an error.
bool readAll(GzipSource& source, std::string& text, size_t chunk = 7001) {
    std::vector<char> buffer(chunk);
    for (;;) {
        std::ptrdiff_t got = source.read(buffer.data(), buffer.size());
        if (got < 0) return false;
        if (got == 0) return true;
        text.append(buffer.data(), static_cast<size_t>(got));
    }
}

std::string manyLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += std::to_string(i) + "\t1\t" + std::to_string(i * 37) + "\t100\t2\t1\t" + std::to_string(i * 41) +
                "\t100\t1\t0\t1.000\n";
    }
    return text;
}

TEST(GzipSource, PlainFilesPassThroughUnchanged) {
    TempDir dir;
    const std::string text = manyLines(2000);
    GzipSource source;
    ASSERT_TRUE(source.open(dir.write("plain.txt", text)));
    EXPECT_FALSE(source.compressed());
    std::string got;
    ASSERT_TRUE(readAll(source, got, 1));  // one byte at a time through the first bytes
    EXPECT_EQ(got, text.substr(0, got.size()));
    got.clear();
    ASSERT_TRUE(source.open(dir.write("plain2.txt", text)));
    ASSERT_TRUE(readAll(source, got));
    EXPECT_EQ(got, text);
}

TEST(GzipSource, ShortAndEmptyFilesArePlain) {
    TempDir dir;
    GzipSource source;
    std::string got;
    ASSERT_TRUE(source.open(dir.write("empty", "")));
    ASSERT_TRUE(readAll(source, got));
    EXPECT_EQ(got, "");
    ASSERT_TRUE(source.open(dir.write("one", "\x1f")));
    EXPECT_FALSE(source.compressed());
    ASSERT_TRUE(readAll(source, got));
    EXPECT_EQ(got, "\x1f");
}

TEST(GzipSource, CompressedFilesAreFoundByTheirFirstBytesNotTheirName) {
    TempDir dir;
    const std::string text = manyLines(50000);  // several MB: many input and output rounds
    GzipSource source;
    ASSERT_TRUE(source.open(dir.write("hits.txt", gzipBytes(text))));
    EXPECT_TRUE(source.compressed());
    std::string got;
    ASSERT_TRUE(readAll(source, got)) << source.error();
    EXPECT_EQ(got, text);
    // A plain file named .gz stays plain.
    ASSERT_TRUE(source.open(dir.write("plain.gz", "ACGT\n")));
    EXPECT_FALSE(source.compressed());
}

TEST(GzipSource, ConcatenatedMembersReadAsOneStream) {
    TempDir dir;
    GzipSource source;
    ASSERT_TRUE(source.open(dir.write("two.gz", gzipBytes("first\nline") + gzipBytes(" two\nthird\n"))));
    std::string got;
    ASSERT_TRUE(readAll(source, got)) << source.error();
    EXPECT_EQ(got, "first\nline two\nthird\n");
}

TEST(GzipSource, TruncatedDataIsAnErrorNamingTheFile) {
    TempDir dir;
    std::string packed = gzipBytes(manyLines(3000));
    std::string path = dir.write("cut.gz", packed.substr(0, packed.size() - 100));
    GzipSource source;
    ASSERT_TRUE(source.open(path));
    std::string got;
    EXPECT_FALSE(readAll(source, got));
    EXPECT_NE(source.error().find(path), std::string::npos);
    EXPECT_NE(source.error().find("truncated"), std::string::npos) << source.error();
    // Only the trailer missing: every byte of text came, but the end is still an error.
    path = dir.write("no-trailer.gz", packed.substr(0, packed.size() - 4));
    ASSERT_TRUE(source.open(path));
    got.clear();
    EXPECT_FALSE(readAll(source, got));
}

TEST(GzipSource, DamagedDataIsAnError) {
    TempDir dir;
    std::string packed = gzipBytes(manyLines(3000));
    packed[packed.size() / 2] = static_cast<char>(packed[packed.size() / 2] ^ 0x55);
    GzipSource source;
    ASSERT_TRUE(source.open(dir.write("bad.gz", packed)));
    std::string got;
    EXPECT_FALSE(readAll(source, got));
    EXPECT_NE(source.error().find("damaged compressed data"), std::string::npos) << source.error();
    // After the error every read fails.
    char byte;
    EXPECT_EQ(source.read(&byte, 1), -1);
    // Bytes after the last member that are no gzip member.
    ASSERT_TRUE(source.open(dir.write("tail.gz", gzipBytes("text\n") + "garbage")));
    got.clear();
    EXPECT_FALSE(readAll(source, got));
}

TEST(GzipSource, MissingFileCannotBeOpened) {
    TempDir dir;
    GzipSource source;
    EXPECT_FALSE(source.open(dir.file("none")));
    EXPECT_NE(source.error().find(dir.file("none")), std::string::npos);
}

TEST(LineReaderGzip, SameLinesAndNumbersFromPlainAndCompressedFiles) {
    TempDir dir;
    std::string text = manyLines(60000) + "\r\nlast line without end";
    LineReader plain;
    LineReader packed;
    ASSERT_TRUE(plain.open(dir.write("a.txt", text)));
    ASSERT_TRUE(packed.open(dir.write("a.txt.gz", gzipBytes(text))));
    std::string_view one;
    std::string_view two;
    long lines = 0;
    for (;;) {
        bool gotOne = plain.next(one);
        std::string first(one);
        bool gotTwo = packed.next(two);
        ASSERT_EQ(gotOne, gotTwo);
        if (!gotOne) break;
        ASSERT_EQ(first, std::string(two));
        ASSERT_EQ(plain.lineNumber(), packed.lineNumber());
        ++lines;
    }
    EXPECT_EQ(lines, 60002);
    EXPECT_FALSE(packed.lastLineHadEnd());
    EXPECT_FALSE(packed.failed());
}

TEST(LineReaderGzip, DamagedCompressedFileFailsInsteadOfEndingEarly) {
    TempDir dir;
    std::string packed = gzipBytes(manyLines(60000));
    LineReader reader;
    ASSERT_TRUE(reader.open(dir.write("cut.gz", packed.substr(0, packed.size() / 2))));
    std::string_view line;
    long lines = 0;
    while (reader.next(line)) ++lines;
    EXPECT_GT(lines, 0);
    EXPECT_LT(lines, 60000);
    EXPECT_TRUE(reader.failed());
    EXPECT_NE(reader.errorText().find("cut.gz"), std::string::npos);
}

// Blocks hold whole lines, cut at the first line end at or past the size
// asked for, and hand out the same lines as the line reader, plain or
// compressed; after a read error only the whole lines before it.
TEST(LineBlocks, WholeLinesCutWhereTheSizeSaysWhateverTheSource) {
    TempDir dir;
    const std::string text = manyLines(60000) + "long " + std::string(3000000, 'x') + "\nlast line without end";
    const std::string plainPath = dir.write("a.txt", text);
    const std::string packedPath = dir.write("a.txt.gz", gzipBytes(text));
    std::vector<std::string> lines;
    LineReader reader;
    ASSERT_TRUE(reader.open(plainPath));
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    for (size_t size : {size_t{1}, size_t{4096}, size_t{1} << 20}) {
        for (const std::string& path : {plainPath, packedPath}) {
            SCOPED_TRACE(path + " in blocks of " + std::to_string(size));
            LineBlocks blocks;
            ASSERT_TRUE(blocks.open(path));
            std::vector<char> block;
            std::vector<std::string> got;
            size_t offset = 0;
            while (blocks.next(block, size)) {
                std::string_view whole(block.data(), block.size());
                // The cut: the first line end at or past `size`, or the file's end.
                size_t cut = text.find('\n', offset + size - 1);
                EXPECT_EQ(offset + whole.size(), cut == std::string::npos ? text.size() : cut + 1);
                offset += whole.size();
                forEachLine(block, [&](std::string_view l) {
                    got.emplace_back(l);
                    return true;
                });
            }
            EXPECT_FALSE(blocks.failed());
            EXPECT_EQ(got, lines);
        }
    }
    std::string packed = gzipBytes(manyLines(60000));
    LineBlocks cut;
    ASSERT_TRUE(cut.open(dir.write("cut.gz", packed.substr(0, packed.size() / 2))));
    std::vector<char> block;
    std::string seen;
    while (cut.next(block, 1000)) seen.append(block.data(), block.size());
    EXPECT_TRUE(cut.failed());
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), '\n');
    EXPECT_EQ(manyLines(60000).compare(0, seen.size(), seen), 0);
}

// Passing over blocks (as a process does with the blocks others parse) cuts
// the file where reading them would, so the blocks read in between are the
// same, plain or compressed, whatever the mix; a line longer than one read
// of the source included.
TEST(LineBlocks, PassingOverBlocksCutsWhereReadingThemWould) {
    TempDir dir;
    // Runs of lines that end exactly at a block size tested, so that each
    // block ends at its first line.
    std::string exact;
    for (size_t length : {size_t{1}, size_t{70}, size_t{4096}})
        for (int i = 0; i < 5; ++i) exact += std::string(length, 'e') + "\n";
    const std::string text =
        manyLines(3000) + exact + "long " + std::string(1500000, 'x') + "\n" + exact + "last line without end";
    const std::string plainPath = dir.write("a.txt", text);
    const std::string packedPath = dir.write("a.txt.gz", gzipBytes(text));
    for (size_t size : {size_t{1}, size_t{70}, size_t{4096}, size_t{1} << 20}) {
        for (const std::string& path : {plainPath, packedPath}) {
            LineBlocks reading;
            ASSERT_TRUE(reading.open(path));
            std::vector<std::string> all;
            std::vector<char> block;
            while (reading.next(block, size)) all.emplace_back(block.data(), block.size());
            for (size_t every : {size_t{2}, size_t{3}}) {
                SCOPED_TRACE(path + " in blocks of " + std::to_string(size) + ", one in " + std::to_string(every) +
                             " read");
                LineBlocks mixed;
                ASSERT_TRUE(mixed.open(path));
                size_t count = 0;
                size_t wrong = 0;
                for (;; ++count) {
                    if (count % every != 0) {
                        if (!mixed.skip(size)) break;
                        continue;
                    }
                    if (!mixed.next(block, size)) break;
                    if (count >= all.size() || std::string(block.data(), block.size()) != all[count]) ++wrong;
                }
                EXPECT_EQ(count, all.size());
                EXPECT_EQ(wrong, 0u);
                EXPECT_FALSE(mixed.failed());
            }
        }
    }
    // Compressed data cut short fails when passed over, as when read.
    const std::string packed = gzipBytes(manyLines(3000));
    LineBlocks cut;
    ASSERT_TRUE(cut.open(dir.write("cut.gz", packed.substr(0, packed.size() / 2))));
    while (cut.skip(1000)) {
    }
    EXPECT_TRUE(cut.failed());
}

}  // namespace
}  // namespace trelvik
