// The arithmetic of the view commands: zoom steps and fits, palette steps,
// the Adjust range, frame copies, averaging and raw correction.
#include <gtest/gtest.h>

#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "view/ViewCommands.h"

namespace {

std::vector<int> Steps(int zoom, int (*step)(int))
{
    std::vector<int> seen;
    for (int next = step(zoom); next != zoom; next = step(zoom)) seen.push_back(zoom = next);
    return seen;
}

// A thermogram whose current frame of an image width x 240 keeps window with
// every sample value.
std::unique_ptr<VQuirnRecord> Thermogram(const TRect& window, std::uint16_t value, int width = 400)
{
    auto record = std::make_unique<VQuirnRecord>();
    VFrame frame;
    EXPECT_TRUE(frame.SetGeometry(width, 240, window));
    std::fill(frame.Samples.begin(), frame.Samples.end(), value);
    frame.DateTime = 46000.5;
    EXPECT_EQ(record->Frames.Add(frame), 0);
    return record;
}

}  // namespace

TEST(ViewCommandRules, ZoomStepsStopAtTheLimits)
{
    EXPECT_EQ(Steps(100, ZoomInStep), (std::vector<int>{125, 156, 195, 243, 303, 378, 472, 590, 737, 921, 1000}));
    EXPECT_EQ(Steps(100, ZoomOutStep), (std::vector<int>{80, 64, 51, 40, 32, 25, 20, 16, 12, 10}));
    // Outside the limits (a state set elsewhere) the first step brings it back.
    EXPECT_EQ(ZoomInStep(5000), 1000);
    EXPECT_EQ(ZoomOutStep(5), 10);
}

TEST(ViewCommandRules, FullAndAreaFitTheView)
{
    VZoomState state;
    state.XPos = 10;
    state = ZoomToFit(state, 704, 544, 320, 240);
    EXPECT_EQ(state.Zoom, 200);
    EXPECT_EQ(state.XPos, 50);
    EXPECT_EQ(state.YPos, 50);
    // Without a frame the largest image counts; a view smaller than its
    // margins still gives the smallest zoom.
    EXPECT_EQ(ZoomToFit(state, 704, 544, NoFrameWidth, NoFrameHeight).Zoom, 25);
    EXPECT_EQ(ZoomToFit(state, 20, 20, 320, 240).Zoom, 10);

    // An area of 20 pixels around the centre fills the view up to the limit.
    ASSERT_TRUE(ZoomToBounds(state, TRect(150, 110, 170, 130), 704, 544, 320, 240));
    EXPECT_EQ(state.Zoom, 1000);
    EXPECT_EQ(state.XPos, 49);
    EXPECT_EQ(state.YPos, 49);
    // An empty bound divides nothing and changes nothing.
    const VZoomState before = state;
    EXPECT_FALSE(ZoomToBounds(state, TRect(5, 5, 5, 5), 704, 544, 320, 240));
    EXPECT_EQ(state.Zoom, before.Zoom);
    EXPECT_EQ(state.XPos, before.XPos);
}

TEST(ViewCommandRules, PalettesStepAroundTheList)
{
    TPreferences preferences;
    preferences.SetDefaults();
    AddBuiltinPalettes(preferences);
    const int n = preferences.PaletteCount();
    ASSERT_GE(n, 2);
    const int first = preferences.Palettes.front().Id, last = preferences.Palettes.back().Id;
    const int second = preferences.Palettes[1].Id;
    EXPECT_EQ(SteppedPaletteId(preferences, first, -1), last);
    EXPECT_EQ(SteppedPaletteId(preferences, last, +1), first);
    EXPECT_EQ(SteppedPaletteId(preferences, first, +1), second);
    EXPECT_EQ(SteppedPaletteId(preferences, second, -1), first);
    // An id that names no palette.
    EXPECT_EQ(SteppedPaletteId(preferences, 4321, -1), last);
    EXPECT_EQ(SteppedPaletteId(preferences, -7, +1), first);
    preferences.Palettes.clear();
    EXPECT_EQ(SteppedPaletteId(preferences, first, +1), -1);
}

TEST(ViewCommandRules, AdjustWidensTemperaturesAndMapsCounts)
{
    const DisplayRange t = AdjustedRange(0, fdmNormal, 20.0f, 30.0f, -20.0f, 120.0f);
    EXPECT_FLOAT_EQ(t.Low, 19.8f);
    EXPECT_FLOAT_EQ(t.High, 30.2f);
    // Counts: raw data has a 14-bit full scale, the rest 16 bits.
    const DisplayRange raw = AdjustedRange(3, fdmRaw, 0.0f, 16383.0f, -20.0f, 120.0f);
    EXPECT_FLOAT_EQ(raw.Low, -20.0f);
    EXPECT_FLOAT_EQ(raw.High, 120.0f);
    const DisplayRange counts = AdjustedRange(2, fdmNormal, 65535.0f / 2, 65535.0f, 0.0f, 100.0f);
    EXPECT_FLOAT_EQ(counts.Low, 50.0f);
    EXPECT_FLOAT_EQ(counts.High, 100.0f);
}

