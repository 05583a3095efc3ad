// The arithmetic of the service commands: the mosaic and sequence
// thermograms, the NETD sums, the bulk corrections of frames and the
// coefficient scan's grid and table.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <new>
#include <set>

#include "core/records/QuirnRecord.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "tests/support/FailingAllocations.h"
#include "view/ServiceMath.h"

namespace {

// A thermogram of one frame whose sample at (x, y) is x + 7 y (mod 65536).
std::unique_ptr<VQuirnRecord> Thermogram(int width, int height)
{
    auto record = std::make_unique<VQuirnRecord>();
    VFrame frame;
    frame.SetGeometry(width, height, TRect(0, 0, width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) frame.SetPixel(x, y, std::uint16_t(x + 7 * y));
    record->Frames.Add(frame);
    return record;
}

// GetPixel reports through ok whether the frame has the pixel, so a position outside it fails the
// test with its coordinates instead of passing as a plain 0.
std::uint16_t Sample(const VFrame& frame, int x, int y)
{
    bool ok = false;
    const std::uint16_t v = frame.GetPixel(x, y, ok);
    EXPECT_TRUE(ok) << x << "," << y;
    return v;
}

}  // namespace

// The mosaic is a grid of 4 x 4 tiles of 640 x 480, filled row by row in the order of the records.
// A tile whose record has no sample there reads 0, while a tile without a record reads 16384, so
// the two cases stay apart.
TEST(ServiceMathTest, MosaicPlacesTilesAndFillsTheRest)
{
    auto large = Thermogram(700, 500), small = Thermogram(64, 48);
    VQuirnRecord empty;  // no frame
    const TDateTime now = EncodeDate(2026, 12, 13) + EncodeTime(9, 30, 0, 0);
    auto mosaic = MakeMosaicRecord({large.get(), small.get(), &empty}, now);
    const VFrame& f = *mosaic->GetCurrentFrame();
    EXPECT_EQ(f.Width, 2560);
    EXPECT_EQ(f.Height, 1920);
    EXPECT_EQ(f.GetWindow(), TRect(0, 0, 2560, 1920));
    // The tile of a pixel is (y / 480) * 4 + x / 640: (1920, 0) lies in tile 3, (0, 480) in tile 4
    // and (2559, 1919) in tile 15. The last pixel of the small frame, (63, 47), holds 63 + 329 =
    // 392.
    const struct {
        int x, y;
        std::uint16_t sample;
    } cases[] = {
        {0, 0, 0},
        {639, 479, std::uint16_t(639 + 7 * 479)},  // tile 0 takes only 640 x 480 of its frame
        {640, 0, 0},
        {640 + 63, 47, std::uint16_t(63 + 7 * 47)},
        {640 + 64, 0, 0},  // beyond the small frame: cannot be read
        {1280 + 5, 5, 0},  // a record without a frame
        {1920, 0, 16384},  // tile 3: no record
        {0, 480, 16384},
        {2559, 1919, 16384},
    };
    for (const auto& c : cases) EXPECT_EQ(Sample(f, c.x, c.y), c.sample) << c.x << "," << c.y;

    EXPECT_EQ(mosaic->Info.Name.Text(), "NEW");
    EXPECT_EQ(mosaic->Info.DateTime, now);
    EXPECT_EQ(f.DateTime, now);
    EXPECT_EQ(f.TFpa, 30.0);
    EXPECT_EQ(f.TCas, 25.0);
    EXPECT_EQ(f.VOpr, 7.2);
    EXPECT_EQ(f.VBus, 0.0);
    EXPECT_EQ(f.NucLevel, 16384);
    const VCalib& c = mosaic->Calib;
    // The first two entries lie 125 degrees apart over 128 steps. That line would reach 199.02 at
    // entry 255, so the exact comparison with 199 holds the table to whole degrees there.
    EXPECT_EQ(c.Table[0], -50.0f);
    EXPECT_EQ(c.Table[128], 75.0f);
    EXPECT_EQ(c.Table[255], 199.0f);
    EXPECT_EQ(c.TMin, -20.0f);
    EXPECT_EQ(c.TMax, 150.0f);
    EXPECT_EQ(c.VSkim0, 5.2f);
    EXPECT_EQ(c.TOpt0, 25.0f);
    EXPECT_EQ(c.TOptC, 0.0f);
    EXPECT_EQ(mosaic->MeasureParams.Emis, 0.95f);
    EXPECT_EQ(mosaic->MeasureParams.TAtm, 25.0f);
    EXPECT_EQ(mosaic->ViewParams.SubRangeMin, 20.0f);
    EXPECT_EQ(mosaic->ViewParams.SubRangeMax, 40.0f);
    // The mosaic's own codes read back through its table.
    EXPECT_NEAR(mosaic->Calib.RawToTemp(16384), 12.0f, 0.01f);
}

TEST(ServiceMathTest, MosaicTakesSixteenRecordsAtMost)
{
    // The mosaic takes plain pointers, so this vector must keep the records alive until the call
    // is done.
    std::vector<std::unique_ptr<VQuirnRecord>> owned;
    std::vector<const VQuirnRecord*> records;
    for (int i = 0; i < 17; ++i) {
        owned.push_back(Thermogram(2, 2));
        // Each record carries its own number in its first pixel, which the mosaic shows at the
        // tile's top left corner. Tile 5 is column 1, row 1, so 1005 is expected at (640, 480);
        // the seventeenth record's 1016 has no tile.
        owned.back()->GetCurrentFrame()->SetPixel(0, 0, std::uint16_t(1000 + i));
        records.push_back(owned.back().get());
    }
    auto mosaic = MakeMosaicRecord(records, 0);
    for (int tile = 0; tile < 16; ++tile)
        EXPECT_EQ(Sample(*mosaic->GetCurrentFrame(), (tile % 4) * 640, (tile / 4) * 480), 1000 + tile);
}

TEST(ServiceMathTest, SequenceOfCurrentFramesTakesTheFirstRecordsParameters)
{
    auto first = Thermogram(8, 6), second = Thermogram(8, 6);
    first->Calib.TMax = 321.0f;
    first->MeasureParams.Emis = 0.5f;
    VArea box(AREA_RECTANGLE);
    box.Count = 4;
    first->Areas.Add(box, true);
    // The second record gets two frames with the later one current. The 777 then proves that the
    // sequence takes the current frame and not the first.
    second->Frames.Add(*second->GetCurrentFrame());
    second->Frames.GetFrame(1)->NucLevel = 777;
    second->Frames.SetCurrentIndex(1);
    VQuirnRecord noFrame;

    // The record without a frame comes first on purpose: it adds no frame and is also passed over
    // as the source of the parameters, which come from the first record that has a frame.
    auto sequence = MakeSequenceRecord({&noFrame, first.get(), second.get()}, "Sequence X");
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->Info.Name.Text(), "Sequence X");
    EXPECT_EQ(sequence->Frames.GetCount(), 2);
    EXPECT_EQ(sequence->Frames.GetCurrentIndex(), 0);
    EXPECT_EQ(sequence->Frames.GetFrame(1)->NucLevel, 777);
    EXPECT_EQ(sequence->Calib.TMax, 321.0f);
    EXPECT_EQ(sequence->MeasureParams.Emis, 0.5f);
    EXPECT_EQ(sequence->Areas.Count, 1);
    // With no frame to take from any record the result is null, not an empty sequence, so a caller
    // has to test it.
    EXPECT_FALSE(MakeSequenceRecord({&noFrame}, "none"));
}

