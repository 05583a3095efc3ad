// The fire analysis arithmetic on sequences built here: moving averages,
// power and energy against their analytic values, and the two text files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "analysis/FireAnalysis.h"
#include "core/records/QuirnRecord.h"
#include "core/text/Units.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/DateTime.h"
#include "tests/support/TextCompare.h"
#include "tools/FixtureProjects.h"

namespace {

constexpr double kTwoPi = 6.28318530717958;
const TDateTime kStart = EncodeDate(2026, 12, 31) + 0.5;
// 1/1024 day: a step every time stamp holds exactly.
constexpr double kStep = 1.0 / 1024.0;

// A sequence whose frame f has every pixel at value(f, p), no value where
// that gives FireNoValue, timed kStep apart.
FireFrameReader Sequence(std::function<float(int f, int p)> value)
{
    return [value](int f, VTempTableEx& table) {
        for (std::size_t p = 0; p < table.Temp.size(); ++p) table.Temp[p] = value(f, int(p));
        table.DateTime = kStart + f * kStep;
        return true;
    };
}

FireFrameReader Uniform()
{
    return Sequence([](int f, int) { return 30.0f + 10.0f * float(f); });
}

double PowerOf(float t, const FireParams& params, double pixelArea)
{
    return kTwoPi * double(RadiativeHeatFlux(t, params.BackTemp)) * pixelArea * FireImagePixels * params.Scale /
           params.Radiation;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "every line ends in CR LF";
    return lines;
}

}  // namespace

TEST(FireAnalysisTest, UniformSequencePowerAndEnergyAreAnalytic)
{
    // Six frames at 30, 40 .. 80 degrees averaged over five: images at 50
    // and 60 degrees, each timed at the middle of its window.
    FireAnalysis analysis;
    int tables = 0;
    analysis.NewTable = [&tables](int width, int height) {
        ++tables;
        return std::make_unique<VTempTableEx>(width, height);
    };
    ASSERT_TRUE(analysis.ComputeAverages(6, 5, Uniform(), {}));
    EXPECT_EQ(tables, 5 + 2) << "the window's frames and the results, no more";
    ASSERT_EQ(analysis.Averages.size(), 2u);
    EXPECT_EQ(analysis.Averages[0]->Temp[0], 50.0f);
    EXPECT_EQ(analysis.Averages[1]->Temp[FireImagePixels - 1], 60.0f);
    EXPECT_DOUBLE_EQ(analysis.Averages[0]->DateTime, kStart + 2 * kStep);
    EXPECT_DOUBLE_EQ(analysis.Averages[1]->DateTime, kStart + 3 * kStep);

    const FireParams params{5, 30.0f, 0.5f, 2.0f};
    const double area = FirePixelArea(2.0f);
    EXPECT_DOUBLE_EQ(area, 4e-6);
    ASSERT_TRUE(analysis.ComputePower(params, area, {}));
    ASSERT_EQ(analysis.Power.size(), 2u);
    const double p0 = PowerOf(50.0f, params, area), p1 = PowerOf(60.0f, params, area);
    EXPECT_NEAR(analysis.Power[0].Power, 0.001 * p0, 1e-6 * 0.001 * p0);
    EXPECT_NEAR(analysis.Power[1].Power, 0.001 * p1, 1e-6 * 0.001 * p1);
    EXPECT_DOUBLE_EQ(analysis.Power[1].Time, analysis.Averages[1]->DateTime);
    // The last image takes the interval before it: both count one step.
    const double seconds = kStep * 86400.0;
    const double energy = 0.001 * (p0 + p1) * seconds;
    EXPECT_NEAR(analysis.Energy, energy, 1e-6 * energy);

    // The power file sums the same energy: its last cell is the total.
    const std::vector<std::string> lines = Lines(FirePowerText(analysis.Power));
    ASSERT_EQ(lines.size(), 4u);
    const std::string last = lines.back().substr(lines.back().rfind('\t') + 1);
    EXPECT_NEAR(std::stod(last), 0.001 * analysis.Energy, 1e-6 * 0.001 * analysis.Energy);
}

