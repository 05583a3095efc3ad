// The camera window's live frames: measurement, frame dropping, alarm check
// and the live image with its palette bar, on frames put into the live
// record and on the camera simulator's stream. Time is the scripted clock.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <cfloat>
#include <cmath>
#include <optional>

#include "camera/AlarmMessageForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/FrameRates.h"
#include "camera/QM2ConnectForm.h"
#include "core/records/ViewParams.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "core/text/Units.h"
#include "core/thermal/TempBuffer.h"
#include "platform/forms/ScriptedServices.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Graphics.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "tools/camsim/CamSim.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/PaletteScale.h"
#include "view/draw/Thermogram.h"
#include "tests/support/SourceDir.h"

namespace {

using Bytes = std::vector<byte>;

class LiveViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        form = QM2ConnectForm;
    }
    void TearDown() override
    {
        form->CloseLink();
        Pump(20);
        Application->DestroyForms();
    }

    // A frame of the given data mode whose samples are values, row by row;
    // with data mode 2 the live buffer holds the samples as they are.
    void SetFrame(int w, int h, byte mode, const std::vector<std::uint16_t>& values)
    {
        VFrame f;
        ASSERT_TRUE(f.SetGeometry(w, h, TRect(0, 0, w, h)));
        f.DataMode = mode;
        for (int i = 0; i < w * h; ++i) f.SetPixelByIndex(i, values[std::size_t(i)]);
        form->LiveRecord.Frames.Clear();
        ASSERT_GE(form->LiveRecord.Frames.Add(f), 0);
    }
    // A live calibration under which code 256 (t + 20) of a normal frame
    // reads t degrees (whole degrees exactly), seen with emissivity 1 at 1 m.
    void UseDegreesCalibration()
    {
        VCalib& c = form->LiveRecord.Calib;
        c.Clear();
        c.TMin = -20;
        c.TMax = 200;
        for (int i = 0; i < VCalib::TableSize; ++i) c.Table[i] = float(i - 20);
        form->LiveRecord.MeasureParams.Clear();
        form->LiveRecord.MeasureParams.Emis = 1;
    }
    static std::uint16_t Code(int degrees) { return std::uint16_t(256 * (degrees + 20)); }
    void AddPoint(int x, int y, bool visible = true)
    {
        VArea a(AREA_POINT);
        a.Count = 2;
        a.Values[0] = x;
        a.Values[1] = y;
        a.Visible = visible;
        VAreasList& list = form->LiveRecord.Areas;
        list.Areas[list.Count++] = a;
    }
    std::uint32_t Pixel(int x, int y) const { return form->PreviewPaintBox->Buffer().ScanLine(y)[x] & 0xFFFFFF; }
    // Whether anything in the square of side 2 r round (x, y) differs from colour.
    bool Drawn(int x, int y, int r, std::uint32_t colour) const
    {
        for (int yy = std::max(0, y - r); yy < std::min(480, y + r); ++yy)
            for (int xx = std::max(0, x - r); xx < std::min(640, x + r); ++xx)
                if (Pixel(xx, yy) != colour) return true;
        return false;
    }

    ScriptedServices services;
    TQM2ConnectForm* form = nullptr;
};

