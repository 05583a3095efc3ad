// The graph windows' arithmetic and export texts without a window: the
// limit entries, the zoom about a mean, and the histogram and profile
// exports in their exact bytes.
#include <gtest/gtest.h>

#include <cfloat>

#include "analysis/GraphExports.h"
#include "platform/base/Files.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TextCompare.h"
#include "tests/view/ProjectWindowSupport.h"

namespace {

class GraphExportsTest : public ProjectWindowTest {};

}  // namespace

TEST(GraphLimitsTest, TypedLimitsKeepTheGapInsideTheFullRange)
{
    struct Case {
        float typed, full, other, gap, expected;
    };
    // A lower limit: raised to the full lower limit, cut to upper - gap.
    for (const Case& c : {Case{1000, 0, 100, 2, 98}, Case{-50, 0, 100, 2, 0}, Case{40, 0, 100, 2, 40},
                          Case{99.5f, 0, 100, 1, 99}})
        EXPECT_FLOAT_EQ(TypedLowerLimit(c.typed, c.full, c.other, c.gap), c.expected) << c.typed;
    // An upper limit: cut to the full upper limit, raised to lower + gap.
    for (const Case& c : {Case{-1000, 100, 20, 2, 22}, Case{500, 100, 20, 2, 100}, Case{60, 100, 20, 2, 60}})
        EXPECT_FLOAT_EQ(TypedUpperLimit(c.typed, c.full, c.other, c.gap), c.expected) << c.typed;
    EXPECT_EQ(LimitDigits(-20, 250), 1);
    EXPECT_EQ(LimitDigits(0, 16383), 0);
}

TEST(GraphLimitsTest, ZoomNarrowsToTwoDegreesAndSlidesBackInsideTheFullRange)
{
    TempInterval z = ZoomInterval(50, 0, 100, 0, 100, 0.8f);
    EXPECT_FLOAT_EQ(z.Lower, 10);
    EXPECT_FLOAT_EQ(z.Upper, 90);
    for (int i = 0; i < 40; ++i) z = ZoomInterval(50, z.Lower, z.Upper, 0, 100, 0.8f);
    EXPECT_FLOAT_EQ(z.Upper - z.Lower, 2);
    EXPECT_FLOAT_EQ(z.Lower, 49);

    // Zooming out never leaves the full range: it slides back inside it.
    z = ZoomInterval(95, 80, 100, 0, 100, 1.25f);
    EXPECT_FLOAT_EQ(z.Lower, 75);
    EXPECT_FLOAT_EQ(z.Upper, 100);
    z = ZoomInterval(3, 0, 90, 0, 100, 1.25f);
    EXPECT_FLOAT_EQ(z.Lower, 0);
    EXPECT_FLOAT_EQ(z.Upper, 100);
}

TEST_F(GraphExportsTest, HistogramExportCountsLikeTheChart)
{
    VHistogramRecord histogram;
    histogram.Settings.RangeLow = 20;
    histogram.Settings.RangeHigh = 30;
    histogram.Settings.Ranges = 4;
    // 19.99 and 30.00 lie outside 20..30 and are counted nowhere.
    histogram.Values = {19.99f, 20.0f, 22.49f, 22.5f, 25.0f, 29.99f, 30.0f};
    histogram.Count = int(histogram.Values.size());
    EXPECT_EQ(FirstTextDifference("Area 1\r\n"
                                  "\r\n"
                                  "From\tTo\tCount\r\n"
                                  "[°C]\t[°C]\r\n"
                                  "\r\n"
                                  "20.00\t22.49\t2\r\n"
                                  "22.50\t24.99\t1\r\n"
                                  "25.00\t27.49\t1\r\n"
                                  "27.50\t29.99\t1\r\n",
                                  HistogramExportText(histogram, "Area 1")),
              "");
    // The edges in degrees Fahrenheit.
    histogram.Settings.TempUnit = 2;
    const std::string fahrenheit = HistogramExportText(histogram, "");
    EXPECT_NE(fahrenheit.find("[°F]\t[°F]\r\n\r\n68.00\t"), std::string::npos) << fahrenheit;
}

TEST_F(GraphExportsTest, ProfileExportWritesEverySampleAndKeepsTheTabsOfOneWithoutValue)
{
    VLineGraphRecord profile(3);
    profile.Points = {{25.5f, TPoint(1, 2)}, {FLT_MAX, TPoint(2, 2)}, {26.0f, TPoint(3, 2)}};
    // Only the middle sample is shown; the export has all of them.
    profile.Settings.FirstIndex = 1;
    profile.Settings.LastIndex = 1;
    EXPECT_EQ(FirstTextDifference("Line 1\r\n"
                                  "\r\n"
                                  "No.\tPixel x\tPixel y\tTemperature\r\n"
                                  "\t\t\t[°C]\r\n"
                                  "\r\n"
                                  "0\t1\t2\t25.50\r\n"
                                  "1\t2\t2\t\r\n"
                                  "2\t3\t2\t26.00\r\n",
                                  LineExportText(profile, "Line 1")),
              "");
}

TEST_F(GraphExportsTest, ExportFileReplacesTheOldOneAndFailsWithoutItsFolder)
{
    const std::string file = dir.File("export.txt");
    ASSERT_TRUE(WriteExportFile(file, "a much longer old text\r\n"));
    ASSERT_TRUE(WriteExportFile(file, "new\r\n"));
    std::string text;
    ASSERT_TRUE(ReadFileToString(file, text));
    EXPECT_EQ(text, "new\r\n");
    EXPECT_FALSE(WriteExportFile(dir.File("missing/export.txt"), "x"));
    // The disk fills up: the export fails and the earlier one stays whole.
    {
        FileSizeLimit limit(16);
        EXPECT_FALSE(WriteExportFile(file, std::string(100, 'z')));
    }
    ASSERT_TRUE(ReadFileToString(file, text));
    EXPECT_EQ(text, "new\r\n");
}
