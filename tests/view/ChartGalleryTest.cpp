// One picture of every chart, drawn from the sample project where it has the
// data, written to the build folder as charts-*.png for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/records/ChartRecords.h"
#include "core/records/QuirnRecord.h"
#include "core/records/TempConversion.h"
#include "core/text/Units.h"
#include "tests/support/TempDir.h"
#include "tests/view/ChartTestSupport.h"
#include "tools/SampleProject.h"
#include "view/draw/CalibrationCurve.h"
#include "view/draw/FireCharts.h"
#include "view/draw/HistogramChart.h"
#include "view/draw/LineGraph.h"
#include "view/draw/NucMaps.h"
#include "view/draw/TrendChart.h"
#include "tests/support/SourceDir.h"

namespace {

// Black through red and yellow to white, 0x00BBGGRR.
std::vector<TColor> IronPalette()
{
    // Red climbs first, then green, then blue, three steps per entry, with each clamped to 0..255.
    // Entry 85 is pure red (255, 0, 0), entry 100 gives (255, 45, 0), entry 170 is yellow (255,
    // 255, 0) and entry 255 reaches white.
    std::vector<TColor> p(256);
    for (int i = 0; i < 256; ++i) {
        const int r = std::min(255, i * 3), g = std::clamp(i * 3 - 255, 0, 255), b = std::clamp(i * 3 - 510, 0, 255);
        p[std::size_t(i)] = TColor(r) | TColor(g) << 8 | TColor(b) << 16;
    }
    return p;
}

// Fixture that gives each test the sample records, the loaded language and one known palette.
// Members are destroyed in reverse order, so the records go before the temporary directory and the
// language list is cleared last. still_ and sequence_ point into records_, which owns the objects.
class Gallery : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(language_.Loaded());
        // The palettes are global settings, so they are kept here before the clear and put back in
        // TearDown. With Iron as the sole entry, under id 1, the pictures do not depend on what
        // was installed before.
        savedPalettes_ = Preferences.Palettes;
        Preferences.Palettes.clear();
        const std::vector<TColor> iron = IronPalette();
        Preferences.AddPalette(iron.data(), "Iron", 1);
        records_ = SampleProject::MakeRecords(dir_.File("checklist.txt"));
        // Records are sorted by frame count: more than one frame makes the sequence, otherwise it
        // is the still image. Records of other types are passed over, and a later match replaces
        // an earlier one.
        for (auto& r : records_)
            if (auto* q = dynamic_cast<VQuirnRecord*>(r.get())) (q->Frames.GetCount() > 1 ? sequence_ : still_) = q;
        ASSERT_TRUE(still_ && sequence_);
    }
    void TearDown() override { Preferences.Palettes = savedPalettes_; }

    const VArea* AreaOf(const VQuirnRecord& record, VAreaKind kind) const
    {
        // The walk ends at the first null GetArea returns, so no area count is needed; the first
        // area of the wanted kind wins.
        for (int i = 0; const VArea* a = record.Areas.GetArea(i); ++i)
            if (a->Kind == kind) return a;
        return nullptr;
    }

    // Temperatures of frame i of the sequence.
    std::vector<float> Temperatures(int i) const
    {
        // Selecting the frame changes the shared sequence even though this method is const:
        // GetCurrentFrame below depends on it, and the index stays at i after the return.
        sequence_->Frames.SetCurrentIndex(i);
        // FLT_MAX stands for a pixel without a temperature; callers test for it before using a
        // value.
        std::vector<float> t(SampleProject::ImageWidth * SampleProject::ImageHeight, FLT_MAX);
        const VTempSource source{&sequence_->Calib, &sequence_->MeasureParams, &sequence_->Areas,
                                 sequence_->GetCurrentFrame()};
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(ConvertFrameToArray(source, t.data(), int(t.size())));
        return t;
    }

    static void Save(const TBitmap& b, const char* name)
    {
        // The file is read back and compared pixel by pixel, so a picture damaged on its way
        // through PNG fails the test without anyone looking at it.
        const std::string file = std::string(QuirnBuildDir()) + "/charts-" + name + ".png";
        b.SaveToFile(file);
        TBitmap back;
        back.LoadFromFile(file);
        EXPECT_EQ(back.Image(), b.Image()) << file;
    }

    LanguageScope language_;
    TempDir dir_;
    std::vector<PaletteEntry> savedPalettes_;
    std::vector<std::unique_ptr<VRecord>> records_;
    VQuirnRecord* still_ = nullptr;
    VQuirnRecord* sequence_ = nullptr;
};

