/*
 * Turns histograms, line profiles and trends into tab-separated text, and works out the limits of
 * a temperature interval when they are typed or zoomed. Each export writes the description, the
 * column titles and the units, then one row per item. Temperatures change to the chosen unit only
 * as they become text, so the arithmetic before that stays in Celsius. The exports return their
 * text, and WriteExportFile is the separate step that stores it.
 */
#include "analysis/GraphExports.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/base/Files.h"
#include "platform/base/Locale.h"
#include "view/draw/HistogramChart.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Tabs go between cells only, so an empty string still holds its column, while an empty list gives
// a blank line.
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

// A stored unit outside the known ones falls back to Celsius.
byte Unit(int unit) { return unit >= 0 && unit <= tuCodes ? byte(unit) : byte(tuCelsius); }

// Codes have no unit to bracket.
std::string Bracketed(int unit)
{
    return Unit(unit) == tuCodes ? std::string() : std::string("[") + ShownUnitSymbol(Unit(unit)) + "]";
}

// The description, an empty line, the column titles and the units.
std::string Head(const std::string& description)
{
    // Only the description and the empty line are added here; each export adds its own titles and
    // units.
    std::string text;
    AddLine(text, {description});
    AddLine(text, {});
    return text;
}

// The trend's entry range inside the array; empty when First > Last.
void EntryRange(int count, const VTrendSettings& s, int& first, int& last)
{
    // With 10 entries, a range of -3 to 99 becomes 0 to 9. A count of 0 makes last -1, so loops
    // over the range do not run.
    first = std::max(s.First, 0);
    last = std::min(s.Last, count - 1);
}

// A histogram edge: the temperature rounded to hundredths.
float Hundredths(double celsius) { return float(std::round(celsius * 100.0) * 0.01); }

}  // namespace

float TypedLowerLimit(float typed, float fullLower, float upper, float gap)
{
    // The gap is applied last and so outranks the full range: 30 typed under an upper limit of 25
    // with a gap of 1 gives 24.
    return std::min(std::max(typed, fullLower), upper - gap);
}

float TypedUpperLimit(float typed, float fullUpper, float lower, float gap)
{
    // The mirror case: 10 typed over a lower limit of 20 with a gap of 1 gives 21.
    return std::max(std::min(typed, fullUpper), lower + gap);
}

int LimitDigits(float fullLower, float fullUpper) { return fullUpper - fullLower < 1000.0f ? 1 : 0; }

TempInterval ZoomInterval(float mean, float lower, float upper, float fullLower, float fullUpper, float factor)
{
    // A factor of 0.5 turns 20 to 40 into a span of 10. The floor of 2 stops repeated zooming from
    // closing the interval, but a narrower full range still wins.
    const float span = std::min(std::max((upper - lower) * factor, 2.0f), fullUpper - fullLower);
    TempInterval r{mean - span / 2, mean + span / 2};
    // An interval that passes an end is moved, not cut: a span of 20 around 5 in a full range of 0
    // to 100 becomes 0 to 20.
    if (r.Lower < fullLower) r = {fullLower, fullLower + span};
    if (r.Upper > fullUpper) r = {fullUpper - span, fullUpper};
    return r;
}