TEST_F(LiveViewTest, MeasurementOfFramesWithoutValueWithTiesAndAtTheBorder)
{
    // No pixel with a value: a temperature frame without calibration.
    SetFrame(4, 3, fdmNormal, std::vector<std::uint16_t>(12, 1000));
    form->LiveRecord.ViewParams.SubRangeAuto = true;
    form->LiveRecord.ViewParams.SubRangeMin = 20;
    form->LiveRecord.ViewParams.SubRangeMax = 30;
    Preferences.AlarmLimits = {FLT_MAX - 1, -FLT_MAX, 1, 1};
    form->Streaming = true;
    form->CursorX = form->CursorY = 1;
    AddPoint(1, 1);
    ASSERT_TRUE(form->UpdateMeasurement());
    const VLiveMeasurement& m = form->Measurement;
    EXPECT_FALSE(m.Valid);
    EXPECT_EQ(m.TMin, FLT_MAX);
    EXPECT_EQ(m.TMax, -FLT_MAX);
    EXPECT_EQ(m.TAvg, FLT_MAX);
    EXPECT_EQ(m.TMinX, -1);
    EXPECT_EQ(m.TMaxY, -1);
    EXPECT_EQ(form->CursorValue, FLT_MAX);
    EXPECT_EQ(form->PointValues[0], FLT_MAX);
    EXPECT_EQ(form->LiveRecord.ViewParams.SubRangeMin, 20);
    EXPECT_EQ(form->LiveRecord.ViewParams.SubRangeMax, 30);
    EXPECT_FALSE(AlarmMessageForm->AlarmOn);

    // Raw samples: ties go to the first pixel in row order; the cursor reads
    // one pixel; points read by linear index, outside the image nothing.
    SetFrame(4, 3, fdmRaw, {5, 9, 1, 9,  //
                            1, 7, 3, 2,  //
                            4, 9, 6, 8});
    form->LiveRecord.Areas.Clear();
    AddPoint(1, 1);  // 7
    AddPoint(5, 0);  // index 5: the pixel (1, 1)
    AddPoint(0, 3);  // index 12: outside
    form->CursorX = 0;
    form->CursorY = 0;
    form->Streaming = false;
    ASSERT_TRUE(form->UpdateMeasurement());
    EXPECT_TRUE(m.Valid);
    EXPECT_EQ(m.TMin, 1);
    EXPECT_EQ(std::make_pair(m.TMinX, m.TMinY), std::make_pair(2, 0));
    EXPECT_EQ(m.TMax, 9);
    EXPECT_EQ(std::make_pair(m.TMaxX, m.TMaxY), std::make_pair(1, 0));
    EXPECT_FLOAT_EQ(m.TAvg, 64.0f / 12);
    EXPECT_EQ(form->CursorValue, 5);
    EXPECT_EQ(form->PointValues[0], 7);
    EXPECT_EQ(form->PointValues[1], 7);
    EXPECT_EQ(form->PointValues[2], FLT_MAX);
    // No sub-range change outside temperature frames.
    EXPECT_EQ(form->LiveRecord.ViewParams.SubRangeMin, 20);

    // The 3 x 3 window of temperature frames keeps to the pixels inside.
    VTempBuffer buffer;
    buffer.Width = 3;
    buffer.Height = 2;
    const float values[] = {1, 2, 3, 4, FLT_MAX, 6};
    std::copy(std::begin(values), std::end(values), buffer.Values());
    EXPECT_FLOAT_EQ(AverageAround(buffer, 0, 0, 1), (1 + 2 + 4) / 3.0f);
    EXPECT_FLOAT_EQ(AverageAround(buffer, 2, 1, 1), (2 + 3 + 6) / 3.0f);
    EXPECT_EQ(AverageAround(buffer, 4, 3, 1), FLT_MAX);

    // No frame: nothing changes.
    form->LiveRecord.Frames.Clear();
    EXPECT_FALSE(form->UpdateMeasurement());
    EXPECT_EQ(m.TMax, 9);
}

TEST_F(LiveViewTest, AverageOfManyPixelsKeepsItsPrecision)
{
    // 1024 x 1024 values of 1000.1: a single-precision sum loses the average.
    const int n = 1024 * 1024;
    std::vector<float> values(std::size_t(n), 1000.1f);
    values[12345] = 999.0f;
    const VLiveMeasurement m = MeasureValues(values.data(), 1024, 1024);
    EXPECT_NEAR(m.TAvg, 1000.1, 0.001);
    EXPECT_EQ(m.TMinX, 12345 % 1024);
}