TEST(FireAnalysisTest, AveragingKeepsFrameOrderAndMissingValues)
{
    // Pixel 0 never has a value; pixel 1 only in frame 2; pixel 2 in frames
    // 0 and 2; pixel 3 sums 1e8 + 1 - 1e8 in single precision, which is 0 in
    // frame order and 1 in any other; pixel 4 grows by frame.
    const std::vector<std::vector<float>> frames = {{FireNoValue, FireNoValue, 1.0f, 1e8f, 0.0f},
                                                    {FireNoValue, FireNoValue, FireNoValue, 1.0f, 3.0f},
                                                    {FireNoValue, 7.5f, 2.0f, -1e8f, 6.0f},
                                                    {FireNoValue, FireNoValue, 4.0f, 5.0f, 9.0f},
                                                    {FireNoValue, FireNoValue, 4.0f, 5.0f, 12.0f}};
    FireAnalysis analysis;
    ASSERT_TRUE(analysis.ComputeAverages(
        5, 3, Sequence([&](int f, int p) { return p < 5 ? frames[std::size_t(f)][std::size_t(p)] : 20.0f; }), {}));
    ASSERT_EQ(analysis.Averages.size(), 3u);
    const VTempTableEx& first = *analysis.Averages[0];
    EXPECT_EQ(first.Temp[0], FireNoValue);
    EXPECT_EQ(first.Temp[1], 7.5f);
    EXPECT_EQ(first.Temp[2], 1.5f);
    EXPECT_EQ(first.Temp[3], 0.0f);
    EXPECT_EQ(first.Temp[4], 3.0f);
    EXPECT_EQ(first.Temp[5], 20.0f);
    EXPECT_EQ(analysis.Averages[1]->Temp[1], 7.5f);
    EXPECT_EQ(analysis.Averages[1]->Temp[4], 6.0f);
    EXPECT_EQ(analysis.Averages[2]->Temp[0], FireNoValue);
    EXPECT_EQ(analysis.Averages[2]->Temp[1], 7.5f);
    EXPECT_EQ(analysis.Averages[2]->Temp[3], (-1e8f + 5.0f + 5.0f) / 3.0f);
    EXPECT_EQ(analysis.Averages[2]->Temp[4], 9.0f);
    EXPECT_DOUBLE_EQ(analysis.Averages[2]->DateTime, kStart + 3 * kStep);
}

TEST(FireAnalysisTest, PowerCountsPixelsFromTbAndScalesWithRadiationRate)
{
    FireAnalysis analysis;
    // Every pixel at Tb but one at 130 degrees; the pixels at Tb add nothing.
    ASSERT_TRUE(analysis.ComputeAverages(
        3, 2, Sequence([](int, int p) { return p == 77   ? 130.0f
                                               : p == 78 ? FireNoValue
                                                         : 30.0f; }), {}));
    FireParams params{2, 30.0f, 1.0f, 1.0f};
    ASSERT_TRUE(analysis.ComputePower(params, 1e-6, {}));
    const float full = analysis.Power[0].Power;
    const double single = 0.001 * kTwoPi * double(RadiativeHeatFlux(130.0f, 30.0f)) * 1e-6;
    EXPECT_NEAR(full, single, 1e-6 * single);
    params.Radiation = 0.01f;
    ASSERT_TRUE(analysis.ComputePower(params, 1e-6, {}));
    EXPECT_NEAR(analysis.Power[0].Power / full, 100.0, 1e-4);

    // Without averages nothing is computed and nothing changes.
    FireAnalysis empty;
    empty.Energy = 3.0f;
    EXPECT_FALSE(empty.ComputePower(params, 1e-6, {}));
    EXPECT_EQ(empty.Energy, 3.0f);
}

