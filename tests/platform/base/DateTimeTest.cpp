/*
 * Checks conversion between calendar fields and day numbers, then the weekday, formatting and
 * millisecond functions built on such values. Encoding and decoding are tested as a pair, and the
 * refusal of bad fields in both its forms, a false result and an exception.
 */
#include <gtest/gtest.h>

#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"

TEST(DateTime, KnownDaysAndRoundTrip)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
    // Day 0 is 30 December 1899, so earlier dates are negative; year 1 in the cases below lies far
    // on that side.
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);

    struct Case {
        int y, mo, d, h, mi, s, ms;
    } cases[] = {
        {2016, 2, 16, 10, 20, 30, 456},  {2030, 12, 31, 23, 59, 59, 999}, {1900, 2, 28, 0, 0, 0, 1},
        {2024, 2, 29, 12, 0, 0, 0},      {2155, 6, 1, 6, 30, 15, 500},    {1, 1, 1, 0, 0, 0, 0},
        {9999, 12, 31, 23, 59, 59, 999},
    };
    for (const auto& c : cases) {
        TDateTime t = EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        DateTimeFields f = DecodeDateTime(t);
        EXPECT_EQ(f.year, c.y);
        EXPECT_EQ(f.month, c.mo);
        EXPECT_EQ(f.day, c.d);
        EXPECT_EQ(f.hour, c.h);
        EXPECT_EQ(f.min, c.mi);
        EXPECT_EQ(f.sec, c.s);
        EXPECT_EQ(f.msec, c.ms) << c.y;
    }
}

TEST(DateTime, InvalidFieldsAreRejected)
{
    struct Case {
        int y, mo, d, h, mi, s, ms;
    } bad[] = {
        {2023, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0}, {2020, 13, 1, 0, 0, 0, 0},   {2020, 0, 1, 0, 0, 0, 0},
        {2020, 4, 31, 0, 0, 0, 0}, {2020, 1, 0, 0, 0, 0, 0},  {0, 1, 1, 0, 0, 0, 0},       {2020, 1, 1, 24, 0, 0, 0},
        {2020, 1, 1, 0, 60, 0, 0}, {2020, 1, 1, 0, 0, 60, 0}, {2020, 1, 1, 0, 0, 0, 1000}, {2020, 1, 1, -1, 0, 0, 0},
    };
    for (const auto& c : bad) {
        // The odd starting value shows that a refused encode leaves its output untouched. Each
        // case has one field out of range; 1900 has no 29 February because it divides by 100 but
        // not by 400.
        TDateTime t = 123;
        EXPECT_FALSE(TryEncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, t));
        EXPECT_EQ(t, 123);
        EXPECT_THROW(EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), EConvertError);
    }
}

TEST(DateTime, WeekdaysAndFormat)
{
    // Days count from Sunday as 1, so Saturday is 7.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2016, 2, 16)), 3);   // Tuesday
    TDateTime t = EncodeDateTime(2016, 2, 16, 9, 5, 7, 45);
    // Minutes are nn, since mm is the month. Doubled letters pad to two digits, single ones do
    // not, and zzz turns 45 into 045.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd, dddd, hh:nn:ss", t), "2016-02-16, Tuesday, 09:05:07");
    EXPECT_EQ(FormatDateTime("d mmm yy h:n:s.zzz", t), "16 Feb 16 9:5:7.045");
    // Text in either kind of quote is copied as it stands.
    EXPECT_EQ(FormatDateTime("'mm'\"dd\" mmmm", t), "mmdd February");
}

TEST(DateTime, MillisecondArithmetic)
{
    // 900 + 150 ms passes the second by 50, and the carry runs through to the year.
    TDateTime t = EncodeDateTime(2020, 12, 31, 23, 59, 59, 900);
    DateTimeFields f = DecodeDateTime(IncMilliSecond(t, 150));
    EXPECT_EQ(f.year, 2021);
    EXPECT_EQ(f.month, 1);
    EXPECT_EQ(f.day, 1);
    EXPECT_EQ(f.msec, 50);
    EXPECT_EQ(DateOf(t), EncodeDate(2020, 12, 31));
}