TEST(ViewCommandRules, AFrameCopyIsNamedAndDatedByItsFrame)
{
    EXPECT_EQ(FrameRecordName("Hall", 11), "Hall (0012)");
    // A long name is cut to the field without splitting a character.
    const std::string longName(254, 'a');
    EXPECT_EQ(FrameRecordName(longName + "\xC3\xA9", 0), longName);

    auto source = Thermogram(TRect(0, 0, 400, 240), 1000);
    source->Info.Name.Set("Hall");
    source->Info.Level = 2;
    source->Info.InReport = true;
    source->MeasureParams.Emis = 0.5f;
    source->Foto.Data = {1, 2, 3, 4};
    source->Foto.Width = source->Foto.Height = 1;
    for (int i = 1; i < 12; ++i) {
        VFrame frame = *source->Frames.GetFrame(0);
        frame.DateTime = 46000.5 + i / 86400.0;
        frame.Samples[0] = std::uint16_t(i);
        source->Frames.Add(frame);
    }
    source->Frames.SetCurrentIndex(3);
    auto copy = MakeFrameRecord(*source, 11);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Info.Name.Text(), "Hall (0012)");
    EXPECT_DOUBLE_EQ(copy->Info.DateTime, 46000.5 + 11 / 86400.0);
    EXPECT_EQ(copy->Info.Level, 2u);
    EXPECT_TRUE(copy->Info.InReport);
    EXPECT_FLOAT_EQ(copy->MeasureParams.Emis, 0.5f);
    EXPECT_TRUE(copy->Foto.HasData());
    ASSERT_EQ(copy->Frames.GetCount(), 1);
    EXPECT_EQ(copy->GetCurrentFrame()->Samples[0], 11);
    EXPECT_FALSE(MakeFrameRecord(*source, 12));
}

TEST(ViewCommandRules, AveragingTakesTheCommonWindowAndCountsFramesOnly)
{
    auto a = Thermogram(TRect(0, 0, 320, 240), 1000);
    auto b = Thermogram(TRect(10, 0, 330, 240), 2001);
    VQuirnRecord frameless;
    frameless.Calib = a->Calib;
    a->Frames.GetFrame(0)->RefSamples.assign(320 * 240, 7);
    b->Frames.GetFrame(0)->SetPixel(10, 0, 65535);
    std::vector<int> progress;
    AverageResult result = AverageCurrentFrames({a.get(), &frameless, b.get()}, [&](int p) { progress.push_back(p); });
    ASSERT_EQ(result.Error, 0);
    ASSERT_TRUE(result.Record);
    const VFrame& frame = *result.Record->GetCurrentFrame();
    EXPECT_EQ(frame.GetWindow(), TRect(10, 0, 320, 240));
    EXPECT_EQ(frame.GetSampleCount(), 310 * 240);
    EXPECT_EQ(frame.GetRefCount(), 0);
    bool ok = false;
    // (1000 + 2001) / 2 and (1000 + 65535) / 2, truncated; two frames counted.
    EXPECT_EQ(frame.GetPixel(100, 100, ok), 1500);
    EXPECT_EQ(frame.GetPixel(10, 0, ok), 33267);
    EXPECT_EQ(frame.GetPixel(319, 239, ok), 1500);
    EXPECT_EQ(progress, (std::vector<int>{0, 66}));

    // Different calibrations, no common part, no frame at all.
    auto other = Thermogram(TRect(0, 0, 320, 240), 1);
    other->Calib.Lens = a->Calib.Lens == 1 ? 2 : 1;
    EXPECT_EQ(AverageCurrentFrames({a.get(), other.get()}, nullptr).Error, 9920529);
    auto apart = Thermogram(TRect(330, 0, 400, 240), 1);
    EXPECT_EQ(AverageCurrentFrames({a.get(), apart.get()}, nullptr).Error, 9920539);
    VQuirnRecord alsoFrameless;
    AverageResult none = AverageCurrentFrames({&frameless, &alsoFrameless}, nullptr);
    EXPECT_EQ(none.Error, 9920539);
    EXPECT_FALSE(none.Record);
}

TEST(ViewCommandRules, AveragingCoversUprightFrames)
{
    // A rotated frame (1920 wide, 2560 high) lies outside any table of
    // 2560-sample rows; the sums follow the frames' own windows.
    auto a = std::make_unique<VQuirnRecord>();
    VFrame frame;
    ASSERT_TRUE(frame.SetGeometry(8, 2560, TRect(0, 2550, 8, 2560)));
    std::fill(frame.Samples.begin(), frame.Samples.end(), 40);
    a->Frames.Add(frame);
    auto b = std::make_unique<VQuirnRecord>(*a);
    b->GetCurrentFrame()->SetPixel(7, 2559, 60);
    AverageResult result = AverageCurrentFrames({a.get(), b.get()}, nullptr);
    ASSERT_EQ(result.Error, 0);
    bool ok = false;
    EXPECT_EQ(result.Record->GetCurrentFrame()->GetPixel(7, 2559, ok), 50);
    EXPECT_TRUE(ok);
}

TEST(ViewCommandRules, RawCorrectionStaysInSixteenBits)
{
    auto record = Thermogram(TRect(0, 0, 2, 1), 0);
    VFrame second = *record->GetCurrentFrame();
    record->Frames.Add(second);
    record->Frames.GetFrame(0)->Samples = {65500, 50};
    record->Frames.GetFrame(1)->Samples = {0, 65535};
    ShiftRawSamples(*record, 100);
    EXPECT_EQ(record->Frames.GetFrame(0)->Samples, (VSamplePlane{65535, 150}));
    EXPECT_EQ(record->Frames.GetFrame(1)->Samples, (VSamplePlane{100, 65535}));
    record->Frames.GetFrame(0)->Samples = {65500, 50};
    ShiftRawSamples(*record, -100);
    EXPECT_EQ(record->Frames.GetFrame(0)->Samples, (VSamplePlane{65400, 0}));
    // Offsets far beyond 16 bits do not wrap.
    ShiftRawSamples(*record, std::int64_t(1) << 40);
    EXPECT_EQ(record->Frames.GetFrame(0)->Samples, (VSamplePlane{65535, 65535}));
}
