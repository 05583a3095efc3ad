/*
 * Checks the two chart records drawn from a thermogram: the histogram, which collects the
 * temperatures of a frame or an area, and the line graph, which keeps temperature and position
 * along a line. MakeThermogram builds a record whose samples convert to round temperatures, and
 * Shape builds the area handed to a chart's constructor. The constructors do the work, so the
 * tests read the finished fields, including the settings copied from the thermogram and the
 * preferences.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "core/records/ChartRecords.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"

namespace {

// Table model whose exact code c reads 10 + c / 256 degrees.
VQuirnRecord MakeThermogram(int w, int h, TRect window, const std::vector<int>& samples)
{
    VQuirnRecord r;
    for (int i = 0; i < VCalib::TableSize; ++i) r.Calib.Table[i] = 10.0f + float(i);
    // The range and the palette id are odd values on purpose of the checks: the charts' settings
    // must show -5, 500 and 7.
    r.Calib.TMin = -5.0f;
    r.Calib.TMax = 500.0f;
    r.MeasureParams.Emis = 1.0f;
    r.MeasureParams.Dist = 0.5f;
    r.ViewParams.PaletteId = 7;
    VFrame f;
    // The geometry comes first because the samples are then stored by index. They run row by row
    // over the window only, not the whole image.
    EXPECT_TRUE(f.SetGeometry(w, h, window));
    for (std::size_t i = 0; i < samples.size(); ++i) f.Samples[i] = std::uint16_t(samples[i]);
    r.Frames.Add(f);
    return r;
}

VArea Shape(signed char kind, std::vector<int> values)
{
    VArea a(static_cast<byte>(kind));
    // Counts numbers, not points: a line with two ends has a count of 4.
    a.Count = int(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) a.Values[i] = values[i];
    return a;
}

}  // namespace

TEST(HistogramRecord, WholeFrameAndArea)
{
    // 4 x 2 image, window columns 1..3: column 0 has no samples, and the
    // sample 0 at (2, 0) has no value.
    const VQuirnRecord t = MakeThermogram(4, 2, TRect(1, 0, 4, 2), {256, 0, 512, 768, 1024, 1280});
    Preferences.GeneralPrefs.TempUnit = 2;
    const VHistogramRecord whole(&t, nullptr);
    // Put back at once; the record must keep the unit 2 that was set while it was built.
    Preferences.GeneralPrefs.TempUnit = 0;
    EXPECT_EQ(whole.Info.Type, rtHistogram);
    EXPECT_EQ(whole.Area.Kind, AREA_FULLFRAME);
    ASSERT_EQ(whole.Count, 5);
    EXPECT_EQ(whole.Values, (std::vector<float>{11, 12, 13, 14, 15}));
    EXPECT_EQ(whole.Settings.RangeLow, -5.0f);
    EXPECT_EQ(whole.Settings.ColorRangeHigh, 500.0f);
    EXPECT_EQ(whole.Settings.PaletteId, 7);
    EXPECT_EQ(whole.Settings.TempUnit, 2);
    EXPECT_EQ(whole.Settings.Ranges, 16);

    // A rectangle over columns 0..2 of row 1: (0, 1) has no sample.
    const VArea rect = Shape(AREA_RECTANGLE, {0, 1, 3, 2});
    const VHistogramRecord part(&t, &rect);
    EXPECT_EQ(part.Values, (std::vector<float>{13, 14}));
    EXPECT_EQ(part.Count, 2);

    const VHistogramRecord none(nullptr, &rect);
    EXPECT_EQ(none.Count, 0);
    EXPECT_EQ(none.Info.Type, rtHistogram);
    VQuirnRecord empty;
    const VHistogramRecord noFrame(&empty, nullptr);
    EXPECT_EQ(noFrame.Count, 0);

    VHistogramRecord sized(3);
    EXPECT_EQ(sized.Count, 3);
    EXPECT_EQ(sized.Values.size(), 3u);
    sized.Clear();
    EXPECT_EQ(sized.Count, 0);
    EXPECT_TRUE(sized.Values.empty());
}

TEST(LineGraphRecord, ProfileAlongALine)
{
    const VQuirnRecord t = MakeThermogram(4, 2, TRect(0, 0, 4, 2), {256, 0, 512, 768, 1024, 1280, 1536, 1792});
    // From right to left along row 0: (3, 0), (2, 0), (1, 0) without value, (0, 0).
    const VArea line = Shape(AREA_LINE, {3, 0, 0, 0});
    // The pixel without a value is left out and the points close up: index 2 holds column 0, so
    // Pos and not the index tells the place.
    const VLineGraphRecord profile(&t, &line);
    EXPECT_EQ(profile.Info.Type, rtLineGraph);
    ASSERT_EQ(profile.Count, 3);
    EXPECT_EQ(profile.Points[0].Temp, 13.0f);
    EXPECT_EQ(profile.Points[0].Pos, TPoint(3, 0));
    EXPECT_EQ(profile.Points[1].Pos, TPoint(2, 0));
    EXPECT_EQ(profile.Points[2].Pos, TPoint(0, 0));
    EXPECT_EQ(profile.Points[2].Temp, 11.0f);
    EXPECT_EQ(profile.Settings.FirstIndex, 0);
    EXPECT_EQ(profile.Settings.LastIndex, 2);
    EXPECT_EQ(profile.Settings.ChartLow, -5.0f);
    EXPECT_EQ(profile.Settings.ColorRangeHigh, 500.0f);

    // A line running off the image keeps only its pixels inside.
    const VArea longLine = Shape(AREA_LINE, {0, 1, 9, 1});
    // Columns 0 to 3 of row 1 lie inside the image; the rest up to 9 are dropped.
    EXPECT_EQ(VLineGraphRecord(&t, &longLine).Count, 4);

    const VArea rect = Shape(AREA_RECTANGLE, {0, 0, 2, 2});
    const VLineGraphRecord notALine(&t, &rect);
    EXPECT_EQ(notALine.Count, 0);
    // The last index is the count less one, so an empty profile has -1.
    EXPECT_EQ(notALine.Settings.LastIndex, -1);
    EXPECT_EQ(VLineGraphRecord(&t, nullptr).Count, 0);
    EXPECT_EQ(VLineGraphRecord(nullptr, &line).Count, 0);
}