TEST(FireAnalysisTest, AveragesAndPowerMatchAPlainPixelByPixelComputation)
{
    // Thirteen frames of scattered values round Tb, with no-value pixels,
    // negative zeros and large magnitudes, and a hot band and a cold band
    // spanning whole rows; every averaged value and every power must have
    // the bits of the sums taken one pixel at a time.
    constexpr int frames = 13, window = 4;
    std::vector<std::vector<float>> source(frames, std::vector<float>(FireImagePixels));
    std::uint32_t noise = 99;
    for (int f = 0; f < frames; ++f)
        for (int p = 0; p < FireImagePixels; ++p) {
            noise = noise * 1103515245u + 12345u;
            const std::uint32_t r = noise >> 8;
            float v = 20.0f + float(r % 4096) / 128.0f;  // 20 .. 52 degrees
            if (r % 23 == 0) v = FireNoValue;
            if (r % 97 == 0) v = -0.0f;
            if (r % 89 == 0) v = 1e7f;
            const int row = p / FireImageWidth;
            if (row >= 100 && row < 120) v = 900.0f + float(r % 1000) / 8.0f;
            if (row >= 200 && row < 220) v = 5.0f;
            if (row == 250) v = FireNoValue;
            source[std::size_t(f)][std::size_t(p)] = v;
        }
    FireAnalysis analysis;
    ASSERT_TRUE(analysis.ComputeAverages(
        frames, window, Sequence([&](int f, int p) { return source[std::size_t(f)][std::size_t(p)]; }), {}));
    const FireParams params{window, 30.0f, 0.7f, 1.5f};
    const double area = FirePixelArea(3.0f);
    ASSERT_TRUE(analysis.ComputePower(params, area, {}));
    ASSERT_EQ(analysis.Averages.size(), std::size_t(frames - window + 1));
    for (int j = 0; j + window <= frames; ++j) {
        double s = 0;
        for (int p = 0; p < FireImagePixels; ++p) {
            float sum = 0.0f;
            int count = 0;
            for (int k = j; k < j + window; ++k) {
                const float t = source[std::size_t(k)][std::size_t(p)];
                if (t == FireNoValue) continue;
                sum += t;
                ++count;
            }
            const float expected = count > 0 ? sum / float(count) : FireNoValue;
            const float actual = analysis.Averages[std::size_t(j)]->Temp[p];
            ASSERT_EQ(std::memcmp(&expected, &actual, sizeof expected), 0)
                << "image " << j << " pixel " << p << ": " << actual << " instead of " << expected;
            if (expected != FireNoValue && expected >= params.BackTemp)
                s += double(RadiativeHeatFlux(expected, params.BackTemp)) * area;
        }
        const double factor = kTwoPi * double(params.Scale) / double(params.Radiation);
        const float power = float(0.001 * (factor * s));
        EXPECT_EQ(analysis.Power[std::size_t(j)].Power, power) << "image " << j;
    }
}

TEST(FireAnalysisTest, LargeFramesAreAnalysedWhole)
{
    // 640 x 480 frames, 100 degrees hotter outside the top-left 384 x 288
    // block: every pixel of the frame counts towards the power.
    using namespace FixtureProjects;
    const std::unique_ptr<VQuirnRecord> record = MakeRecord(Fixture::Large);
    FireAnalysis analysis;
    FireImageSize(*record, analysis.Width, analysis.Height);
    ASSERT_EQ(analysis.Width, LargeWidth);
    ASSERT_EQ(analysis.Height, LargeHeight);
    auto buffer = std::make_unique<VTempBuffer>();
    ASSERT_TRUE(analysis.ComputeAverages(
        LargeFrames, 2, [&](int i, VTempTableEx& table) { return ReadFireFrame(*record, i, *buffer, table); }, {}));
    ASSERT_EQ(analysis.Averages.size(), std::size_t(LargeFrames - 1));
    EXPECT_EQ(analysis.Averages[0]->Temp.back(), 135.0f);

    const FireParams params{2, 30.0f, 0.5f, 1.0f};
    const double area = FirePixelArea(record->MeasureParams.Scale);
    ASSERT_TRUE(analysis.ComputePower(params, area, {}));
    const double inner = 384.0 * 288.0, outer = double(LargeWidth) * LargeHeight - inner;
    for (int j = 0; j + 1 < LargeFrames; ++j) {
        const float t = 0.5f * (UniformTemperature(j) + UniformTemperature(j + 1));
        const double flux = inner * RadiativeHeatFlux(t, 30.0f) + outer * RadiativeHeatFlux(t + 100.0f, 30.0f);
        const double kilowatts = 0.001 * kTwoPi * flux * area / 0.5;
        EXPECT_NEAR(analysis.Power[std::size_t(j)].Power, kilowatts, 1e-5 * kilowatts) << "image " << j;
    }
}