// A frame the new thermogram cannot keep throws instead of leaving a
// sequence short of a frame or a mosaic without one.
TEST(ServiceMathTest, AFrameThatCannotBeKeptLeavesNoRecord)
{
    // 640 x 480 samples, 600 kB a frame.
    auto first = Thermogram(640, 480), second = Thermogram(640, 480);
    {
        // A frame here takes 640 * 480 * 2 = 614400 bytes, just above the limit of 600000, and one
        // such allocation is let through. The source records are made before this object, so their
        // samples do not use up that allowance.
        FailingAllocations failing(600000, 1);
        EXPECT_THROW(MakeSequenceRecord({first.get(), second.get()}, "S"), std::bad_alloc);
        EXPECT_EQ(failing.Refused(), 1) << "the first copy went in, the second was refused";
    }
    {
        FailingAllocations failing(600000, 1);
        EXPECT_THROW(MakeMosaicRecord({first.get()}, 0), std::bad_alloc);
        EXPECT_EQ(failing.Refused(), 1) << "the mosaic was made, its copy refused";
    }
    // The refusals end with their scopes, and the same call now succeeds with the same records:
    // the failed attempts have left the sources usable.
    EXPECT_EQ(MakeSequenceRecord({first.get(), second.get()}, "S")->Frames.GetCount(), 2);
}

