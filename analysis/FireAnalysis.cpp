#include "analysis/FireAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "core/records/QuirnRecord.h"
#include "core/records/TempConversion.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/Locale.h"

namespace {

constexpr int kMaxWindow = 100;
constexpr int kMinWindow = 2;
// 2 pi as the power formula has it.
constexpr double kTwoPi = 6.28318530717958;
constexpr double kSecondsPerDay = 86400.0;

void Report(const FireProgress& progress, int percent)
{
    if (progress) progress(percent);
}

// Seconds from sample i to the next one; the last sample takes the interval
// before it, and a single sample has none.
double IntervalSeconds(const std::vector<TDateTime>& times, std::size_t i)
{
    const std::size_t n = times.size();
    if (n < 2) return 0.0;
    if (i + 1 < n) return (times[i + 1] - times[i]) * kSecondsPerDay;
    return (times[n - 1] - times[n - 2]) * kSecondsPerDay;
}

// Pixels averaged side by side, a group of kParts vectors at a time: the
// group's sums stay in registers while the frames are walked, so each frame
// is read once per image.
constexpr int kLanes = 4;
constexpr int kParts = 4;
constexpr int kGroup = kLanes * kParts;
// How far ahead of the group the frames are fetched: a few cache lines.
constexpr int kPrefetchPixels = 8 * kGroup;
typedef float FloatLanes __attribute__((vector_size(kLanes * sizeof(float))));
typedef std::int32_t IntLanes __attribute__((vector_size(kLanes * sizeof(std::int32_t))));

// Pixel p of the frames averaged one pixel at a time, as the lanes do it.
float AveragePixel(const float* const* frames, int count, std::size_t p)
{
    float sum = 0.0f;
    int values = 0;
    for (int k = 0; k < count; ++k) {
        const float t = frames[k][p];
        if (t == FireNoValue) continue;
        sum += t;
        ++values;
    }
    return values > 0 ? sum / float(values) : FireNoValue;
}

// Every pixel of the frames averaged: its values summed in single
// precision in frame order from +0 and divided by their count, or no value
// without any. A missing value adds +0 (which changes no bit of a sum that
// started at +0), so the lanes take no branch and every sum is the one the
// frames give one pixel at a time. Pixels after the last whole group go one
// at a time.
void AverageFrames(const float* const* frames, int count, std::size_t pixels, float* out)
{
    const FloatLanes noValue = FloatLanes{} + FireNoValue;
    const std::size_t whole = pixels - pixels % kGroup;
    for (std::size_t p = 0; p < whole; p += kGroup) {
        FloatLanes s[kParts] = {};
        IntLanes c[kParts] = {};
        // Each frame is a stream of its own; the hardware would follow only
        // a few of them.
        const std::size_t ahead = std::min(p + kPrefetchPixels, whole - kGroup);
        for (int k = 0; k < count; ++k) {
            __builtin_prefetch(frames[k] + ahead);
            for (int g = 0; g < kParts; ++g) {
                FloatLanes t;
                std::memcpy(&t, frames[k] + p + g * kLanes, sizeof t);
                const IntLanes has = t != noValue;  // -1 where a value is
                s[g] += (FloatLanes)(has & (IntLanes)t);
                c[g] -= has;
            }
        }
        for (int g = 0; g < kParts; ++g) {
            const FloatLanes a = s[g] / __builtin_convertvector(c[g], FloatLanes);
            const IntLanes some = c[g] > 0;
            const FloatLanes v = (FloatLanes)((some & (IntLanes)a) | (~some & (IntLanes)noValue));
            std::memcpy(out + p + g * kLanes, &v, sizeof v);
        }
    }
    for (std::size_t p = whole; p < pixels; ++p) out[p] = AveragePixel(frames, count, p);
}

// The sum S of the pixels at or above tb, in pixel order as a double sum
// must be to give the same bits. Groups with no such pixel, or only such
// pixels, are told apart in vector registers first, so that the branch on
// each pixel is left for the groups at the edge of a hot region.
double PowerSum(const float* t, std::size_t pixels, float tb, const RadiativeHeatFluxTo& flux, double pixelArea)
{
    const FloatLanes noValue = FloatLanes{} + FireNoValue, back = FloatLanes{} + tb;
    double s = 0;
    const std::size_t whole = pixels - pixels % kGroup;
    for (std::size_t p = 0; p < whole; p += kGroup) {
        IntLanes any{}, all = ~IntLanes{};
        for (int g = 0; g < kParts; ++g) {
            FloatLanes v;
            std::memcpy(&v, t + p + g * kLanes, sizeof v);
            const IntLanes hot = (v != noValue) & (v >= back);
            any |= hot;
            all &= hot;
        }
        bool some = false, every = true;
        for (int l = 0; l < kLanes; ++l) {
            some = some || any[l];
            every = every && all[l];
        }
        if (!some) continue;
        const float* group = t + p;
        if (every) {
            for (int q = 0; q < kGroup; ++q) s += double(flux(group[q])) * pixelArea;
        } else {
            for (int q = 0; q < kGroup; ++q)
                if (group[q] != FireNoValue && group[q] >= tb) s += double(flux(group[q])) * pixelArea;
        }
    }
    for (std::size_t p = whole; p < pixels; ++p)
        if (t[p] != FireNoValue && t[p] >= tb) s += double(flux(t[p])) * pixelArea;
    return s;
}

AnsiString Cell(double v) { return FloatToGeneralText(v); }

// One line of cells: TAB between them, CR LF after the last.
void AddLine(std::string& text, std::initializer_list<std::string> cells)
{
    bool first = true;
    for (const std::string& cell : cells) {
        if (!first) text += '\t';
        text += cell;
        first = false;
    }
    text += "\r\n";
}

std::string Bracketed(const std::string& unit)
{
    std::string s(1, '[');
    s += unit;
    s += ']';
    return s;
}

}  // namespace

