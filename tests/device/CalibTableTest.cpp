// The table made from calibration points, the table file and the points and
// table texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "device/CalibTable.h"
#include "platform/base/Locale.h"
#include "tests/device/CommaLocale.h"

namespace {

using Entries = float[VCalib::TableSize];

// Entry i of the table stands for signal 256 * i. With 0.01 degrees per count here, entry 4 is
// signal 1024, so 20 + 24 * 0.01 = 20.24. Entry 0 and entry 255 (signal 65280) lie outside the
// points and continue the same line.
TEST(CalibTable, TwoPointsMakeOneLineExtendedToBothEnds)
{
    const CalibPoint points[] = {{20.0f, 1000}, {40.0f, 3000}};
    Entries table{};
    ASSERT_TRUE(MakeCalibTable(points, 2, table));
    EXPECT_FLOAT_EQ(table[0], 10.0f);
    EXPECT_FLOAT_EQ(table[4], 20.24f);
    EXPECT_FLOAT_EQ(table[255], 662.8f);

    // Three points: each code on the segment of its neighbours.
    const CalibPoint three[] = {{0.0f, 1024}, {10.0f, 2048}, {30.0f, 3072}};
    // Entries 0 and 16 lie beyond the outer points and follow the nearest segment, each with its
    // own slope: entry 16 is signal 4096, one more step of 1024 past the last point, so 30 + 20 =
    // 50.
    ASSERT_TRUE(MakeCalibTable(three, 3, table));
    EXPECT_FLOAT_EQ(table[0], -10.0f);
    EXPECT_FLOAT_EQ(table[4], 0.0f);
    EXPECT_FLOAT_EQ(table[6], 5.0f);
    EXPECT_FLOAT_EQ(table[8], 10.0f);
    EXPECT_FLOAT_EQ(table[12], 30.0f);
    EXPECT_FLOAT_EQ(table[16], 50.0f);
}

TEST(CalibTable, SignalsThatDoNotRiseAreRefusedAndLeaveTheTable)
{
    // The last list falls only at its final pair, so the signals have to be checked as a whole
    // before an entry is written. A conversion that filled the table as it went would already have
    // replaced some of the 7.5 marks.
    const std::vector<std::vector<CalibPoint>> cases = {
        {{20.0f, 1000}},                                  // one point
        {{20.0f, 1000}, {40.0f, 1000}},                   // equal signals
        {{20.0f, 3000}, {40.0f, 1000}},                   // falling
        {{20.0f, 1000}, {30.0f, 2000}, {40.0f, 1500}},    // falling at the end
    };
    for (const auto& points : cases) {
        Entries table;
        for (float& e : table) e = 7.5f;
        EXPECT_FALSE(MakeCalibTable(points.data(), int(points.size()), table)) << points.size();
        for (float e : table) ASSERT_EQ(e, 7.5f);
    }
}

// An entry becomes a 16-bit count of tenths. Half is added and the fraction is cut toward zero,
// which is uneven for negatives: 21.26 gives 213.1 and so 213, while -1.26 gives -12.1 and so -12.
// Values outside the 16-bit range stop at its ends.
TEST(CalibTable, TableFileHoldsTenthsHeldToSixteenBits)
{
    Entries table{};
    table[0] = 21.26f;
    table[1] = -1.26f;
    table[2] = 3276.8f;
    table[3] = -4000.0f;
    table[4] = FLT_MAX;
    table[255] = 0.04f;
    const std::string bytes = CalibTableFileBytes(table);
    ASSERT_EQ(bytes.size(), 512u);
    // Gives the two bytes of entry i in file order, low byte first. The cast keeps bytes above 127
    // from printing as negative numbers where char is signed.
    const auto word = [&](int i) {
        return std::to_string(std::uint8_t(bytes[std::size_t(2 * i)])) + " " +
               std::to_string(std::uint8_t(bytes[std::size_t(2 * i + 1)]));
    };
    EXPECT_EQ(word(0), "213 0");      // D5 00
    EXPECT_EQ(word(1), "244 255");    // F4 FF
    EXPECT_EQ(word(2), "255 127");    // FF 7F, not wrapped to -32768
    EXPECT_EQ(word(3), "0 128");      // 80 00 little-endian: -32768
    EXPECT_EQ(word(4), "255 127");
    EXPECT_EQ(word(5), "0 0");
    EXPECT_EQ(word(255), "0 0");
}

// A tab closes the field before it, and the end of the line adds a field only if text follows the
// last tab. So a trailing tab adds nothing, while two tabs in a row enclose an empty field.
TEST(CalibTable, SplitTabFields)
{
    const struct {
        const char* line;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\tb", {"a", "b"}},
        {"a\t\tb", {"a", "", "b"}},
        {"a\tb\t", {"a", "b"}},
        {"a\t\t", {"a", ""}},
        {"\t", {""}},
        {"\ta", {"", "a"}},
    };
    TStringList list;
    // The split must replace what the list holds; if it appended, this entry would shift every
    // piece.
    list.Add("left over");
    for (const auto& c : cases) {
        ASSERT_EQ(SplitTabFields(list, c.line), int(c.pieces.size())) << c.line;
        for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i], c.pieces[std::size_t(i)]) << c.line;
    }
}