TEST(ServiceMathTest, AreaNetdNeedsFiftyValuesAndIsThePopulationDeviation)
{
    // 20 and 22 alternating: mean 21, population deviation exactly 1
    // (the sample deviation would be above it).
    auto values = [](int n, int holes) {
        // The missing values go in front and come on top of n, so values(49, 10) has 59 entries
        // and must still be refused: only real values count towards the fifty.
        std::vector<float> v;
        for (int i = 0; i < n; ++i) v.push_back(i % 2 ? 22.0f : 20.0f);
        v.insert(v.begin(), std::size_t(holes), FLT_MAX);
        return v;
    };
    // The start values are impossible results, so the check after the refused call shows that the
    // average is not written on failure.
    double average = -1, netd = -1;
    EXPECT_FALSE(AreaNetd(values(49, 10), average, netd));
    EXPECT_EQ(average, -1);
    ASSERT_TRUE(AreaNetd(values(50, 10), average, netd));
    EXPECT_DOUBLE_EQ(average, 21.0);
    EXPECT_DOUBLE_EQ(netd, 1.0);
    // A known set of odd size: 1..51 around 26, variance (51^2 - 1) / 12.
    std::vector<float> ramp;
    for (int i = 1; i <= 51; ++i) ramp.push_back(float(i));
    ASSERT_TRUE(AreaNetd(ramp, average, netd));
    EXPECT_DOUBLE_EQ(average, 26.0);
    // For 51 values the variance is 2600 / 12 = 216.67 and the deviation about 14.72. The root is
    // not exact in binary, hence a tolerance here.
    EXPECT_NEAR(netd, std::sqrt((51.0 * 51.0 - 1.0) / 12.0), 1e-12);
}

TEST(ServiceMathTest, SequenceNetdAveragesThePixelDeviations)
{
    VSequenceNetd sums(4);
    // Pixel 0: 1 and 3 (deviation 1); pixel 1: 5 three times (0); pixel 2
    // never has a value (left out); pixel 3: 30000 and 30004 (2), where a
    // plain sum of squares in single precision would lose it.
    sums.Add({1.0f, 5.0f, FLT_MAX, 30000.0f});
    // The square of 30000 is 9e8, where neighbouring single precision numbers lie 64 apart, while
    // the squared deviations of pixel 3 add up to only 8.
    sums.Add({3.0f, 5.0f, FLT_MAX, 30004.0f});
    // This frame is one value short: a pixel beyond its end counts as having no value, so pixel 3
    // keeps its two samples.
    sums.Add({FLT_MAX, 5.0f, FLT_MAX});
    double netd = 0;
    ASSERT_TRUE(sums.Result(netd));
    // The divisor is 3, the pixels that had values, not the 4 the object was made for.
    EXPECT_DOUBLE_EQ(netd, (1.0 + 0.0 + 2.0) / 3.0);

    VSequenceNetd none(2);
    none.Add({FLT_MAX, FLT_MAX});
    EXPECT_FALSE(none.Result(netd));
}