TEST(FireAnalysisTest, OddSizesAndTheTableBudget)
{
    // 37 x 5 pixels, not a whole number of the groups the averaging takes
    // at once: the last pixels are averaged and counted like the others.
    FireAnalysis analysis;
    analysis.Width = 37;
    analysis.Height = 5;
    const auto value = [](int f, int p) { return p % 3 == 0 ? FireNoValue : 40.0f + float(f + p); };
    ASSERT_TRUE(analysis.ComputeAverages(3, 2, Sequence(value), {}));
    const VTempTableEx& first = *analysis.Averages[0];
    ASSERT_EQ(first.Temp.size(), 37u * 5u);
    double s = 0;
    for (int p = 0; p < 37 * 5; ++p) {
        const float expected = p % 3 == 0 ? FireNoValue : 40.5f + float(p);
        ASSERT_EQ(first.Temp[std::size_t(p)], expected) << p;
        if (expected != FireNoValue) s += double(RadiativeHeatFlux(expected, 30.0f)) * 1e-6;
    }
    const FireParams params{2, 30.0f, 1.0f, 1.0f};
    ASSERT_TRUE(analysis.ComputePower(params, 1e-6, {}));
    EXPECT_NEAR(analysis.Power[0].Power, 0.001 * kTwoPi * s, 1e-6 * 0.001 * kTwoPi * s);

    // Tables that would pass the budget are refused before any is made.
    analysis.Width = FireMaxWidth;
    analysis.Height = FireMaxHeight;
    int made = 0;
    analysis.NewTable = [&made](int width, int height) {
        ++made;
        return std::make_unique<VTempTableEx>(width, height);
    };
    EXPECT_THROW(analysis.ComputeAverages(200, 2, Sequence(value), {}), std::bad_alloc);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(analysis.Averages.empty());
}

TEST(FireAnalysisTest, WindowLimitsAndRefusedWidths)
{
    // The edits' bound keeps two images where the frames allow it.
    const std::pair<int, int> limits[] = {{2, 2}, {3, 2}, {36, 35}, {101, 100}, {500, 100}};
    for (const auto& [frames, limit] : limits) EXPECT_EQ(FireWindowLimit(frames), limit) << frames;

    FireAnalysis analysis;
    ASSERT_TRUE(analysis.ComputeAverages(4, 2, Uniform(), {}));
    ASSERT_TRUE(analysis.ComputePower({}, 1e-6, {}));
    // A window wider than the sequence makes no image and clears the old ones.
    EXPECT_FALSE(analysis.ComputeAverages(4, 5, Uniform(), {}));
    EXPECT_TRUE(analysis.Averages.empty());
    EXPECT_TRUE(analysis.Power.empty());
    // As wide as the sequence: one image and no interval, so no energy.
    ASSERT_TRUE(analysis.ComputeAverages(2, 2, Uniform(), {}));
    ASSERT_TRUE(analysis.ComputePower({}, 1e-6, {}));
    EXPECT_EQ(analysis.Power.size(), 1u);
    EXPECT_EQ(analysis.Energy, 0.0f);
}

