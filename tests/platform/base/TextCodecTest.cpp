/*
 * Checks text and number conversions at their limits: bytes that are not valid UTF-8 are read as
 * Windows-1250, fields are cut between characters, and numbers out of range clamp.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/Numeric.h"
#include "platform/base/TextCodec.h"

TEST(TextCodec, Utf8KeptElseWindows1250)
{
    EXPECT_EQ(DecodeText("Teplota \xC2\xB0"
                         "C"),
              "Teplota \xC2\xB0"
              "C");
    // "Žluť" in Windows-1250.
    EXPECT_EQ(DecodeText(std::string("\x8Elu\x9D")), "\xC5\xBDlu\xC5\xA5");
    EXPECT_EQ(DecodeText(std::string("\xB0")), "\xC2\xB0");
    EXPECT_FALSE(IsValidUtf8("\xC0\x80", 2));  // overlong
    EXPECT_FALSE(IsValidUtf8("\xE2\x82", 2));  // cut short
}

TEST(TextCodec, FieldsNeverSplitACharacterOrReadPastCapacity)
{
    char field[6];
    std::memset(field, 'x', sizeof field);
    // Beside the terminator there is room for 5 bytes: a, b and one Ž take 4, and the second Ž
    // would need 6, so it is dropped whole.
    WriteTextField(field, sizeof field, "ab\xC5\xBD\xC5\xBD");  // a b Ž Ž = 6 bytes
    EXPECT_STREQ(field, "ab\xC5\xBD");
    EXPECT_EQ(field[5], 0);
    char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(ReadTextField(full, sizeof full), "abcd");
    EXPECT_EQ(CutUtf8("\xE2\x82\xAC", 2), "");
}

TEST(Numeric, SaturatingConversions)
{
    EXPECT_EQ(TruncToInt(1e20), 2147483647);
    EXPECT_EQ(TruncToInt(-1e20), -2147483647 - 1);
    EXPECT_EQ(TruncToInt(std::nan("")), 0);
    EXPECT_EQ(RoundToInt(1e30f), 2147483647);
}