TEST(CalibTable, PointsTextRoundTripsInACommaLocale)
{
    CommaLocale locale;
    // The locale depends on the localedef tool and its sources being installed, so a machine
    // without them skips the test.
    if (!locale.Active()) GTEST_SKIP() << "no comma locale could be made";
    ASSERT_EQ(LocaleDecimalPoint(), ',');
    const CalibPoint points[] = {{20.04f, 1000, 25.5f, 26.25f, 27.0f}, {-5.5f, 65535}};
    const std::string text = CalibPointsText(points, 2);
    // Temp is written with one decimal and the camera temperatures with two, so 20.04 comes back
    // as 20.0. A temperature that was not given is an empty field and reads back as FLT_MAX.
    EXPECT_EQ(text,
              "Index\tTemp\tADC\tTSht\tTOpt\tTCas\r\n"
              "0\t20,0\t1000\t25,50\t26,25\t27,00\r\n"
              "1\t-5,5\t65535\t\t\t\r\n");
    CalibPoint read[MaxCalibPoints];
    ASSERT_EQ(ReadCalibPointsText(text, read), 2);
    EXPECT_FLOAT_EQ(read[0].Temp, 20.0f);
    EXPECT_EQ(read[0].ADC, 1000);
    EXPECT_FLOAT_EQ(read[0].TOpt, 26.25f);
    EXPECT_FLOAT_EQ(read[1].Temp, -5.5f);
    EXPECT_EQ(read[1].TSht, FLT_MAX);
    EXPECT_EQ(read[1].TCas, FLT_MAX);

    // The table text too.
    Entries table{};
    table[3] = 12.25f;
    const std::string tableText = CalibTableText(table);
    EXPECT_EQ(tableText.substr(0, 19), "Index\tTemp\r\n0\t0,0\r\n");
    // 12.25 is exact in binary and still expected as 12,3: a half is rounded away from zero, not
    // to the even digit.
    EXPECT_NE(tableText.find("\r\n3\t12,3\r\n"), std::string::npos);
    EXPECT_EQ(tableText.substr(tableText.size() - 9), "255\t0,0\r\n");
    Entries back;
    // Filled with a value the text does not hold, so the zero expected in entry 255 must have come
    // from the text.
    for (float& e : back) e = 99;
    ASSERT_TRUE(ReadCalibTableText(tableText, back));
    EXPECT_FLOAT_EQ(back[3], 12.3f);
    EXPECT_FLOAT_EQ(back[255], 0.0f);
}

TEST(CalibTable, PointsImportSkipsWhatDoesNotConvertAndStopsAt256)
{
    CalibPoint read[MaxCalibPoints];
    // Empty text is an error, -1, while text with a line but no usable point is a valid import of
    // 0 points.
    EXPECT_EQ(ReadCalibPointsText("", read), -1);
    EXPECT_EQ(ReadCalibPointsText("\r\n", read), 0);
    const std::string text = "Index\tTemp\tADC\tTSht\tTOpt\tTCas\r\n"
                             "3\t25.0\t4100\n"           // three pieces: no camera temperatures
                             "x\t26.0\t4200\n"           // index not a number
                             "4\t27.0\t4300.5\n"         // signal not an integer
                             "5\t28.0\n"                 // too few pieces
                             "6\t29.0\t4400\tabc\n"      // a present piece that does not convert
                             "7\t30.0\t4500\t20\t21\t22\t junk\n";  // more pieces than read
    ASSERT_EQ(ReadCalibPointsText(text, read), 2);
    EXPECT_FLOAT_EQ(read[0].Temp, 25.0f);
    EXPECT_EQ(read[0].ADC, 4100);
    EXPECT_EQ(read[0].TSht, FLT_MAX);
    EXPECT_EQ(read[1].ADC, 4500);
    EXPECT_FLOAT_EQ(read[1].TCas, 22.0f);

    std::string many;
    // No header here, and point 255 is still expected to hold signal 255, so the first line was
    // read as data. A header drops out only because its index is not a number.
    for (int i = 0; i < 300; ++i) many += std::to_string(i) + "\t1\t" + std::to_string(i) + "\r\n";
    ASSERT_EQ(ReadCalibPointsText(many, read), MaxCalibPoints);
    EXPECT_EQ(read[255].ADC, 255);
}

TEST(CalibTable, TableImportReadsNamedEntriesAfterTheHeader)
{
    Entries table;
    for (float& e : table) e = 1;
    // The first line is never read, also when it looks like data; index 300 is outside.
    EXPECT_FALSE(ReadCalibTableText("", table));
    // Rows name their entry, so the order and the gaps do not matter, and entries not named keep
    // their 1. Rows with a bad index or value are passed over and the import still succeeds.
    ASSERT_TRUE(ReadCalibTableText("0\t5\r\n300\t9\r\n-1\t9\r\n2\tx\r\n7\t-3.5\r\n", table));
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[2], 1);
    EXPECT_EQ(table[7], -3.5f);
    EXPECT_EQ(table[255], 1);
}

}  // namespace