TEST_F(LiveViewTest, SceneRangeFollowsByATenthOutsideTheDeadBand)
{
    VViewParams view;
    view.SubRangeMin = 20;
    view.SubRangeMax = 30;
    FollowSceneRange(view, -32, 1800, 0, 100);  // targets -2 and 102
    EXPECT_FLOAT_EQ(view.SubRangeMin, 17.8f);
    EXPECT_FLOAT_EQ(view.SubRangeMax, 37.2f);
    // Inside the dead band nothing moves.
    view.SubRangeMin = -2.1f;
    view.SubRangeMax = 102.1f;
    FollowSceneRange(view, -32, 1800, 0, 100);
    EXPECT_NEAR(view.SubRangeMin, -2.1f, 1e-5);
    EXPECT_NEAR(view.SubRangeMax, 102.1f, 1e-5);
    // A range without value takes the targets, kept inside the calibration.
    view.SubRangeMin = FLT_MAX;
    FollowSceneRange(view, 0, 50, 0, 100);
    EXPECT_FLOAT_EQ(view.SubRangeMin, 0);
    EXPECT_FLOAT_EQ(view.SubRangeMax, 50);
}

TEST_F(LiveViewTest, SlowHandlingCostsNoLaterFrame)
{
    VFrame f;
    f.SetGeometry(4, 3, TRect(0, 0, 4, 3));
    Bytes e(std::size_t(f.GetTagSize()));
    f.MakeTag(e.data(), int(e.size()));
    // Handling that takes longer than the camera's frame period (a busy
    // machine) drops nothing that came after it: no newer frame waited.
    struct Case {
        std::uint32_t handlingMs;
        int frames;
    } cases[] = {{95, 9}, {30, 8}, {5, 6}};
    form->SetLinkState(lsReady);
    for (const Case& c : cases) {
        int handled = 0;
        form->HandOvers.UpdateMeasurement = [&] {
            services.Clock.Advance(c.handlingMs);
            return true;
        };
        form->HandOvers.RefreshLive = [&] { ++handled; };
        for (int k = 0; k < c.frames; ++k) form->ProcessTag(e.data(), 0);
        EXPECT_EQ(handled, c.frames) << c.handlingMs << " ms";
    }
}

TEST_F(LiveViewTest, AlarmLimitsRaiseTheAlarmWindowOnlyWhileStreaming)
{
    UseDegreesCalibration();
    SetFrame(2, 1, fdmNormal, {Code(10), Code(50)});
    ASSERT_TRUE(form->UpdateMeasurement());
    ASSERT_FLOAT_EQ(form->Measurement.TMin, 10.0f);
    ASSERT_FLOAT_EQ(form->Measurement.TMax, 50.0f);
    AlarmLimits& limits = Preferences.AlarmLimits;
    struct Case {
        AlarmLimits limits;
        bool streaming;
        const char* shown;  // empty: no alarm
    } cases[] = {
        {{10, 50, 1, 1}, true, "Tmin = "},     // both at their limits: the low one first
        {{10, FLT_MAX, 1, 1}, true, "Tmin = "},  // equality counts
        {{0, 50, 1, 1}, true, "Tmax = "},
        {{10, 50, 0, 0}, true, ""},            // output bytes off
        {{FLT_MAX, FLT_MAX, 1, 1}, true, ""},  // limits off
        {{10, 50, 1, 1}, false, ""},           // stream stopped
        {{9, 51, 1, 1}, true, ""},
    };
    for (const Case& c : cases) {
        AlarmMessageForm->Clear();
        limits = c.limits;
        form->Streaming = c.streaming;
        ASSERT_TRUE(form->UpdateMeasurement());
        const std::string info = AlarmMessageForm->Info2Label->text().toStdString();
        EXPECT_EQ(AlarmMessageForm->AlarmOn, *c.shown != 0) << c.limits.Low << " " << c.limits.High;
        EXPECT_EQ(info.substr(0, 7), c.shown);
        EXPECT_EQ(AlarmMessageForm->Visible(), *c.shown != 0);
    }
    // The first raise wins until the user closes the window; then a new one comes.
    limits = {10, 50, 0, 1};
    form->Streaming = true;
    AlarmMessageForm->Clear();
    form->UpdateMeasurement();
    EXPECT_EQ(AlarmMessageForm->Info2Label->text().toStdString(), "Tmax = 50.0 °C");
    limits = {10, 50, 1, 1};
    form->UpdateMeasurement();
    EXPECT_EQ(AlarmMessageForm->Info2Label->text().toStdString(), "Tmax = 50.0 °C");
    AlarmMessageForm->CloseBitBtn->click();
    EXPECT_FALSE(AlarmMessageForm->Visible());
    EXPECT_TRUE(AlarmMessageForm->Info2Label->text().isEmpty());
    form->UpdateMeasurement();
    EXPECT_EQ(AlarmMessageForm->Info2Label->text().toStdString(), "Tmin = 10.0 °C");

    // Codes of the raw data modes are no temperatures: no limit is compared
    // with them, however far beyond it they lie.
    for (const byte mode : {byte(fdmRaw), byte(fdmN1P)}) {
        SCOPED_TRACE(int(mode));
        AlarmMessageForm->Clear();
        SetFrame(2, 1, mode, {3, 3375});
        ASSERT_TRUE(form->UpdateMeasurement());
        ASSERT_TRUE(form->Measurement.Valid);
        EXPECT_FALSE(AlarmMessageForm->AlarmOn);
        EXPECT_FALSE(AlarmMessageForm->Visible());
        EXPECT_TRUE(AlarmMessageForm->Info2Label->text().isEmpty());
    }
}

