// The image steps of the project window on the sample thermograms: buffers,
// statistics, false-colour image, zoomed view and overlays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <memory>
#include <vector>

#include "core/records/Area.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/thermal/TempBuffer.h"
#include "platform/gfx/Graphics.h"
#include "tests/view/DrawTestSupport.h"
#include "tests/view/LogLines.h"
#include "tools/SampleProject.h"
#include "view/ThermogramView.h"
#include "view/draw/Thermogram.h"

namespace {

std::unique_ptr<VQuirnRecord> SampleRecord(const char* name)
{
    for (auto& r : SampleProject::MakeRecords("checklist.txt"))
        if (auto* q = dynamic_cast<VQuirnRecord*>(r.get()); q && q->Info.Name.Text() == name) {
            r.release();
            return std::unique_ptr<VQuirnRecord>(q);
        }
    return nullptr;
}

struct ViewFixture : ::testing::Test {
    TThermogramView view;
    std::unique_ptr<VQuirnRecord> record;
    void SetUp() override
    {
        Preferences.Palettes.clear();
        AddBuiltinPalettes(Preferences);
        view.AllocateView();
        record = SampleRecord("IR000002");
        ASSERT_TRUE(record);
    }
    void TearDown() override { Preferences.Palettes.clear(); }
    void RunImageSteps(VQuirnRecord* r, int w = 700, int h = 420)
    {
        view.RefreshTempBuffer(r);
        view.RefreshImageBitmap(r);
        view.RefreshViewBitmap(r, w, h);
    }
};

}  // namespace

// The largest image is reserved, not touched: the bitmaps take the first
// frame's and view's size.
TEST_F(ViewFixture, ReservesForTheLargestImageAndSizesOnTheFirstFrame)
{
    EXPECT_EQ(view.ImageBitmap->Width(), 0);
    EXPECT_EQ(view.ViewBitmap->Height(), 0);
    EXPECT_EQ(view.PixelList.size(), 0u);
    EXPECT_GE(view.PixelList.capacity(), std::size_t(2560) * 1920);
    ASSERT_NE(view.TempBuffer, nullptr);
    RunImageSteps(record.get());
    EXPECT_EQ(view.ImageBitmap->Width(), SampleProject::ImageWidth);
    EXPECT_EQ(view.ViewBitmap->Height(), 420);
    EXPECT_EQ(view.ZoomState.Zoom, 100);
    EXPECT_EQ(view.ZoomState.Outline, 1);
    EXPECT_EQ(view.ZoomState.MinMaxMarkers, 3);
}

TEST_F(ViewFixture, FrameBecomesBuffersStatisticsImageAndView)
{
    const int fw = SampleProject::ImageWidth, fh = SampleProject::ImageHeight;
    view.Cursor.Valid = true;
    StartLog();
    RunImageSteps(record.get());
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"MDIChild->RefreshTempBuffer()", "MDIChild->RefreshImageBitmap()",
                                                    "MDIChild->RefreshImageBitmap()"}));
    EXPECT_FALSE(view.Cursor.Valid);
    // Without filters the filtered images are the converted one itself.
    EXPECT_EQ(view.TempFiltered(), view.TempBuffer.get());
    EXPECT_EQ(view.ImageFiltered(), view.TempBuffer.get());
    const VTempBuffer* converted = view.TempBuffer.get();
    for (const VTempBuffer* b : {converted, view.TempFiltered(), view.ImageFiltered()}) {
        EXPECT_EQ(b->Width, fw);
        EXPECT_EQ(b->Height, fh);
    }
    // The first frame of the sequence: the object at its start temperature.
    const float centre = view.GetTemperature(SampleProject::ObjectCentreX, SampleProject::ObjectCentreY);
    EXPECT_NEAR(centre, SampleProject::SequenceStartTemperature, 0.5);
    EXPECT_EQ(view.GetTemperature(fw, 0), FLT_MAX);

    // The selected box gives the statistics; the point area holds its value.
    const VArea* box = record->Areas.GetSelected();
    ASSERT_TRUE(box && box->Kind == AREA_RECTANGLE);
    EXPECT_TRUE(view.Statistics.Valid);
    EXPECT_EQ(view.Statistics.Points, 132 * 172);
    EXPECT_NEAR(view.Statistics.Max, SampleProject::SequenceStartTemperature, 1.0);
    EXPECT_GE(view.Statistics.MaxPos.x, box->Values[0]);
    EXPECT_LT(view.Statistics.MaxPos.x, box->Values[2]);
    EXPECT_NEAR(record->Areas.Areas[1].Value, centre, 1e-4);

    // Image at frame size; the view at 100 % centred with the outline.
    EXPECT_EQ(view.ImageBitmap->Width(), fw);
    EXPECT_EQ(view.ImageBitmap->Height(), fh);
    EXPECT_EQ(view.ViewBitmap->Width(), 700);
    const TPoint o = view.GetImageOrigin(record.get());
    EXPECT_EQ(o, TPoint((700 - 64 - fw) / 2 + 32, (420 - 64 - fh) / 2 + 32));
    EXPECT_EQ(view.ViewBitmap->ScanLine(o.y + 10)[o.x + 10], view.ImageBitmap->ScanLine(10)[10]);
    EXPECT_EQ(view.ViewBitmap->Canvas()->Pixel(5, 200), ColorToRGB(clBtnFace));
    EXPECT_EQ(view.ViewBitmap->Canvas()->Pixel(o.x - 2, o.y + 100), clBlack) << "outline frame";

    // To the screen, then the overlays on the screen only.
    TBitmap screen(700, 420);
    StartLog();
    view.RefreshView(record.get(), screen.Canvas());
    view.RefreshOverlays(record.get(), screen.Canvas());
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"MDIChild->RefreshView()"}));
    EXPECT_EQ(screen.ScanLine(o.y + 10)[o.x + 10], view.ImageBitmap->ScanLine(10)[10]);
    int differing = 0;
    for (int y = 0; y < 420; ++y)
        for (int x = 0; x < 700; ++x) differing += screen.ScanLine(y)[x] != view.ViewBitmap->ScanLine(y)[x];
    EXPECT_GT(differing, 100) << "areas drawn over the view";
}