constexpr float Background = 30.0f;  // degC below which a pixel radiates nothing

}  // namespace

TEST_F(Gallery, HistogramAndLineProfileOfTheStillImage)
{
    VHistogramRecord histogram(still_, AreaOf(*still_, AREA_RECTANGLE));
    // An empty histogram would still give a picture, but one that shows nothing worth looking at.
    ASSERT_GT(histogram.Count, 0);
    histogram.Settings.RangeLow = 15;
    histogram.Settings.RangeHigh = 75;
    ChartPicture h(640, 360);
    ASSERT_TRUE(DrawHistogram(h.Canvas, &h.Rect, &histogram));
    Save(h.Bitmap, "histogram");

    VLineGraphRecord profile(still_, AreaOf(*still_, AREA_LINE));
    // A profile needs at least two points to form a line.
    ASSERT_GT(profile.Count, 1);
    profile.Settings.ChartLow = 15;
    profile.Settings.ChartHigh = 75;
    ChartPicture p(640, 360);
    ASSERT_TRUE(DrawLineGraph(p.Canvas, &p.Rect, &profile));
    Save(p.Bitmap, "line-profile");
}

TEST_F(Gallery, TrendsOfTheSequence)
{
    const int n = sequence_->Frames.GetCount();
    std::vector<TrendSample> samples(std::size_t(n), TrendSample{});
    // Both start at the wrong extreme so that the first frame's values replace them.
    float low = FLT_MAX, high = -FLT_MAX;
    for (int i = 0; i < n; ++i) {
        const std::vector<float> t = Temperatures(i);
        double sum = 0;
        int count = 0;
        TrendSample& s = samples[std::size_t(i)];
        s.Minimum = FLT_MAX;
        s.Maximum = -FLT_MAX;
        for (float v : t)
            if (v != FLT_MAX) {
                sum += v;
                ++count;
                s.Minimum = std::min(s.Minimum, v);
                s.Maximum = std::max(s.Maximum, v);
            }
        // Guards the division below, and keeps the FLT_MAX start values out of the overall limits
        // when a frame has no temperatures at all.
        ASSERT_GT(count, 0);
        s.Average = float(sum / count);
        const VFrame* f = sequence_->Frames.GetFrame(i);
        s.Time = f->DateTime;
        s.TFpa = f->TFpa;
        s.TCas = f->TCas;
        // The sample project has no lamps or external sensors: a lamp lit in
        // the middle of the run and a contact sensor on the housing stand in.
        s.Lamp1 = i >= 8 && i < 20;
        // Overlaps the first lamp in frames 14 to 19, so the picture shows each lamp alone and
        // both together.
        s.Lamp2 = i >= 14 && i < 26;
        s.ExtSensorA = 25.0f + 0.9f * float(i);
        s.ExtSensorB = i == 17 ? 1900.0f : 28.0f;  // one reading beyond the sensor's range
        s.Valid = i != 11;                         // one frame without statistics
        // Only image temperatures set the scale. The sensor reading of 1900 is left out, as it
        // would squeeze the other curves flat.
        low = std::min(low, s.Minimum);
        high = std::max(high, s.Maximum);
    }
    VTrendSettings settings;
    // Rounds outward to whole degrees and adds two more, so the curves stay clear of the plot's
    // edges: 18.4 to 71.2 becomes 16 to 74.
    settings.LowerLimit = std::floor(low) - 2;
    settings.UpperLimit = std::ceil(high) + 2;
    settings.First = 0;
    settings.Last = n - 1;
    settings.SeriesVisible[8] = settings.SeriesVisible[9] = settings.SeriesVisible[10] = 0;
    settings.SeriesVisible[12] = settings.SeriesVisible[13] = 0;
    ChartPicture byFrame(720, 400);
    ASSERT_TRUE(DrawTrendGraph(byFrame.Canvas, &byFrame.Rect, samples.data(), n, &settings));
    Save(byFrame.Bitmap, "trend-by-frame");

    // The same settings are reused with the time axis switched on, so limits and visible series
    // match the first picture. The sequence has more than one frame, so front and back exist.
    settings.TimeScale = 1;
    settings.FullStart = samples.front().Time;
    settings.Start = samples.front().Time;
    settings.End = samples.back().Time;
    ChartPicture byTime(720, 400);
    ASSERT_TRUE(DrawTrendGraph(byTime.Canvas, &byTime.Rect, samples.data(), n, &settings));
    Save(byTime.Bitmap, "trend-by-time");
}