TEST_F(LiveViewTest, CameraAlarmOutputsFollowTheCameraLimitsAndGoToTheCamera)
{
    const VAlarmsConfig none;
    struct Case {
        float low, high;
        int lowType, highType;
        std::int32_t state;
    } cases[] = {
        {10, 50, 1, 1, 2 | 4}, {10, 50, 2, 2, 1}, {10, 50, 3, 0, 1 | 2}, {10, 50, 0, 3, 1 | 4},
        {9, 51, 3, 3, 0},      {10, 50, 4, 7, 0},
    };
    for (const Case& c : cases) {
        VAlarmsConfig a;
        a.LowLimit = c.low;
        a.HighLimit = c.high;
        a.LowType = std::int8_t(c.lowType);
        a.HighType = std::int8_t(c.highType);
        EXPECT_EQ(AlarmOutputState(a, 10, 50), c.state) << c.lowType << " " << c.highType;
    }

    // A camera with alarms: the order goes out while the state differs from
    // what the camera reported, and the camera's limits raise the window.
    VCamSimOptions o;
    o.Width = 32;
    o.Height = 24;
    VCamSim sim(o);
    ASSERT_TRUE(sim.Start());
    UseCamSim(sim.Port());
    form->ConnOpenBtnClick();
    // camsim may answer within the same pass of the event loop, so the
    // conversation can already be past its first step.
    ASSERT_TRUE(WaitUntil([&] { return form->LinkState >= lsWaitDeviceParams; }));
    form->SetLinkState(lsSDCard);  // the conversation out of the way
    form->CameraHasAlarms = [](byte) { return true; };
    UseDegreesCalibration();
    SetFrame(2, 1, fdmNormal, {Code(10), Code(50)});
    form->AlarmsConfig.LowLimit = 10;
    form->AlarmsConfig.HighLimit = 60;
    form->AlarmsConfig.LowType = 1;
    Preferences.AlarmLimits = {FLT_MAX, FLT_MAX, 1, 1};
    form->Streaming = true;
    ASSERT_TRUE(form->UpdateMeasurement());
    EXPECT_TRUE(sim.WaitForOrder(Tag::ORD_SETALARMSOUTPUT));
    EXPECT_EQ(AlarmMessageForm->Info2Label->text().toStdString(), "Tmin = 10.0 °C");
    // Once the camera reports the state, nothing more is sent.
    form->AlarmsOutput.State = 2;
    const std::size_t sent = sim.Orders().size();
    form->UpdateMeasurement();
    Pump(50);
    EXPECT_EQ(sim.Orders().size(), sent);

    // Raw codes 10 and 50 are no temperatures at the limits: the outputs go
    // off, and the window stays closed.
    AlarmMessageForm->Clear();
    SetFrame(2, 1, fdmRaw, {10, 50});
    const std::size_t before = sim.OrderElements(Tag::ORD_SETALARMSOUTPUT).size();
    ASSERT_TRUE(form->UpdateMeasurement());
    ASSERT_TRUE(WaitUntil([&] { return sim.OrderElements(Tag::ORD_SETALARMSOUTPUT).size() > before; }));
    VAlarmsOutput off;
    ASSERT_TRUE(off.ReadTag(sim.OrderElements(Tag::ORD_SETALARMSOUTPUT).back().data() + 8)) << "the state element";
    EXPECT_EQ(off.State, 0);
    EXPECT_FALSE(AlarmMessageForm->AlarmOn);
}