TEST_F(ViewFixture, ZoomRescalesTheExistingImage)
{
    RunImageSteps(record.get());
    // A changed buffer would show: only the image bitmap is stretched.
    std::fill_n(view.TempBuffer->Values(), 10, -500.0f);
    const std::uint32_t corner = view.ImageBitmap->ScanLine(0)[0];
    view.ZoomState.Zoom = 200;
    view.ZoomState.XPos = 0;
    view.ZoomState.YPos = 0;
    view.RefreshViewBitmap(record.get(), 700, 420);
    EXPECT_EQ(view.GetImageOrigin(record.get()), TPoint(32, 32));
    EXPECT_EQ(view.ViewBitmap->ScanLine(33)[33], corner);
    view.FilterSettings.SmoothStretch = 1;
    view.RefreshViewBitmap(record.get(), 700, 420);
    EXPECT_EQ(view.ViewBitmap->ScanLine(32)[32], corner);
}

TEST_F(ViewFixture, NoRecordOrNoFramesGivesAnEmptyView)
{
    StartLog();
    RunImageSteps(nullptr);
    TBitmap screen(50, 50);
    view.RefreshView(nullptr, screen.Canvas());
    view.RefreshOverlays(nullptr, screen.Canvas());
    EXPECT_EQ(LogTexts().size(), 4u) << "each step logs even without a thermogram";

    RunImageSteps(record.get());
    record->Frames.Clear();
    RunImageSteps(record.get(), 300, 200);
    EXPECT_FALSE(view.Statistics.Valid);
    EXPECT_EQ(record->Areas.Areas[1].Value, FLT_MAX);
    EXPECT_EQ(view.GetTemperature(10, 10), FLT_MAX);
    EXPECT_EQ(InkBox(*view.ViewBitmap, clBtnFace), TRect()) << "nothing but the background";
    TBitmap small(300, 200);
    view.RefreshView(record.get(), small.Canvas());
    view.RefreshOverlays(record.get(), small.Canvas());
    EXPECT_EQ(InkBox(small, clBtnFace), TRect());
    VStatistics s;
    EXPECT_FALSE(view.CalcRecordStatistics(*record, nullptr, s));
}

TEST_F(ViewFixture, FailedConversionLeavesNoEarlierTemperatures)
{
    RunImageSteps(record.get());
    ASSERT_TRUE(view.Statistics.Valid);
    record->MeasureParams.Emis = 0;  // no table can be built
    RunImageSteps(record.get());
    EXPECT_FALSE(view.Statistics.Valid);
    EXPECT_EQ(view.GetTemperature(SampleProject::ObjectCentreX, SampleProject::ObjectCentreY), FLT_MAX);
    EXPECT_EQ(view.ImageBitmap->ScanLine(5)[5], NoValuePixel);
}