TEST(ServiceMathTest, NetdIsWrittenAsATemperatureDifference)
{
    EXPECT_EQ(TemperatureDifferenceText(0.125, tuCelsius, 3), "0.125 °C");
    EXPECT_EQ(TemperatureDifferenceText(0.125, tuKelvin, 3), "0.125 K");
    // A difference is only scaled, 0.125 * 1.8 = 0.225; the offset of 32 between the scales must
    // not be added.
    EXPECT_EQ(TemperatureDifferenceText(0.125, tuFahrenheit, 3), "0.225 °F");
}

TEST(ServiceMathTest, NucLevelShiftSaturatesAndIsDoneOnce)
{
    VFrame frame;
    frame.SetGeometry(4, 1, TRect(0, 0, 4, 1));
    // The shift is 16384 - 16000 = 384. The third sample lands exactly on 65535, and the fourth
    // would be 65884 and stops at the limit.
    const std::uint16_t before[] = {0, 100, 65151, 65500};
    for (int x = 0; x < 4; ++x) frame.SetPixel(x, 0, before[x]);
    frame.NucLevel = 16000;
    ASSERT_TRUE(ShiftToStandardNucLevel(frame));
    EXPECT_EQ(frame.Samples, (VSamplePlane{384, 484, 65535, 65535}));
    EXPECT_EQ(frame.NucLevel, 16384);
    // The first call has set the frame's level to 16384, so the shift is now 0; the call still
    // returns true.
    ASSERT_TRUE(ShiftToStandardNucLevel(frame));
    EXPECT_EQ(frame.Samples, (VSamplePlane{384, 484, 65535, 65535})) << "a second run changes nothing";

    // Now the shift is 16384 - 20000 = -3616: 384 and 484 would fall below zero, and 65535 becomes
    // 61919. The two upper samples stay equal, since saturation has already lost their difference.
    frame.NucLevel = 20000;
    ASSERT_TRUE(ShiftToStandardNucLevel(frame));
    EXPECT_EQ(frame.Samples, (VSamplePlane{0, 0, 61919, 61919})) << "saturated at 0";

    // Without a known level there is no shift to compute, so the call returns false and leaves the
    // samples alone.
    frame.NucLevel = FrameNoValue;
    EXPECT_FALSE(ShiftToStandardNucLevel(frame));
    EXPECT_EQ(frame.Samples[2], 61919);
}

TEST(ServiceMathTest, FrameReadingCorrections)
{
    VQuirnRecord record;
    VFrame frame;
    frame.TOpt = 21.5;
    frame.TCas = 30.25;
    record.Frames.Add(frame);
    // The changes below go through the record's own frame, because AmbientFromCase reads the case
    // temperature from there.
    VFrame& f = *record.GetCurrentFrame();
    SwapOpticsAndCase(f);
    EXPECT_EQ(f.TOpt, 30.25);
    EXPECT_EQ(f.TCas, 21.5);
    SwapOpticsAndCase(f);
    EXPECT_EQ(f.TOpt, 21.5) << "twice: the start values";
    EXPECT_EQ(f.TCas, 30.25);

    ASSERT_TRUE(AmbientFromCase(record));
    // Both temperatures are set to 5 degrees below the case: 30.25 - 5 = 25.25, which single
    // precision holds exactly.
    EXPECT_EQ(record.MeasureParams.TAmb, 25.25f);
    EXPECT_EQ(record.MeasureParams.TAtm, 25.25f);
    // FLT_MAX marks a missing reading; the call then fails and keeps the earlier ambient value.
    f.TCas = FLT_MAX;
    EXPECT_FALSE(AmbientFromCase(record));
    EXPECT_EQ(record.MeasureParams.TAmb, 25.25f);
    VQuirnRecord noFrame;
    EXPECT_FALSE(AmbientFromCase(noFrame));
}