TEST_F(Gallery, FireAnalysisOfTheSequence)
{
    const int n = sequence_->Frames.GetCount();
    std::vector<FirePowerSample> power;
    // Declared outside the loop because the heat flux chart below draws what the last frame leaves
    // here.
    std::vector<float> flux;
    for (int i = 0; i < n; ++i) {
        const std::vector<float> t = Temperatures(i);
        // Refilled for each frame, so a pixel skipped below stays marked as having no value
        // instead of keeping the previous frame's flux.
        flux.assign(t.size(), FLT_MAX);
        double watts = 0;
        for (std::size_t k = 0; k < t.size(); ++k) {
            if (t[k] == FLT_MAX) continue;
            flux[k] = t[k] < Background ? 0.0f : float(RadiativeHeatFlux(t[k], Background));
            // A pixel covers 0.1 m by 0.1 m, or 0.01 square metres: a flux of 500 adds 5 W, and
            // 100 such pixels make 500 W, stored below as 0.5 kW.
            watts += flux[k] * 0.01;  // 10 cm pixels
        }
        power.push_back({float(watts / 1000.0), sequence_->Frames.GetFrame(i)->DateTime});
    }
    const FluxRange range{0, 500, 10, 1};
    ChartPicture f(640, 360);
    ASSERT_TRUE(DrawHeatFluxChart(f.Canvas, &f.Rect, flux.data(), int(flux.size()), &sequence_->ViewParams, &range));
    Save(f.Bitmap, "heat-flux");

    ChartPicture p(640, 360);
    ASSERT_TRUE(DrawFirePowerChart(p.Canvas, &p.Rect, power.data(), n, 20));
    Save(p.Bitmap, "fire-power");

    ChartPicture m(320, 120);
    ASSERT_TRUE(DrawCenteredMessage(m.Canvas, &m.Rect, "BRAK DANYCH"));
    Save(m.Bitmap, "fire-message");
}

TEST_F(Gallery, CalibrationCurveAndCorrectionMaps)
{
    ChartPicture c(560, 320);
    ASSERT_TRUE(DrawCalibrationCurve(c.Canvas, &c.Rect, &still_->Calib));
    Save(c.Bitmap, "calibration-curve");

    // The sample project carries no correction data: a vignetted gain table
    // with a dead column and scattered defective pixels, and offsets that
    // drift across the detector.
    const int w = 384, h = 288;
    std::vector<std::uint16_t> gains(std::size_t(w * h));
    std::vector<std::int16_t> offsets(std::size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance from the centre as a share of the half diagonal: 0 in the middle, 1 in the
            // corner at (0, 0). The gain factor then grows from 0.97 to 1.05.
            const double r = std::hypot(x - w / 2.0, y - h / 2.0) / std::hypot(w / 2.0, h / 2.0);
            std::uint16_t g = std::uint16_t(VNucData::UnitGain * (0.97 + 0.08 * r * r));
            // The defects come from a fixed formula, not a random generator, so the picture is the
            // same on every run.
            if (x == 301 || (x * 7 + y * 13) % 2003 == 0) g = VNucData::NoResponse;
            gains[std::size_t(y * w + x)] = g;
            // Runs from -96 + 0 - 8 = -104 at the left to 95 + 15 - 8 = 102 at the right, which
            // fits the -110 to 110 drawn below.
            offsets[std::size_t(y * w + x)] = std::int16_t((x - w / 2) / 2 + (y % 16) - 8);
        }
    VNucData nuc;
    // Both tables are given away here and must not be read afterwards.
    ASSERT_TRUE(nuc.SetTables(std::move(gains), std::move(offsets)));
    const PaletteEntry* palette = Preferences.GetPalette(1);
    ASSERT_TRUE(palette);
    std::uint32_t colours[256];
    std::copy(palette->Colours, palette->Colours + 256, colours);
    TBitmap gainMap(420, 320), offsetMap(420, 320);
    ASSERT_TRUE(DrawNucGainMap(&gainMap, &nuc, 15800, 17800, colours));
    ASSERT_TRUE(DrawNucOffsetMap(&offsetMap, &nuc, -110, 110, colours));
    Save(gainMap, "nuc-gain");
    Save(offsetMap, "nuc-offset");
}