TEST_F(ViewFixture, DisplayTypeFollowsTheFrameKind)
{
    VFrame* frame = record->GetCurrentFrame();
    frame->DataMode = fdmN1P;
    view.RefreshTempBuffer(record.get());
    EXPECT_EQ(view.DisplayType, 1);
    frame->DataMode = fdmRaw;
    view.DisplayType = 4;
    view.RefreshTempBuffer(record.get());
    EXPECT_EQ(view.DisplayType, 3);
    EXPECT_EQ(view.GetTemperature(3, 4), float(frame->Samples[4 * frame->Width + 3]));
}

TEST_F(ViewFixture, PointStatisticsAndMarkers)
{
    view.TempIcons = nullptr;
    // With no area selected the statistics cover the whole image.
    record->Areas.Selected = -1;
    RunImageSteps(record.get());
    EXPECT_EQ(view.Statistics.Points, SampleProject::ImageWidth * SampleProject::ImageHeight);
    VStatistics own;
    ASSERT_TRUE(view.CalcRecordStatistics(*record, nullptr, own));
    EXPECT_EQ(own.Max, view.Statistics.Max);
    EXPECT_EQ(own.MaxPos, view.Statistics.MaxPos);

    // A selected point: its own statistics, one point.
    record->Areas.Selected = 1;
    view.RefreshTempBuffer(record.get());
    EXPECT_TRUE(view.Statistics.Valid);
    EXPECT_EQ(view.Statistics.Points, 1);
    EXPECT_EQ(view.Statistics.MinPos, TPoint(SampleProject::ObjectCentreX, SampleProject::ObjectCentreY));
}

TEST_F(ViewFixture, SyncLabel)
{
    const auto labelColour = [&](int sync) {
        record->GetCurrentFrame()->Sync = sync;
        RunImageSteps(record.get());
        return view.ViewBitmap->Canvas()->Pixel(4, 4);
    };
    EXPECT_EQ(labelColour(0), TColor(0xC0C0C0));
    EXPECT_EQ(labelColour(7), TColor(0xFFD0D0));
    EXPECT_EQ(labelColour(FrameNoValue), ColorToRGB(clBtnFace));
}

// The view bitmap is kept from one refresh to the next and only the parts
// that change are drawn again: after each change it holds what a view drawn
// from nothing holds.
TEST_F(ViewFixture, AKeptViewMatchesOneDrawnAfresh)
{
    struct Step {
        const char* what;
        int sync, zoom, width;
    };
    const Step steps[] = {
        {"first", 5, 100, 700},        {"label gone", FrameNoValue, 100, 700}, {"label back", -3, 100, 700},
        {"smaller", -3, 50, 700},      {"wider view", FrameNoValue, 50, 760},  {"larger", 12345678, 150, 760},
        {"again", 12345678, 150, 760},
    };
    for (const Step& step : steps) {
        record->GetCurrentFrame()->Sync = step.sync;
        view.ZoomState.Zoom = step.zoom;
        RunImageSteps(record.get(), step.width);
        TThermogramView fresh;
        fresh.AllocateView();
        fresh.ZoomState = view.ZoomState;
        fresh.RefreshTempBuffer(record.get());
        fresh.RefreshImageBitmap(record.get());
        fresh.RefreshViewBitmap(record.get(), step.width, 420);
        ASSERT_EQ(fresh.ViewBitmap->Width(), view.ViewBitmap->Width());
        int differing = 0;
        for (int y = 0; y < 420; ++y)
            for (int x = 0; x < step.width; ++x)
                differing += view.ViewBitmap->ScanLine(y)[x] != fresh.ViewBitmap->ScanLine(y)[x];
        EXPECT_EQ(differing, 0) << step.what;
    }
}

