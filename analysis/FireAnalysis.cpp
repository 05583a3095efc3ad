#include "analysis/FireAnalysis.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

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

int FireWindowLimit(int frameCount) { return std::max(kMinWindow, std::min(kMaxWindow, frameCount - 1)); }

bool ReadFireFrame(const VQuirnRecord& record, int index, VTempBuffer& buffer, VTempTableEx& table)
{
    const VFrame* frame = record.Frames.GetFrame(index);
    table.DateTime = frame ? frame->DateTime : 0;
    std::fill(std::begin(table.Temp), std::end(table.Temp), FireNoValue);
    if (!frame) return false;
    const VTempSource source{&record.Calib, &record.MeasureParams, &record.Areas, frame};
    if (!ConvertFrame(source, &buffer, dmTemp)) return false;
    const int width = std::min(buffer.Width, FireImageWidth);
    const int height = std::min(buffer.Height, FireImageHeight);
    const float* values = buffer.Values();
    for (int y = 0; y < height; ++y)
        std::copy_n(values + std::size_t(y) * std::size_t(buffer.Width), width, table.Temp + y * FireImageWidth);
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
    std::vector<std::unique_ptr<VTempTableEx>> averages;
    {
        std::vector<float> sum(FireImagePixels);
        std::vector<int> count(FireImagePixels);
        // The frames of the window now summed: frame f sits in slot f % window.
        std::vector<std::unique_ptr<VTempTableEx>> sources(static_cast<std::size_t>(window));
        for (auto& s : sources) s = NewTable();
        averages.reserve(std::size_t(n));
        for (int j = 0; j < n; ++j) averages.push_back(NewTable());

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
            std::fill(sum.begin(), sum.end(), 0.0f);
            std::fill(count.begin(), count.end(), 0);
            // In frame order, so every average is the same single-precision
            // sum whichever frames are held. Without a branch the loop runs
            // in vector registers; adding 0 to a sum that started at +0
            // changes no bit.
            float* __restrict s = sum.data();
            int* __restrict c = count.data();
            for (int k = 0; k < window; ++k) {
                const float* t = sources[std::size_t((j + k) % window)]->Temp;
                for (int p = 0; p < FireImagePixels; ++p) {
                    const bool has = t[p] != FireNoValue;
                    s[p] += has ? t[p] : 0.0f;
                    c[p] += has;
                }
            }
            VTempTableEx& result = *averages[std::size_t(j)];
            for (int p = 0; p < FireImagePixels; ++p)
                result.Temp[p] =
                    count[std::size_t(p)] > 0 ? sum[std::size_t(p)] / float(count[std::size_t(p)]) : FireNoValue;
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
    const double factor = kTwoPi * double(params.Scale) / double(params.Radiation);
    double energy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float* t = Averages[i]->Temp;
        double s = 0;
        for (int p = 0; p < FireImagePixels; ++p)
            if (t[p] != FireNoValue && t[p] >= tb) s += double(RadiativeHeatFlux(t[p], tb)) * pixelArea;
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
    std::vector<float> values(FireImagePixels);
    const float tb = params.BackTemp;
    const long double factor = (long double)params.Scale / (long double)params.Radiation;
    for (int p = 0; p < FireImagePixels; ++p) {
        const float t = image.Temp[p];
        if (t == FireNoValue)
            values[std::size_t(p)] = FireNoValue;
        else if (t < tb)
            values[std::size_t(p)] = 0.0f;
        else
            values[std::size_t(p)] = float(RadiativeHeatFlux(t, tb) * factor);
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
    values.reserve(FireImagePixels);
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