TEST_F(LiveViewTest, PreviewZoomMapsTheCentreAndShowsTheMiddleOfTheImage)
{
    SetFrame(320, 240, fdmRaw, std::vector<std::uint16_t>(320 * 240, 0));
    // A bitmap whose pixels name their own position.
    form->PreviewBitmap->SetSize(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) form->PreviewBitmap->ScanLine(y)[x] = std::uint32_t(x << 8 | y);
    struct Case {
        byte zoom;
        int x0, y0, x1, y1;
    } cases[] = {{0, 0, 0, 319, 239}, {1, 80, 60, 239, 179}, {2, 120, 90, 199, 149}};
    for (const Case& c : cases) {
        form->ZoomCode = c.zoom;
        form->PreviewPaintBoxPaint();
        EXPECT_EQ(Pixel(0, 0), std::uint32_t(c.x0 << 8 | c.y0)) << int(c.zoom);
        EXPECT_EQ(Pixel(639, 479), std::uint32_t(c.x1 << 8 | c.y1)) << int(c.zoom);
        EXPECT_EQ(form->ImageToPreview(160, 120), TPoint(320, 240));
        EXPECT_EQ(form->PreviewToImage(320, 240), TPoint(160, 120));
    }
    // Zoom 2: one image pixel is 8 screen pixels; points off the screen clamp.
    EXPECT_EQ(form->ImageToPreview(161, 121), TPoint(328, 248));
    EXPECT_EQ(form->ImageToPreview(0, 239), TPoint(0, 479));
}

TEST_F(LiveViewTest, MarkersMoveAtMostTwiceASecond)
{
    SetFrame(320, 240, fdmRaw, std::vector<std::uint16_t>(320 * 240, 0));
    form->PreviewBitmap->SetSize(320, 240);
    ClearBitmap(form->PreviewBitmap.get(), 0x202020);
    const std::uint32_t ground = 0x202020;
    VLiveMeasurement& m = form->Measurement;
    m.Valid = true;
    m.TMin = 1;
    m.TMax = 2;
    m.TMinX = m.TMaxX = 40;  // screen (80, 80)
    m.TMinY = m.TMaxY = 40;
    form->PreviewPaintBoxPaint();  // the first paint starts the clock: no marker yet
    EXPECT_FALSE(Drawn(80, 80, 30, ground));
    services.Clock.Advance(500);
    form->PreviewPaintBoxPaint();
    EXPECT_TRUE(Drawn(80, 80, 30, ground));
    m.TMinX = m.TMaxX = 240;  // screen (480, 320)
    m.TMinY = m.TMaxY = 160;
    for (std::uint32_t step : {100u, 399u}) {
        services.Clock.Advance(step);
        form->PreviewPaintBoxPaint();
        EXPECT_TRUE(Drawn(80, 80, 30, ground)) << step;
        EXPECT_FALSE(Drawn(480, 320, 30, ground)) << step;
    }
    services.Clock.Advance(1);
    form->PreviewPaintBoxPaint();
    EXPECT_FALSE(Drawn(80, 80, 30, ground));
    EXPECT_TRUE(Drawn(480, 320, 30, ground));
    // A measurement that is not valid draws no marker at all.
    m.Valid = false;
    form->PreviewPaintBoxPaint();
    EXPECT_FALSE(Drawn(480, 320, 30, ground));
}