TEST(ServiceMathTest, FixedPixelsAreCopiedRightWhereTheFrameHasThem)
{
    VFrame frame;
    frame.SetGeometry(160, 270, TRect(0, 0, 160, 270));
    // Each fixed pixel takes the value of its left neighbour: (151, 264) from (150, 264) and (152,
    // 265) from (151, 265).
    frame.SetPixel(150, 264, 11);
    frame.SetPixel(151, 265, 22);
    CopyFixedPixels(frame);
    EXPECT_EQ(Sample(frame, 151, 264), 11);
    EXPECT_EQ(Sample(frame, 152, 265), 22);

    // A window that ends at column 151 keeps (150, 264) but has no (152, 265).
    VFrame narrow;
    narrow.SetGeometry(152, 270, TRect(0, 0, 152, 270));
    narrow.SetPixel(150, 264, 5);
    narrow.SetPixel(151, 265, 6);
    CopyFixedPixels(narrow);
    EXPECT_EQ(Sample(narrow, 151, 264), 5);
    VFrame small;
    small.SetGeometry(64, 48, TRect(0, 0, 64, 48));
    // The copy is taken before the call, so the comparison covers the whole plane of a frame that
    // has none of these pixels.
    const VSamplePlane untouched = small.Samples;
    CopyFixedPixels(small);
    EXPECT_EQ(small.Samples, untouched);
}

TEST(ServiceMathTest, ScanGridSteppedInSinglePrecision)
{
    const std::vector<ScanPair> grid = CoefficientScanGrid();
    // The 84 pairs are 4 values of AOpt times 21 of ACas. ACas runs fastest, so entry 21 is the
    // first with the second AOpt.
    ASSERT_EQ(grid.size(), 84u);
    std::set<float> aOpt, aCas;
    for (const ScanPair& p : grid) {
        aOpt.insert(p.AOpt);
        aCas.insert(p.ACas);
    }
    EXPECT_EQ(aOpt.size(), 4u);
    EXPECT_EQ(aCas.size(), 21u);
    EXPECT_LT(*aOpt.rbegin(), 0.75f) << "0.75 is never visited";
    EXPECT_EQ(grid.front().AOpt, 0.55f);
    EXPECT_EQ(grid.front().ACas, 5.0f);
    EXPECT_EQ(grid[21].AOpt, 0.55f + 0.05f);
    // Twenty additions of 0.1 in single precision end just short of 7. Computing the value as 5 +
    // 20 * 0.1 would give 7 and fail here.
    EXPECT_EQ(grid.back().ACas, 6.99999809f);
    EXPECT_LT(double(grid[1].ACas), 5.1);
    EXPECT_EQ(FloatToText(grid[21].AOpt, 3), "0.600");
    EXPECT_EQ(FloatToText(grid.back().AOpt, 3), "0.700");
    EXPECT_EQ(FloatToText(grid.back().ACas, 3), "7.000");
}

TEST(ServiceMathTest, ColumnsMergeIntoTheTable)
{
    TStringList table;
    EXPECT_EQ(table.Text(), "");
    MergeColumn(table, {"a", "b", ""});
    MergeColumn(table, {});  // a failed pair leaves no column
    // A row reached for the first time starts without leading tabs, as "1.0" does, and the shorter
    // column after it leaves that row alone. A row that exists but is empty still gets its tab, so
    // the third becomes two tabs.
    MergeColumn(table, {"c", "d", "", "1.0"});
    MergeColumn(table, {"e", "f", ""});
    ASSERT_EQ(table.Count(), 4);
    EXPECT_EQ((std::vector<std::string>{table[0], table[1], table[2], table[3]}),
              (std::vector<std::string>{"a\tc\te", "b\td\tf", "\t\t", "1.0"}));
    EXPECT_EQ(table.Text(), "a\tc\te\r\nb\td\tf\r\n\t\t\r\n1.0\r\n");
}

TEST(ServiceMathTest, ChangeCalibFileNameCarriesBothCoefficients)
{
    EXPECT_EQ(ChangeCalibFileName(0.6f, 5.5f), "AOpt_0.600ACas_5.500.txt");
    // Three decimals hide the rounding of the steps, yet still keep the names of all grid pairs
    // apart.
    EXPECT_EQ(ChangeCalibFileName(0.7f, 6.99999809f), "AOpt_0.700ACas_7.000.txt");
}