// A frame shown one to one wholly inside the view is drawn straight onto
// the screen, and onto the view only when something reads it. Through frame
// changes, a view-only refresh, smoothing, a resize that no longer holds the
// frame and back, the screen the window keeps with labels, areas and
// markers, the view under them and the frame bitmap that exports read stay
// what copying a view drawn from nothing gives.
TEST_F(ViewFixture, FrameDrawnStraightOntoTheViewLooksTheSame)
{
    VFrame second = *record->GetCurrentFrame();
    for (auto& sample : second.Samples) sample = std::uint16_t(std::min(sample + 300, 65535));
    record->Frames.Add(second);
    record->Frames.GetFrame(0)->Sync = 4;
    record->Frames.GetFrame(1)->Sync = -2;
    constexpr int H = 420;
    struct Step {
        const char* what;
        int frame, width;
        bool imageStep, smooth;
        bool look;  // view and frame bitmap read afterwards, which draws the frame onto the view
    };
    const Step steps[] = {
        {"first", 0, 700, true, false, true},        {"straight", 0, 700, true, false, true},
        {"next frame", 1, 700, true, false, false},  {"view only", 1, 700, false, false, true},
        {"smoothed", 0, 700, true, true, true},      {"plain again", 1, 700, true, false, false},
        {"too narrow", 1, 360, false, false, true},  {"wide again", 0, 700, true, false, false},
        {"resized after", 1, 720, true, false, true},
    };
    // Reading the view first draws the frame onto it, so this screen is a copy.
    const auto screenOf = [&](TThermogramView& v) {
        auto screen = std::make_unique<TBitmap>(v.ViewBitmap->Width(), H);
        v.RefreshView(record.get(), screen->Canvas());
        v.RefreshOverlays(record.get(), screen->Canvas());
        return screen;
    };
    // The window's screen lives on from step to step, as the paint box's does.
    std::unique_ptr<TBitmap> kept;
    for (const Step& step : steps) {
        record->Frames.SetCurrentIndex(step.frame);
        view.FilterSettings.SmoothStretch = step.smooth;
        if (step.imageStep) {
            view.RefreshTempBuffer(record.get());
            view.RefreshImageBitmap(record.get());
        }
        view.RefreshViewBitmap(record.get(), step.width, H);
        TThermogramView fresh;
        fresh.AllocateView();
        fresh.FilterSettings = view.FilterSettings;
        fresh.TempIcons = view.TempIcons;
        fresh.RefreshTempBuffer(record.get());
        fresh.RefreshImageBitmap(record.get());
        fresh.RefreshViewBitmap(record.get(), step.width, H);
        if (!kept || kept->Width() != step.width) kept = std::make_unique<TBitmap>(step.width, H);
        view.RefreshView(record.get(), kept->Canvas());
        view.RefreshOverlays(record.get(), kept->Canvas());
        const auto expected = screenOf(fresh);
        int differing = 0;
        for (int y = 0; y < H; ++y)
            differing += std::memcmp(kept->ScanLine(y), expected->ScanLine(y), std::size_t(step.width) * 4) != 0;
        EXPECT_EQ(differing, 0) << step.what;
        if (!step.look) continue;
        for (int y = 0; y < H; ++y)
            differing += std::memcmp(view.ViewBitmap->ScanLine(y), fresh.ViewBitmap->ScanLine(y),
                                     std::size_t(step.width) * 4) != 0;
        EXPECT_EQ(differing, 0) << step.what << ": the view under the overlays";
        TBitmap frame(SampleProject::ImageWidth, SampleProject::ImageHeight);
        DrawThermogram(&frame, record.get(), fresh.ImageFiltered(), 0);
        for (int y = 0; y < SampleProject::ImageHeight; ++y)
            ASSERT_EQ(std::memcmp(frame.ScanLine(y), view.ImageBitmap->ScanLine(y), SampleProject::ImageWidth * 4), 0)
                << step.what << ": frame bitmap row " << y;
    }
}

// Rectangles and squares are read as blocks of the buffer; their
// statistics are those of the listed pixels, field by field (the average
// summed in another order, to its last places), wherever the shape lies:
// reversed, across the image's edge, beyond the mask field, empty, or over
// pixels without value.
TEST_F(ViewFixture, BlockAreasGiveTheStatisticsOfTheirListedPixels)
{
    record->Areas.Selected = -1;
    RunImageSteps(record.get());
    view.TempBuffer->Values()[std::size_t(50) * SampleProject::ImageWidth + 60] = FLT_MAX;
    struct Case {
        const char* what;
        signed char kind;
        int v[4];
    };
    const Case cases[] = {
        {"inside", AREA_RECTANGLE, {40, 30, 120, 90}},
        {"reversed", AREA_RECTANGLE, {120, 90, 40, 30}},
        {"across the right edge", AREA_RECTANGLE, {350, 10, 500, 60}},
        {"left of the image", AREA_RECTANGLE, {-30, -20, 10, 15}},
        {"beyond the mask", AREA_RECTANGLE, {2500, 1900, 2700, 2100}},
        {"outside the image only", AREA_RECTANGLE, {400, 300, 420, 310}},
        {"empty", AREA_RECTANGLE, {40, 30, 40, 90}},
        {"square", AREA_SQUARE, {100, 80, 21, 0}},
        {"negative square", AREA_SQUARE, {100, 80, -21, 0}},
        {"square over the corner", AREA_SQUARE, {2, 3, 30, 0}},
    };
    for (const Case& c : cases) {
        VArea area{static_cast<byte>(c.kind)};
        area.Count = c.kind == AREA_SQUARE ? 3 : 4;
        std::copy(std::begin(c.v), std::end(c.v), area.Values);
        const std::vector<TPoint> listed = AreaPixelList(area);
        VStatistics expected, got;
        const bool valid = BufferStatistics(*view.TempBuffer, listed.data(), int(listed.size()), expected);
        EXPECT_EQ(view.CalcStatistics(record.get(), &area, got), valid) << c.what;
        EXPECT_EQ(got.Valid, expected.Valid) << c.what;
        if (!valid) continue;
        EXPECT_EQ(got.Points, expected.Points) << c.what;
        EXPECT_EQ(got.ValidPoints, expected.ValidPoints) << c.what;
        EXPECT_FLOAT_EQ(got.Average, expected.Average) << c.what;
        EXPECT_EQ(got.Min, expected.Min) << c.what;
        EXPECT_EQ(got.MinPos, expected.MinPos) << c.what;
        EXPECT_EQ(got.Max, expected.Max) << c.what;
        EXPECT_EQ(got.MaxPos, expected.MaxPos) << c.what;
    }
}