TEST(FireAnalysisTest, MemoryRunningOutLeavesNoResults)
{
    FireAnalysis analysis;
    ASSERT_TRUE(analysis.ComputeAverages(6, 2, Uniform(), {}));
    ASSERT_TRUE(analysis.ComputePower({}, 1e-6, {}));
    int left = 4;
    analysis.NewTable = [&left](int width, int height) {
        if (left-- == 0) throw std::bad_alloc();
        return std::make_unique<VTempTableEx>(width, height);
    };
    EXPECT_THROW(analysis.ComputeAverages(6, 2, Uniform(), {}), std::bad_alloc);
    EXPECT_TRUE(analysis.Averages.empty());
    EXPECT_TRUE(analysis.Power.empty());
}

TEST(FireAnalysisTest, ProgressRisesToTheEndAndReturnsToZero)
{
    FireAnalysis analysis;
    std::vector<int> seen;
    ASSERT_TRUE(analysis.ComputeAverages(12, 4, Uniform(), [&](int p) { seen.push_back(p); }));
    ASSERT_EQ(seen.size(), 12u + 9u + 1u) << "one step per frame read and per image, then 0";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end() - 1));
    EXPECT_EQ(seen[seen.size() - 2], 100);
    EXPECT_EQ(seen.back(), 0);
}

TEST(FireAnalysisTest, GoldenHistogramFiles)
{
    // Pixels at 29.9 (0.1 K below Tb: a small negative flux, range 0 by
    // truncation toward zero), 100 (1240.9 W/m^2 with r = 0.5) and 500
    // degrees (beyond the flux ranges); the rest without value.
    auto image = std::make_unique<VTempTableEx>(FireImageWidth, FireImageHeight);
    std::fill(std::begin(image->Temp), std::end(image->Temp), FireNoValue);
    image->Temp[10] = 29.9f;
    image->Temp[20] = 100.0f;
    image->Temp[30] = 500.0f;
    const FireParams params{10, 30.0f, 0.5f, 1.0f};

    FireHistogramFile flux;
    flux.Type = 1;
    flux.Low = 0.0f;
    flux.High = 10000.0f;
    flux.Ranges = 4;
    flux.ScaleMillimetres = 0.5f;
    EXPECT_EQ(FirstTextDifference("PMin\tPMax\tPixels\tArea\r\n"
                                  "[W/m^2]\t[W/m^2]\t\t[mm^2]\r\n"
                                  "0.00\t2500.00\t2\t0.5\r\n"
                                  "2500.00\t5000.00\t0\t0\r\n"
                                  "5000.00\t7500.00\t0\t0\r\n"
                                  "7500.00\t10000.00\t0\t0\r\n",
                                  FireHistogramText(*image, params, flux)),
              "");

    FireHistogramFile temp;
    temp.Type = 0;
    temp.Low = 0.0f;
    temp.High = 100.0f;
    temp.Ranges = 4;
    temp.TempUnit = tuKelvin;
    temp.LengthUnit = luMetre;
    temp.ScaleMillimetres = 1000.0f;
    EXPECT_EQ(FirstTextDifference("TMin\tTMax\tPixels\tArea\r\n"
                                  "[K]\t[K]\t\t[m^2]\r\n"
                                  "273.15\t298.15\t0\t0\r\n"
                                  "298.15\t323.15\t1\t1\r\n"
                                  "323.15\t348.15\t0\t0\r\n"
                                  "348.15\t373.15\t0\t0\r\n",
                                  FireHistogramText(*image, params, temp)),
              "");
}

TEST(FireAnalysisTest, GoldenPowerFile)
{
    const std::vector<FirePowerSample> samples = {{1.5f, kStart}, {2.5f, kStart + kStep}};
    // 84.375 s apart: 1.5 kW over the step forward, 2.5 kW over the step back.
    EXPECT_EQ(FirstTextDifference("Date\tTime\tPower\tEnergy\r\n"
                                  "\t\t[kW]\t[MJ]\r\n"
                                  "12/31/26\t12:00:00\t1.5\t0.1265625\r\n"
                                  "12/31/26\t12:01:24\t2.5\t0.3375\r\n",
                                  FirePowerText(samples)),
              "");
}
