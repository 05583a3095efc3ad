/*
 * Pins down how numbers, time spans and dates are turned into text, and how typed decimal and
 * hexadecimal text is turned into integers. Most tests run a table of inputs and expected results
 * through one function, with the rows placed at the edges of rounding, notation and integer range.
 * The two parsers report bad input differently: the hexadecimal one throws, while the decimal one
 * returns false.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "core/text/NumberFormat.h"
#include "platform/base/Exception.h"

TEST(NumberFormat, FixedPointTexts)
{
    // Large values leave fixed notation: 1e15f is still written out, as the nearest float
    // 999999986991104, while 1e20f gets 15 significant digits and an exponent, whatever number of
    // decimals is asked for. FLT_MAX gives an empty text although -3e38 is printed, so that one
    // value is singled out and not merely too large.
    struct Case {
        float v;
        int digits;
        const char* expected;
    } cases[] = {
        {36.6f, 2, "36.60"},
        {36.6f, 0, "37"},
        {0.125f, 2, "0.13"},  // exact binary tie: half away from zero
        {-0.125f, 2, "-0.13"},
        {2.5f, 0, "3"},
        {-2.5f, 0, "-3"},
        {0.4f, 0, "0"},
        {0.0f, 3, "0.000"},
        {-0.0f, 1, "0.0"},
        {-0.001f, 2, "0.00"},  // no minus on a value that shows as zero
        {0.006f, 2, "0.01"},
        {9.996f, 2, "10.00"},
        {-999.95f, 1, "-1000.0"},
        {1.5f, -3, "2"},                     // negative decimals count as 0
        {1.0f, 25, "1.000000000000000000"},  // at most 18 decimals
        {123456.789f, 3, "123456.789"},
        {16777216.0f, 1, "16777216.0"},
        {1e15f, 0, "999999986991104"},
        {1e20f, 2, "1.00000002004088E20"},
        {-3e38f, 0, "-3.00000000549776E38"},
        {FLT_MAX, 2, ""},
        {NAN, 2, "NAN"},
        {INFINITY, 2, "INF"},
        {-INFINITY, 2, "-INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " digits " << c.digits);
        EXPECT_EQ(FloatToText(c.v, c.digits), c.expected);
    }
}

TEST(NumberFormat, IntegerTexts)
{
    EXPECT_EQ(IntToZeroPaddedStr(7, 3), "007");
    // Digits that exceed the width are dropped from the left.
    EXPECT_EQ(IntToZeroPaddedStr(1234, 2), "34");
    EXPECT_EQ(IntToZeroPaddedStr(0, 1), "0");
    EXPECT_EQ(IntToZeroPaddedStr(5, 0), "");
    // This value gives an empty text and not its last four digits, 3647.
    EXPECT_EQ(IntToZeroPaddedStr(0x7FFFFFFF, 4), "");
    // The sign is dropped. The magnitude 2147483648 does not fit an int, so negating the argument
    // as an int would overflow.
    EXPECT_EQ(IntToZeroPaddedStr(INT_MIN, 12), "002147483648");

    struct Case {
        unsigned v;
        const char* expected;
    } grouped[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1 000"},
        {12345, "12 345"},
        {1000000, "1 000 000"},
        {4294967295u, "4 294 967 295"},
    };
    for (const Case& c : grouped) EXPECT_EQ(IntToGroupedStr(c.v), c.expected) << c.v;
}

TEST(NumberFormat, TimeTexts)
{
    EXPECT_EQ(SamplesToTimeText(75 * 25, 25), "1:15.0");
    EXPECT_EQ(SamplesToTimeText(605 * 50, 50), "0:05.0");  // the minutes digit wraps at 10
    EXPECT_EQ(SamplesToTimeText(0, 8000), "0:00.0");
    EXPECT_EQ(SamplesToTimeText(12345, 1000), "0:12.3");
    // INT_MAX / 8000 is 268435.4 seconds, or 4473 minutes and 55.4 seconds, and only the last
    // digit of the minutes is shown.
    EXPECT_EQ(SamplesToTimeText(INT_MAX, 8000), "3:55.4");  // no overflow in samples * 10
    EXPECT_EQ(SamplesToTimeText(100, 0), "");
    EXPECT_EQ(SamplesToTimeText(-100, 10), "0:00.0");

    // Spans are given in days. Surplus decimals are cut, not rounded: 59.96 seconds with one
    // decimal is 59.9 and never 60.0. Hours and minutes appear only when they are needed, and
    // hours run on past 24. The huge span is capped: 2777777777 hours, 46 minutes and 40 seconds
    // are exactly 10^13 seconds.
    struct Case {
        double days;
        int fraction;
        const char* expected;
    } spans[] = {
        {1.5 / 24, 0, "1:30:00"},
        {59.96 / 86400, 1, "59.9"},
        {59.96 / 86400, 2, "59.96"},
        {59.96 / 86400, 3, "59.960"},
        {61.005 / 86400, 3, "1:01.005"},
        {61.005 / 86400, -1, "1:01"},
        {0, 0, "0"},
        {0, 2, "0.00"},
        {2.0, 0, "48:00:00"},
        {(3600 + 5.25) / 86400, 2, "1:00:05.25"},
        {-90.0 / 86400, 0, "-1:30"},
        {1e300, 0, "2777777777:46:40"},
        {NAN, 1, "0.0"},
    };
    for (const Case& c : spans) EXPECT_EQ(TimeSpanToText(c.days, c.fraction), c.expected) << c.expected;
}

TEST(NumberFormat, DateTimeTexts)
{
    // The 126 milliseconds appear as .12 because the hundredths are cut, not rounded to .13.
    TDateTime t = EncodeDateTime(2024, 3, 5, 7, 8, 9, 126);  // a Tuesday
    EXPECT_EQ(DateTimeToText(t, 0), "2024-03-05, Tuesday, 07:08:09.12");
    EXPECT_EQ(DateTimeToText(t, 1), "2024-03-05, 07:08:09.12");
    EXPECT_EQ(DateTimeToText(t, 2), "2024-03-05");
    EXPECT_EQ(DateTimeToText(t, 3), "07:08:09.12");
    EXPECT_EQ(DateTimeToText(t, 4), "");
    for (byte mode = 0; mode < 5; ++mode) EXPECT_EQ(DateTimeToText(0, mode), "") << int(mode);
}

TEST(NumberFormat, HexTexts)
{
    // Blanks and tabs are skipped, even between digits. Eight digits fill the int, so FFFFFFFF is
    // -1; with nine the leading one is lost and 0x23456789 remains.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"1F", 31},
        {"1 f", 31},
        {"\t0a\t", 10},
        {"", 0},
        {"FFFFFFFF", -1},
        {"7fffffff", INT_MAX},
        {"123456789", 0x23456789},
    };
    for (const Case& c : cases) EXPECT_EQ(HexTextToInt(c.text), c.expected) << c.text;

    for (const char* bad : {"G", "1G", "0x1F", "-1", "1.0"}) {
        try {
            HexTextToInt(bad);
            ADD_FAILURE() << bad << " gave no exception";
        } catch (const Exception& e) {
            // Without a language loaded the message is the quoted text alone.
            EXPECT_EQ(e.Message, "'" + std::string(bad) + "'");
        }
    }
}

TEST(NumberFormat, GeneralAndExponentTexts)
{
    // The notation is chosen after rounding to 15 significant digits: 999999999999999.9 rounds up
    // to a 16-digit number and becomes 1E15, while 123456789012345 stays plain.
    struct General {
        double v;
        const char* expected;
    } general[] = {
        {0.0, "0"},
        {1.5, "1.5"},
        {-2.0, "-2"},
        {0.1265625, "0.1265625"},
        {0.1 + 0.2, "0.3"},  // 15 significant digits hide the binary tail
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {0.00001, "0.00001"},
        {0.0000015, "1.5E-6"},
        {999999999999999.9, "1E15"},  // rounding carries into a new digit
        {double(FLT_MAX), ""},
    };
    for (const auto& c : general) EXPECT_EQ(FloatToGeneralText(c.v), c.expected) << c.v;

    struct Exponent {
        double v;
        const char* expected;
    } exponent[] = {
        {679.5, "6.795E+02"},
        {0.002, "2.000E-03"},
        {48100000.0, "4.810E+07"},
        {0.735835, "7.358E-01"},
        {-1e-12, "-1.000E-12"},
        {3e38, "3.000E+38"},
        {0.0, "0.000E+00"},
        {double(FLT_MAX), ""},
    };
    for (const auto& c : exponent) EXPECT_EQ(FloatToExponentText(c.v, 4, 2), c.expected) << c.v;
    // The 4 sets the significant digits and the 2 is only a minimum for the exponent, which takes
    // three digits here.
    EXPECT_EQ(FloatToExponentText(1e-300, 4, 2), "1.000E-300");
}

TEST(NumberFormat, TypedWholeNumbers)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"3000", true, 3000},     {" -5 ", true, -5}, {"+7", true, 7},     {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0}, {"1.5", false, 0},  {"1e3", false, 0},   {"", false, 0},
        {"+", false, 0},          {"+-3", false, 0},  {"12abc", false, 0}, {"- 4", false, 0},
    };
    for (const Case& c : cases) {
        // The 42 must survive a refused text, so the output may be written only on success. Blanks
        // around a number are accepted, but not between its sign and its digits.
        int value = 42;
        EXPECT_EQ(TryTextToInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 42) << c.text;
    }
}