TEST_F(LiveViewTest, CursorAndPointLabelsAreDrawnOnlyForVisiblePointsFromIndexOne)
{
    SetFrame(320, 240, fdmRaw, std::vector<std::uint16_t>(320 * 240, 0));
    form->PreviewBitmap->SetSize(320, 240);
    const std::uint32_t ground = 0x202020;
    ClearBitmap(form->PreviewBitmap.get(), ground);
    AddPoint(20, 20);           // index 0: never drawn
    AddPoint(100, 20);          // drawn
    AddPoint(200, 20, false);   // hidden
    VArea line(AREA_LINE);      // not a point
    line.Count = 4;
    line.Values[0] = 20;
    line.Values[1] = 200;
    line.Values[2] = 60;
    line.Values[3] = 200;
    line.Visible = true;
    form->LiveRecord.Areas.Areas[form->LiveRecord.Areas.Count++] = line;
    for (float& v : form->PointValues) v = 25;
    form->CursorX = 160;
    form->CursorY = 180;
    form->CursorValue = 31.5f;
    form->PreviewPaintBoxPaint();
    EXPECT_FALSE(Drawn(40, 40, 20, ground));
    EXPECT_TRUE(Drawn(200, 40, 20, ground));
    EXPECT_FALSE(Drawn(400, 40, 20, ground));
    EXPECT_FALSE(Drawn(80, 400, 20, ground));
    // The cursor's yellow box lies right and below the cursor.
    bool yellow = false;
    for (int y = 364; y < 380; ++y)
        for (int x = 324; x < 340; ++x) yellow |= Pixel(x, y) == 0xFFFF00;
    EXPECT_TRUE(yellow);
}

TEST_F(LiveViewTest, RawFramesUseThe14BitScaleAndTheFullScreenWindowTakesTheImage)
{
    auto centre = [&](byte mode, std::uint16_t sample) {
        SetFrame(8, 6, mode, std::vector<std::uint16_t>(48, sample));
        form->UpdateMeasurement();
        form->RefreshPreview();
        return Pixel(320, 240);
    };
    const std::uint32_t rawTop = centre(fdmRaw, 16383);
    EXPECT_EQ(rawTop, centre(fdmN1P, 65535));
    EXPECT_NE(rawTop, centre(fdmN1P, 16383));
    EXPECT_EQ(form->PreviewBitmap->Width(), 8);
    EXPECT_EQ(form->PreviewBitmap->Height(), 6);

    int shown = 0;
    form->HandOvers.ScreenPreviewVisible = [] { return true; };
    form->HandOvers.ScreenPreviewShow = [&](const TBitmap& image, byte zoom) {
        ++shown;
        EXPECT_EQ(image.Width(), 8);
        EXPECT_EQ(zoom, 0);
    };
    form->RefreshPreview();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFu);  // the placeholder on white
    EXPECT_NE(Pixel(320, 240), 0xFFFFFFu);
}