VTempTableEx::VTempTableEx(int width, int height)
    : Width(std::max(width, 0)),
      Height(std::max(height, 0)),
      Temp(std::size_t(Width) * std::size_t(Height), FireNoValue)
{
}

void FireImageSize(const VQuirnRecord& record, int& width, int& height)
{
    width = height = 0;
    for (int i = 0; i < record.Frames.GetCount(); ++i)
        if (const VFrame* frame = record.Frames.GetFrame(i)) {
            width = std::max(width, std::clamp(int(frame->Width), 0, FireMaxWidth));
            height = std::max(height, std::clamp(int(frame->Height), 0, FireMaxHeight));
        }
}

int FireWindowLimit(int frameCount) { return std::max(kMinWindow, std::min(kMaxWindow, frameCount - 1)); }

bool ReadFireFrame(const VQuirnRecord& record, int index, VTempBuffer& buffer, VTempTableEx& table)
{
    const VFrame* frame = record.Frames.GetFrame(index);
    table.DateTime = frame ? frame->DateTime : 0;
    const VTempSource source{&record.Calib, &record.MeasureParams, &record.Areas, frame};
    std::fill(table.Temp.begin(), table.Temp.end(), FireNoValue);
    if (!frame || !ConvertFrame(source, &buffer, dmTemp)) return false;
    const int width = std::clamp(buffer.Width, 0, table.Width);
    const int height = std::clamp(buffer.Height, 0, table.Height);
    const float* values = buffer.Values();
    for (int y = 0; y < height; ++y)
        std::copy_n(values + std::size_t(y) * std::size_t(buffer.Width), width,
                    table.Temp.data() + std::size_t(y) * std::size_t(table.Width));
    return true;
}

double FirePixelArea(float scaleMillimetres) { return 1e-6 * double(scaleMillimetres) * double(scaleMillimetres); }

void FireAnalysis::Clear()
{
    Averages.clear();
    ClearPower();
}

void FireAnalysis::ClearPower()
{
    Power.clear();
    Energy = 0;
}

bool FireAnalysis::ComputeAverages(int frameCount, int window, const FireFrameReader& read,
                                   const FireProgress& progress)
{
    // Results of an earlier run go first; the new ones are built aside and
    // shown only when complete, so a redraw during the work shows none.
    Clear();
    const int n = frameCount - window + 1;
    if (window < 1 || n < 1 || !read) return false;
    const int width = std::clamp(Width, 1, FireMaxWidth), height = std::clamp(Height, 1, FireMaxHeight);
    const std::int64_t tableBytes = std::int64_t(width) * height * std::int64_t(sizeof(float));
    if ((std::int64_t(window) + n) * tableBytes > FireTableBudget) throw std::bad_alloc();
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    std::vector<std::unique_ptr<VTempTableEx>> averages;
    {
        // The frames of the window now summed: frame f sits in slot f % window.
        std::vector<std::unique_ptr<VTempTableEx>> sources(static_cast<std::size_t>(window));
        for (auto& s : sources) s = NewTable(width, height);
        averages.reserve(std::size_t(n));
        for (int j = 0; j < n; ++j) averages.push_back(NewTable(width, height));
        std::vector<const float*> ordered(static_cast<std::size_t>(window));

        // One step per frame read and per image made.
        const long long steps = (long long)frameCount + n;
        long long done = 0;
        auto step = [&] { Report(progress, int(++done * 100 / steps)); };
        auto readFrame = [&](int f) {
            read(f, *sources[std::size_t(f % window)]);
            step();
        };
        for (int f = 0; f < window - 1; ++f) readFrame(f);
        for (int j = 0; j < n; ++j) {
            readFrame(j + window - 1);
            for (int k = 0; k < window; ++k)
                ordered[std::size_t(k)] = sources[std::size_t((j + k) % window)]->Temp.data();
            VTempTableEx& result = *averages[std::size_t(j)];
            AverageFrames(ordered.data(), window, pixels, result.Temp.data());
            const TDateTime first = sources[std::size_t(j % window)]->DateTime;
            const TDateTime last = sources[std::size_t((j + window - 1) % window)]->DateTime;
            result.DateTime = 0.5 * last + 0.5 * first;
            step();
        }
    }
    Averages = std::move(averages);
    Report(progress, 0);
    return true;
}