// Each filter writes its own buffer; without one the converted image serves
// directly, and switching a filter off goes back to it.
TEST_F(ViewFixture, FiltersFeedStatisticsAndImageWithoutCopies)
{
    record->Areas.Selected = -1;
    view.FilterSettings.TempFilter = fltErode;
    view.FilterSettings.ImageFilter = fltDilate;
    RunImageSteps(record.get());
    VTempBuffer eroded, dilated;
    ASSERT_TRUE(eroded.Filter(view.TempBuffer.get(), fltErode));
    ASSERT_TRUE(dilated.Filter(view.TempBuffer.get(), fltDilate));
    // A pixel where erosion changes the value.
    int x = 0;
    const int y = SampleProject::ObjectCentreY;
    while (x < SampleProject::ImageWidth && eroded.Get(x, y) == view.TempBuffer->Get(x, y)) ++x;
    ASSERT_LT(x, SampleProject::ImageWidth);
    EXPECT_EQ(view.TempFiltered(), view.TempFilteredBuffer.get());
    EXPECT_EQ(view.GetTemperature(x, y), eroded.Get(x, y));
    TBitmap expected(SampleProject::ImageWidth, SampleProject::ImageHeight);
    DrawThermogram(&expected, record.get(), &dilated, 0);
    for (int row = 0; row < SampleProject::ImageHeight; ++row)
        ASSERT_EQ(std::memcmp(expected.ScanLine(row), view.ImageBitmap->ScanLine(row), SampleProject::ImageWidth * 4),
                  0);

    view.FilterSettings.TempFilter = fltNone;
    view.FilterSettings.ImageFilter = fltNone;
    RunImageSteps(record.get());
    EXPECT_EQ(view.TempFiltered(), view.TempBuffer.get());
    EXPECT_EQ(view.ImageFiltered(), view.TempBuffer.get());
    EXPECT_EQ(view.GetTemperature(x, y), view.TempBuffer->Get(x, y));
}

// The statistics of any thermogram over the view's kept buffers equal the
// window's own of the same frame and filter, every field to the bit, as the
// filter is switched on, changed and off again and the frame moves on.
TEST_F(ViewFixture, RecordStatisticsMatchTheWindowsAsFiltersChange)
{
    record->Areas.Selected = -1;
    ASSERT_GT(record->Frames.GetCount(), 1);
    const byte filters[] = {fltNone, fltMedian3, fltErode, fltNone, fltAverage5, fltNone};
    int step = 0;
    for (const byte filter : filters) {
        SCOPED_TRACE(int(filter));
        record->Frames.SetCurrentIndex(step++ % record->Frames.GetCount());
        view.FilterSettings.TempFilter = filter;
        view.RefreshTempBuffer(record.get());
        const VStatistics& want = view.Statistics;
        VStatistics got;
        ASSERT_TRUE(view.CalcRecordStatistics(*record, nullptr, got));
        ASSERT_TRUE(want.Valid);
        EXPECT_EQ(got.Points, want.Points);
        EXPECT_EQ(got.ValidPoints, want.ValidPoints);
        EXPECT_EQ(std::memcmp(&got.Average, &want.Average, sizeof got.Average), 0);
        EXPECT_EQ(std::memcmp(&got.Min, &want.Min, sizeof got.Min), 0);
        EXPECT_EQ(std::memcmp(&got.Max, &want.Max, sizeof got.Max), 0);
        EXPECT_EQ(got.MinPos, want.MinPos);
        EXPECT_EQ(got.MaxPos, want.MaxPos);
    }
}