TEST_F(LiveViewTest, WithoutAFrameTheViewIsBlankAndItsButtonsDisabled)
{
    form->RefreshLive();
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFu);
    EXPECT_NE(Pixel(320, 240), 0xFFFFFFu);  // the placeholder picture
    for (QToolButton* b : {form->PalettePrevBtn, form->PaletteAutoBtn, form->ViewZoomX4Btn, form->ViewFullScreenBtn,
                           form->MeasureCursorsBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(form->PaletteIdxLabel->text().isEmpty());
    const TBitmap& bar = *form->ScaleBitmap;
    const std::uint32_t first = bar.ScanLine(0)[0];
    bool blank = true;
    for (int y = 0; y < bar.Height(); ++y)
        for (int x = 0; x < bar.Width(); ++x) blank &= bar.ScanLine(y)[x] == first;
    EXPECT_TRUE(blank);

    // Ready with a frame: the buttons come on; the palette's place in the list.
    SetFrame(8, 6, fdmRaw, std::vector<std::uint16_t>(48, 100));
    form->SetLinkState(lsReady);
    form->ZoomCode = 1;
    form->RefreshLive();
    EXPECT_TRUE(form->PaletteNextBtn->isEnabled());
    EXPECT_TRUE(form->ViewZoomX2Btn->isChecked());
    EXPECT_FALSE(form->ViewZoomX1Btn->isChecked());
    EXPECT_EQ(form->PaletteIdxLabel->text().toStdString(), "0");  // no palettes in the settings
    TColor colours[256] = {};
    Preferences.AddPalette(colours, "Grey", 7);
    form->LiveRecord.ViewParams.PaletteId = 7;
    form->RefreshPaletteBar();
    EXPECT_EQ(form->PaletteIdxLabel->text().toStdString(), "1");
}

TEST_F(LiveViewTest, CaptureRatesAreListedWithTheirDecimals)
{
    ASSERT_EQ(form->RecFPSCB->count(), 14);
    const char* expected[] = {"25", "20", "15", "13", "10", "5", "2", "1", "0.5", "0.2", "0.1", "0.05", "0.02", "0.01"};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(form->RecFPSCB->itemText(i).toStdString(), expected[i]) << i;
}

TEST_F(LiveViewTest, LiveStreamFromTheSimulatorShowsTheImageWithMarkersAndPaletteBar)
{
    VCamSimOptions o;
    o.Width = 160;
    o.Height = 120;
    o.Fps = 25;
    VCamSim sim(o);
    form->show();
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    // The cursor on the hot spot; markers appear half a second after the first paint.
    form->CursorX = 40;
    form->CursorY = 30;
    AddPoint(0, 0);
    AddPoint(120, 60);
    services.Clock.Advance(600);
    const std::uint32_t seen = form->ReceivedCounter;
    ASSERT_TRUE(WaitUntil([&] { return form->ReceivedCounter > seen + 3; }));
    EXPECT_TRUE(form->Measurement.Valid);
    EXPECT_GT(form->Measurement.TMax, form->Measurement.TMin);
    EXPECT_NE(form->CursorValue, FLT_MAX);
    // The hot and the cold spot of the pattern (the camera's parameters move them a little).
    EXPECT_GT(form->Measurement.TMax, 90);
    EXPECT_LT(form->Measurement.TMin, 0);
    EXPECT_NEAR(form->Measurement.TMaxX, 40, 16);
    EXPECT_NEAR(form->Measurement.TMinX, 120, 16);
    EXPECT_TRUE(form->PaletteAutoBtn->isEnabled());
    EXPECT_TRUE(form->PaletteAutoBtn->isChecked());
    // The display range has moved towards the scene's (its top is within the dead band).
    EXPECT_LT(form->LiveRecord.ViewParams.SubRangeMin, 0);
    EXPECT_EQ(form->LiveRecord.ViewParams.SubRangeMax, 100);
    const QImage shot = form->grab().toImage();
    const std::string file = std::string(QuirnBuildDir()) + "/camera-live.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(file)));
    std::printf("camera window live on the simulator: %s\n", file.c_str());
    form->ConnCloseBtnClick();
    ASSERT_TRUE(LinkReaches(form, lsClosed));
}

// Each data mode of the simulator's stream, seen under Kelvin and under
// Celsius with nothing received between: the raw modes' codes keep their
// digits and get no unit (the measure column's unit labels are empty, the
// cursor's and the points' labels on the picture stay as they were, the
// palette bar labels codes), while temperatures follow the unit.
TEST_F(LiveViewTest, RawModesShowCodesWithoutATemperatureUnit)
{
    VCamSim sim(VCamSimOptions{.Fps = 10, .Width = 64, .Height = 48});
    form->show();
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    form->ConnServiceBtn->click();
    AddPoint(0, 0);
    AddPoint(40, 30);
    form->CursorX = 20;
    form->CursorY = 10;

    struct Shown {
        QImage preview, bar;
        std::string units, values;
    };
    auto shown = [&](byte unit) {
        Preferences.GeneralPrefs.TempUnit = unit;
        form->RefreshMeasure();
        form->RefreshPaletteBar();
        form->PreviewPaintBoxPaint();
        Shown s{form->PreviewPaintBox->Buffer().Image().copy(), form->ScaleBitmap->Image().copy(), {}, {}};
        for (const QLabel* label : form->MeasureUnitLabels) s.units += "[" + label->text().toStdString() + "]";
        for (const QLabel* panel : {form->MeasureTCursPanel, form->MeasureTMinPanel, form->MeasureTMaxPanel})
            s.values += panel->text().toStdString() + " ";
        return s;
    };
    // The palette bar as the scale draws values of the mode, or temperatures.
    auto bar = [&](std::optional<byte> codes) {
        TBitmap b(form->ScaleBitmap->Width(), form->ScaleBitmap->Height());
        ClearBitmap(&b, clBtnHighlight);
        const VViewParams& view = form->LiveRecord.ViewParams;
        DrawPaletteScale(b.Canvas(), ThermogramPalette(view), &form->LiveRecord.Calib, &view, form->PaletteMarker,
                         codes);
        return b.Image().copy();
    };

    struct Mode {
        const char* name;
        QPushButton* button;
        byte dataMode;
        bool codes;
    };
    const Mode modes[] = {{"N2P (temperatures)", form->ModeN2PBtn, fdmNormal, false},
                          {"RAW", form->ModeRAWBtn, fdmRaw, true},
                          {"N1P", form->ModeN1PBtn, fdmN1P, true}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        mode.button->click();
        ASSERT_TRUE(WaitUntil([&] {
            const VFrame* frame = form->LiveRecord.GetCurrentFrame();
            return frame && frame->DataMode == mode.dataMode && form->Measurement.Valid;
        }));
        const std::uint32_t seen = form->ReceivedCounter;
        ASSERT_TRUE(WaitUntil([&] { return form->ReceivedCounter > seen + 2; }));
        ASSERT_NE(form->CursorValue, FLT_MAX);
        ASSERT_NE(form->PointValues[1], FLT_MAX);

        const Shown kelvin = shown(tuKelvin), celsius = shown(tuCelsius);
        EXPECT_EQ(kelvin.units, mode.codes ? "[][][][]" : "[K][K][K][K]");
        EXPECT_EQ(celsius.units, mode.codes ? "[][][][]" : "[°C][°C][°C][°C]");
        EXPECT_EQ(kelvin.values == celsius.values, mode.codes) << kelvin.values << "| " << celsius.values;
        EXPECT_EQ(kelvin.preview == celsius.preview, mode.codes) << "labels on the live picture";
        EXPECT_TRUE(kelvin.bar == bar(mode.codes ? std::optional<byte>(mode.dataMode) : std::nullopt));
        EXPECT_FALSE(kelvin.bar == bar(mode.codes ? std::nullopt : std::optional<byte>(mode.dataMode)));
    }
    Preferences.GeneralPrefs.TempUnit = tuCelsius;
    form->ConnCloseBtnClick();
    ASSERT_TRUE(LinkReaches(form, lsClosed));
}

}  // namespace