std::string HistogramExportText(const VHistogramRecord& histogram, const std::string& description)
{
    const VHistogramSettings& s = histogram.Settings;
    const byte unit = Unit(s.TempUnit);
    const int ranges = std::clamp(s.Ranges, 2, 64);
    // The stored count is held to the values present, so counting cannot read past them.
    const int count = std::clamp(histogram.Count, 0, int(histogram.Values.size()));
    // An empty result is read as zeros below, so each range still gets its row.
    const std::vector<int> counts = CountHistogram(histogram.Values.data(), count, s.RangeLow, s.RangeHigh, ranges);
    std::string text = Head(description);
    AddLine(text, {LanguageText(2910019), LanguageText(2910029), LanguageText(2910039)});
    AddLine(text, {Bracketed(unit), Bracketed(unit)});
    AddLine(text, {});
    const double low = s.RangeLow, span = double(s.RangeHigh) - s.RangeLow;
    for (int i = 0; i < ranges; ++i) {
        // Each edge is worked out from the low end, so rounding errors do not add up from row to
        // row.
        const double start = low + span * i / ranges, end = low + span * (i + 1) / ranges;
        // The end is shown 0.01 degrees Celsius below the next start: for 0 to 10 in 4 ranges, the
        // second row reads 2.50 to 4.99 in Celsius.
        AddLine(text, {TemperatureToText(Hundredths(start), unit, 2, false),
                       TemperatureToText(float(Hundredths(end) - 0.01), unit, 2, false),
                       std::to_string(counts.empty() ? 0 : counts[std::size_t(i)])});
    }
    return text;
}

std::string LineExportText(const VLineGraphRecord& profile, const std::string& description)
{
    const byte unit = Unit(profile.Settings.TempUnit);
    std::string text = Head(description);
    AddLine(text, {LanguageText(3010019), LanguageText(3010029), LanguageText(3010039), LanguageText(3010049)});
    // The empty cells put the unit under the fourth column, the temperature.
    AddLine(text, {"", "", "", Bracketed(unit)});
    AddLine(text, {});
    const int count = std::clamp(profile.Count, 0, int(profile.Points.size()));
    for (int i = 0; i < count; ++i) {
        const VProfilePoint& p = profile.Points[std::size_t(i)];
        AddLine(text, {std::to_string(i), std::to_string(p.Pos.x), std::to_string(p.Pos.y),
                       TemperatureToText(p.Temp, unit, 2, false)});
    }
    return text;
}

std::string TrendExportText(const TrendSample* entries, int count, const VTrendSettings& settings,
                            const std::string& description)
{
    const byte unit = Unit(settings.Unit);
    const std::string u = Bracketed(unit);
    std::string text = Head(description);
    // These titles must keep the order of the cells in the loop below, where the date, time and
    // seconds follow the index.
    AddLine(text, {LanguageText(3110019), LanguageText(3110099), LanguageText(3110109), LanguageText(3110119),
                   LanguageText(3110029), LanguageText(3110039), LanguageText(3110049), LanguageText(3110059),
                   LanguageText(3110069), LanguageText(3110079), LanguageText(3110089)});
    AddLine(text, {"", "", "", "[s]", u, u, u, u, u});
    if (!entries) return text;
    int first = 0, last = -1;
    EntryRange(count, settings, first, last);
    auto temperature = [unit](float t) { return TemperatureToText(t, unit, 2, false); };
    for (int i = first; i <= last; ++i) {
        const TrendSample& e = entries[i];
        // Times count days, so a difference of 0.5 gives 43200 seconds. They run from FullStart,
        // so a range that begins later does not start at 0.
        const double seconds = (e.Time - settings.FullStart) * kSecondsPerDay;
        AddLine(text, {std::to_string(i), LocaleShortDate(e.Time), LocaleLongTime(e.Time), FloatToText(float(seconds), 3),
                       temperature(e.Minimum), temperature(e.Average), temperature(e.Maximum),
                       temperature(e.ExtSensorA), temperature(e.ExtSensorB), e.Lamp1 ? "1" : "0",
                       e.Lamp2 ? "1" : "0"});
    }
    return text;
}

std::vector<std::string> TrendAverageTexts(const TrendSample* entries, int count, const VTrendSettings& settings)
{
    std::vector<std::string> texts;
    if (!entries) return texts;
    int first = 0, last = -1;
    EntryRange(count, settings, first, last);
    // The first text belongs to entry first, not to entry 0, when the range is narrowed.
    for (int i = first; i <= last; ++i) texts.push_back(TemperatureToText(entries[i].Average, Unit(settings.Unit), 1, false));
    return texts;
}

bool WriteExportFile(const std::string& fileName, const std::string& text)
{
    return WriteFileReplacing(fileName, text);
}
