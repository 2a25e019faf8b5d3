/*
 * Pins down which texts the stream number readers accept, what value they give and, for
 * readStreamInteger, how far the pointer moves. Tables of cases drive both tests, and values are
 * compared only where reading should succeed.
 */
#include <gtest/gtest.h>

#include <string>

#include "io/stream_numbers.h"

namespace trelvik {
namespace {

TEST(StreamNumbers, IntegersReadLikeStreamExtraction) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
        // Counted from the start of the text, skipped blanks included: "  -17 9" gives 2 + 3 = 5.
        // It is not checked for refused texts.
        size_t consumed;
    } cases[] = {
        {"40x", true, 40, 2},       {"  -17 9", true, -17, 5},   {"+8", true, 8, 2},
        {"x1", false, 0, 0},        {"-", false, 0, 0},         {"+-5", false, 0, 0},
        {"2147483647", true, 2147483647, 10},                    {"2147483648", false, 0, 10},
        {"-2147483648", true, INT32_MIN, 11},                    {"", false, 0, 0},
        {"\t\r\n 5", true, 5, 5},   {"99999999999999999999999", false, 0, 0},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        const char* p = text.data();
        int32_t value = 0;
        EXPECT_EQ(readStreamInteger(p, text.data() + text.size(), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(static_cast<size_t>(p - text.data()), c.consumed) << c.text;
        }
    }
}

TEST(StreamNumbers, SixteenBitRangeAndFloats) {
    int16_t small = 0;
    EXPECT_TRUE(parseStreamInteger("32767", small));
    // One past the 16-bit maximum must be refused, not wrapped to -32768.
    EXPECT_FALSE(parseStreamInteger("32768", small));
    EXPECT_TRUE(parseStreamInteger("-32768", small));
    EXPECT_EQ(small, -32768);

    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"2.2", true, 2.2}, {"-0.5e1x", true, -5.0}, {".5", true, 0.5}, {"3.", true, 3.0},
        {"1e", false, 0},   {"inf", false, 0},       {"nan", false, 0}, {"+7", true, 7.0},
        {"1e999", false, 0}, {"abc", false, 0},
    };
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(parseStreamFloat(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
}  // namespace trelvik
