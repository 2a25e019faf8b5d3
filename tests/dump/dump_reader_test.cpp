#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dump/dump_fixture.h"
#include "dump/dump_lines.h"
#include "dump/dump_reader.h"

namespace trelvik {
namespace {

using namespace trelvik::testing;

// What the general line reader says of the same file: one entry per call of
// next, and the skip of n lines as n such calls.
class Reference {
public:
    explicit Reference(const std::string& path) { in_.open(path); }
    LineRead next(std::string_view& line) { return readDumpLine(in_, line); }
    LineRead skip(int64_t count, int64_t& skipped) {
        std::string_view line;
        for (skipped = 0; skipped < count; ++skipped) {
            LineRead got = next(line);
            if (got != LineRead::ok) return got;
        }
        return LineRead::ok;
    }

private:
    LineReader in_;
};

// Lines of every length that matters around the block size and the line
// limit, over many buffer refills (small buffers of odd sizes put every kind
// of line across the end of the buffer), read by a random mix of next and
// skip until the first failure.
TEST(DumpReader, ReadsAndSkipsLinesAsTheGeneralReaderDoes) {
    std::mt19937 random(5);
    const size_t lengths[] = {0, 1, 39, 62, 63, 64, 65, 127, 128, 4094, 4095, 4096, 5000};
    for (int round = 0; round < 48; ++round) {
        SCOPED_TRACE(round);
        std::string text;
        const size_t target = round < 24 ? 3000 : 400000;
        // Most files hold no line over the limit, so that they are read to their end.
        const bool tooLong = round % 4 == 0;
        while (text.size() < target) {
            size_t length = random() % 8 == 0 ? lengths[random() % std::size(lengths)] : random() % 80;
            if (length > kMaxLineLength && !tooLong) length = kMaxLineLength;
            for (size_t i = 0; i < length; ++i) text += static_cast<char>('!' + random() % 90);
            text += '\n';
        }
        if (round % 3 == 1) text.pop_back();                  // last line without a newline
        if (round % 5 == 2) text.resize(random() % 200);      // small or empty file
        if (round % 7 == 3) text += std::string(5000, 'x');  // a cut last line longer than the limit
        ScratchDir dir;
        const std::string path = dir / "lines.txt";
        writeFile(path, text);

        Reference expected(path);
        DumpReader reader(round % 2 == 0 ? size_t{1} << 20 : DumpReader::kMinBufferSize + random() % 5000);
        ASSERT_TRUE(reader.open(path));
        for (;;) {
            std::string_view want;
            std::string_view got;
            LineRead wanted;
            LineRead result;
            if (random() % 2 == 0) {
                wanted = expected.next(want);
                result = reader.next(got);
                if (wanted == LineRead::ok && result == LineRead::ok) {
                    ASSERT_EQ(got, want);
                }
            } else {
                const int64_t count = random() % 3 == 0 ? random() % 300 : random() % 20;
                int64_t wantSkipped = -1;
                int64_t gotSkipped = -2;
                wanted = expected.skip(count, wantSkipped);
                result = reader.skip(count, gotSkipped);
                ASSERT_EQ(gotSkipped, wantSkipped);
            }
            ASSERT_EQ(result, wanted);
            if (wanted != LineRead::ok) break;
        }
    }
}

TEST(DumpReader, MissingFileDoesNotOpen) {
    ScratchDir dir;
    DumpReader reader;
    EXPECT_FALSE(reader.open(dir / "none.txt"));
    std::string_view line;
    EXPECT_EQ(reader.next(line), LineRead::end);
}

}  // namespace
}  // namespace trelvik