bool FireAnalysis::ComputePower(const FireParams& params, double pixelArea, const FireProgress& progress)
{
    if (Averages.empty()) return false;
    ClearPower();
    const std::size_t n = Averages.size();
    std::vector<FirePowerSample> power(n);
    std::vector<TDateTime> times(n);
    for (std::size_t i = 0; i < n; ++i) times[i] = Averages[i]->DateTime;
    const float tb = params.BackTemp;
    const RadiativeHeatFluxTo flux(tb);
    const double factor = kTwoPi * double(params.Scale) / double(params.Radiation);
    double energy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = PowerSum(Averages[i]->Temp.data(), Averages[i]->Temp.size(), tb, flux, pixelArea);
        const double watts = factor * s;
        power[i].Power = float(0.001 * watts);
        power[i].Time = times[i];
        energy += 0.001 * watts * IntervalSeconds(times, i);
        Report(progress, int((i + 1) * 100 / n));
    }
    Power = std::move(power);
    Energy = float(energy);
    Report(progress, 0);
    return true;
}

std::vector<float> FireFluxValues(const VTempTableEx& image, const FireParams& params)
{
    std::vector<float> values(image.Temp.size());
    const float tb = params.BackTemp;
    const long double factor = (long double)params.Scale / (long double)params.Radiation;
    for (std::size_t p = 0; p < values.size(); ++p) {
        const float t = image.Temp[p];
        if (t == FireNoValue)
            values[p] = FireNoValue;
        else if (t < tb)
            values[p] = 0.0f;
        else
            values[p] = float(RadiativeHeatFlux(t, tb) * factor);
    }
    return values;
}

std::vector<int> FireHistogramCounts(const std::vector<double>& values, double low, double high, int ranges)
{
    if (ranges < 1 || !(high > low)) return {};
    std::vector<int> counts(std::size_t(ranges), 0);
    for (double v : values) {
        // Truncated toward zero: a value less than one range below low
        // still lands in range 0.
        const double x = (v - low) * double(ranges) / (high - low);
        if (x > -1.0 && x < double(ranges)) ++counts[std::size_t(int(x))];
    }
    return counts;
}

std::string FireHistogramText(const VTempTableEx& image, const FireParams& params, const FireHistogramFile& file)
{
    const byte unit = file.TempUnit < 3 ? file.TempUnit : byte(tuCelsius);
    const byte lengthUnit = file.LengthUnit < 5 ? file.LengthUnit : byte(luMillimetre);
    const double side = ConvertLength(file.ScaleMillimetres, luMillimetre, lengthUnit);
    const double pixelArea = side * side;
    const std::string length = LengthUnitNames[lengthUnit];

    std::vector<double> values;
    values.reserve(image.Temp.size());
    const long double factor = (long double)params.Scale / (long double)params.Radiation;
    for (float t : image.Temp) {
        if (t == FireNoValue) continue;
        values.push_back(file.Type == 1 ? double(RadiativeHeatFlux(t, params.BackTemp) * factor) : double(t));
    }
    const double low = file.Low, high = file.High;
    const int m = file.Ranges;
    const std::vector<int> counts = FireHistogramCounts(values, low, high, m);

    std::string text;
    const std::string area = Bracketed(length + "^2");
    if (file.Type == 1) {
        AddLine(text, {"PMin", "PMax", "Pixels", "Area"});
        AddLine(text, {"[W/m^2]", "[W/m^2]", "", area});
    } else {
        const std::string u = Bracketed(TemperatureUnitNames[unit]);
        AddLine(text, {"TMin", "TMax", "Pixels", "Area"});
        AddLine(text, {u, u, "", area});
    }
    for (int q = 0; q < int(counts.size()); ++q) {
        const double a = low + q * (high - low) / m;
        const double b = low + (q + 1) * (high - low) / m;
        const bool flux = file.Type == 1;
        const int c = counts[std::size_t(q)];
        AddLine(text, {flux ? FloatToText(float(a), 2) : TemperatureToText(float(a), unit, 2, false),
                       flux ? FloatToText(float(b), 2) : TemperatureToText(float(b), unit, 2, false), std::to_string(c),
                       Cell(c * pixelArea)});
    }
    return text;
}

std::string FirePowerText(const std::vector<FirePowerSample>& samples)
{
    std::vector<TDateTime> times;
    times.reserve(samples.size());
    for (const FirePowerSample& s : samples) times.push_back(s.Time);
    std::string text;
    AddLine(text, {"Date", "Time", "Power", "Energy"});
    AddLine(text, {"", "", "[kW]", "[MJ]"});
    double energy = 0;  // kJ
    for (std::size_t i = 0; i < samples.size(); ++i) {
        energy += IntervalSeconds(times, i) * double(samples[i].Power);
        AddLine(text, {LocaleShortDate(samples[i].Time), LocaleLongTime(samples[i].Time), Cell(samples[i].Power),
                       Cell(0.001 * energy)});
    }
    return text;
}
