/*
 * Checks small helpers for rounding, clamping, medians and extremes, bounded string copying and
 * the exchange of red and blue in colours. The cases concentrate on input that plain arithmetic or
 * copying would get wrong: NaN, values beyond the int range, empty arrays, null pointers and text
 * cut inside a character.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/text/NumericHelpers.h"

TEST(NumericHelpers, RoundingHalfAwayFromZero)
{
    // Values beyond the int range stop at its ends and NaN gives 0; a bare cast of either to int
    // would be undefined.
    struct Case {
        float v;
        int round, floor, ceil;
    } cases[] = {
        {2.5f, 3, 2, 3},
        {-2.5f, -3, -3, -2},
        {2.0f, 2, 2, 2},
        {-2.0f, -2, -2, -2},
        {0.49f, 0, 0, 1},
        {-0.49f, 0, -1, 0},
        {0.0f, 0, 0, 0},
        {3e9f, INT_MAX, INT_MAX, INT_MAX},
        {-3e9f, INT_MIN, INT_MIN, INT_MIN},
        {NAN, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(RoundToInt(c.v), c.round);
        EXPECT_EQ(FloorToInt(c.v), c.floor);
        EXPECT_EQ(CeilToInt(c.v), c.ceil);
    }
}

TEST(NumericHelpers, Clamps)
{
    EXPECT_EQ(ClampInt(-5, 0, 10), 0);
    EXPECT_EQ(ClampInt(5, 0, 10), 5);
    EXPECT_EQ(ClampInt(15, 0, 10), 10);
    EXPECT_EQ(ClampInt(5, 10, 0), 10);  // crossed limits: low wins
    // NaN compares false with both limits, so it has to be sent to the low one deliberately.
    EXPECT_EQ(ClampFloat(NAN, -1.0f, 1.0f), -1.0f);
    EXPECT_EQ(ClampFloat(2.0f, -1.0f, 1.0f), 1.0f);
    EXPECT_EQ(ClampFloat(-2.0f, -1.0f, 1.0f), -1.0f);
    EXPECT_EQ(ClampFloat(0.5f, -1.0f, 1.0f), 0.5f);
    EXPECT_EQ(IntAbs(-7), 7);
    // The magnitude of INT_MIN is one more than an int can hold, so the result stops at INT_MAX.
    EXPECT_EQ(IntAbs(INT_MIN), INT_MAX);
}

TEST(NumericHelpers, MediansMinimaMaxima)
{
    int ints[] = {9, 1, 8, 2, 7};
    EXPECT_EQ(MedianOfInts(ints, 5), 7.0);  // sorted 1 2 7 8 9
    // The caller's own array is reordered by the call.
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[4], 9);
    int four[] = {4, 3, 2, 1};
    EXPECT_EQ(MedianOfInts(four, 4), 3.0);  // element count / 2 of 1 2 3 4
    EXPECT_EQ(MedianOfInts(four, 0), 2147483647.0);

    float floats[] = {0.5f, -1.0f, 3.0f};
    EXPECT_EQ(MedianOfFloats(floats, 3), 0.5f);
    EXPECT_EQ(MedianOfFloats(nullptr, 3), FLT_MAX);

    const float v[] = {2.0f, -1.0f, 5.0f, -1.0f, 5.0f};
    EXPECT_EQ(MinOfFloats(v, 5), -1.0f);
    EXPECT_EQ(MaxOfFloats(v, 5), 5.0f);
    EXPECT_EQ(MinOfFloats(v, 1), 2.0f);
    // FLT_MAX marks an empty input even for a maximum, so callers must test for it before using
    // the result.
    EXPECT_EQ(MaxOfFloats(v, 0), FLT_MAX);
}

TEST(NumericHelpers, CopyStringPadded)
{
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(CopyStringPadded(buf, "ab", 8), buf);
    // The rest of the buffer is filled with zeros, not just terminated.
    EXPECT_EQ(std::memcmp(buf, "ab\0\0\0\0\0\0", 8), 0);
    EXPECT_EQ(CopyStringPadded(buf, "abcdefghij", 8), buf);
    EXPECT_STREQ(buf, "abcdefg");
    // "°C" twice: the cut never leaves half of the degree sign.
    CopyStringPadded(buf,
                     "\xC2\xB0"
                     "C\xC2\xB0"
                     "C",
                     5);
    // A size of 5 leaves 4 bytes for text, and the fourth would be half of the second degree sign,
    // so only 3 are copied. The literals are split because a C directly after the hex escape would
    // be read as another of its digits.
    EXPECT_STREQ(buf,
                 "\xC2\xB0"
                 "C");
    EXPECT_EQ(CopyStringPadded(nullptr, "a", 4), nullptr);
    EXPECT_EQ(CopyStringPadded(buf, nullptr, 4), nullptr);
    EXPECT_EQ(CopyStringPadded(buf, "a", 0), nullptr);
}

TEST(NumericHelpers, RedBlueExchange)
{
    EXPECT_EQ(SwapRedBlue(0x00112233), 0x00332211);
    // The top byte is cleared, not carried over.
    EXPECT_EQ(SwapRedBlue(int(0xFF112233u)), 0x00332211);
    std::uint32_t src[256], dst[256];
    for (int i = 0; i < 256; ++i) src[i] = std::uint32_t(i) | 0x00ABCD00u;
    SwapRedBluePalette(dst, src);
    // The index moves from the lowest byte to the third: 0x00ABCDFF becomes 0x00FFCDAB.
    EXPECT_EQ(dst[0], 0x0000CDABu);
    EXPECT_EQ(dst[255], 0x00FFCDABu);
    SwapRedBluePalette(nullptr, src);
    SwapRedBluePalette(dst, nullptr);
}
