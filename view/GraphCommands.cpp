// The project window's data for the graph windows: the histogram of the
// image or the selected area, the trend over a sequence or a list of
// thermograms, and the profile along a line area.
#include <algorithm>
#include <cfloat>
#include <exception>
#include <memory>
#include <vector>

#include "core/records/Area.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/Units.h"
#include "core/text/LanguageList.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/UserInterface.h"
#include "platform/forms/Services.h"
#include "view/GraphData.h"
#include "view/MDIChild.h"
#include "view/ServiceMath.h"
#include "view/WindowRegistry.h"

namespace {

// The limits of a value range that is not in temperatures: the sample range
// of the frame's data mode.
float SampleRangeHigh(const VQuirnRecord& record)
{
    // Without a current frame the wider limit is used.
    const VFrame* frame = record.GetCurrentFrame();
    return frame && frame->DataMode == fdmRaw ? 16383.0f : 65535.0f;
}

std::string AreaTitle(const VArea& area, const VQuirnRecord& record)
{
    std::string title = area.GetDescription();
    title.append(" ").append(LanguageText(9909139)).append(" ").append(record.Info.GetTitle());
    return title;
}

void Progress(int percent)
{
    // The handler is optional; without one, progress is dropped silently.
    if (const ProgressHandler& progress = Services().Progress()) progress(percent);
}

void ErrorBox(int id) { Services().Messages().MessageBox(LanguageText(id), "QUIRN", MB_OK | MB_ICONSTOP); }

// The print settings learn that a graph window has something to print
// before the window shows it.
void MarkGraphChanged() { Preferences.PrintPrefs.GraphChanged = 1; }

void ShowTrendWindow()
{
    MarkGraphChanged();
    if (WindowRegistry.Main.TrendWindow) WindowRegistry.Main.TrendWindow(nullptr);
}

}  // namespace

// Collects the values of the whole frame or the selected area and puts a new histogram into
// WindowRegistry.Histogram. Every refusal returns before the holder is touched, so the previous
// histogram stays in place on false. Opening the window is left to the menu handlers.
bool TMDIChild::ShowHistogram(bool wholeImage)
{
    VQuirnRecord* record = GetSelectedRecord();
    const VArea* area = GetSelectedArea();
    if (!record || (!wholeImage && !area) || !WindowRegistry.Histogram) return false;
    const VFrame* frame = record->GetCurrentFrame();
    if (!frame) return false;
    std::vector<float> values;
    std::string title;
    try {
        if (wholeImage) {
            title = record->Info.GetTitle();
            values.reserve(std::size_t(frame->Width) * std::size_t(std::max(frame->Height, 0)));
            for (int y = 0; y < frame->Height; ++y)
                for (int x = 0; x < frame->Width; ++x)
                    if (const float t = GetTemperature(x, y); t != FLT_MAX) values.push_back(t);
        } else {
            title = AreaTitle(*area, *record);
            for (const TPoint& p : AreaPixelList(*area))
                if (const float t = GetTemperature(p.x, p.y); t != FLT_MAX) values.push_back(t);
        }
    } catch (const std::exception&) {
        // Running out of memory while collecting ends here as a plain refusal.
        return false;
    }
    if (values.empty()) return false;

    auto histogram = std::make_unique<VHistogramRecord>();
    histogram->Area = wholeImage || !area ? VArea(AREA_FULLFRAME) : *area;
    // Taken before the move below, after which the size of values can no longer be relied on.
    histogram->Count = std::int32_t(values.size());
    histogram->Values = std::move(values);
    VHistogramSettings& s = histogram->Settings;
    s.PaletteId = record->ViewParams.PaletteId;
    s.TempUnit = ValueUnit();
    // Display type 0 shows temperatures, so the calibration's limits apply. The others show sample
    // values, which start at 0. Colour range and axis range begin equal.
    if (DisplayType == 0) {
        s.ColorRangeLow = s.RangeLow = record->Calib.TMin;
        s.ColorRangeHigh = s.RangeHigh = record->Calib.TMax;
    } else {
        s.ColorRangeLow = s.RangeLow = 0.0f;
        s.ColorRangeHigh = s.RangeHigh = SampleRangeHigh(*record);
    }
    WindowRegistry.Histogram->Record = std::move(histogram);
    WindowRegistry.Histogram->Title = title;
    return true;
}

// Fills WindowRegistry.Trend from one of two sources: a list of records, one entry each, or, with
// records null, the frames of the selected record. For a sequence the record's current frame is
// moved along and put back afterwards.
bool TMDIChild::ShowTrend(bool wholeImage, const std::vector<VQuirnRecord*>* records)
{
    VQuirnRecord* selected = GetSelectedRecord();
    const VArea* area = wholeImage ? nullptr : GetSelectedArea();
    if (!WindowRegistry.Trend) return false;
    // Both sources need at least two entries. Only the sequence needs a selected record, so
    // selected may be null from here on when a list is given.
    if (records ? records->size() < 2 : !selected || selected->Frames.GetCount() < 2) return false;
    // A list of records needs no selected record, a selected-area trend an area.
    if (!wholeImage && !area) return false;

    const int n = records ? int(records->size()) : selected->Frames.GetCount();
    std::vector<TrendSample> entries(static_cast<std::size_t>(n));
    std::vector<std::string> titles(static_cast<std::size_t>(n));
    // Started at opposite extremes, so the first valid entry replaces both.
    float lowest = FLT_MAX, highest = -FLT_MAX;
    TDateTime earliest = DBL_MAX, latest = DBL_MIN;
    std::int64_t validTotal = 0;

    // Fills entry i from the record's current frame. Time and title are stored before the validity
    // test, so an entry without valid points keeps its place and label but does not widen the
    // value or time range.
    auto take = [&](int i, VQuirnRecord& record, bool cameraTemperatures) {
        TrendSample& entry = entries[std::size_t(i)];
        VStatistics statistics;
        const bool valid = CalcStatistics(&record, area, statistics);
        const VFrame* frame = record.GetCurrentFrame();
        if (frame) entry.Time = frame->DateTime;
        titles[std::size_t(i)] = record.Info.GetTitle().substr(0, 258);
        if (!valid || !frame) return;
        entry.Valid = 1;
        entry.Average = statistics.Average;
        entry.Minimum = statistics.Min;
        entry.Maximum = statistics.Max;
        entry.Lamp1 = frame->Lamp1State != 0;
        entry.Lamp2 = frame->Lamp2State != 0;
        entry.ExtSensorA = float(frame->TExtA);
        entry.ExtSensorB = float(frame->TExtB);
        // Set for a list of records only; entries of a sequence keep the defaults of these fields.
        if (cameraTemperatures) {
            entry.TFpa = float(frame->TFpa);
            entry.TLen = float(frame->TLen);
            entry.TOpt = float(frame->TOpt);
            entry.TSht = float(frame->TSht);
            entry.TCas = float(frame->TCas);
            entry.TPcb = float(frame->TPcb);
            // The difference of the two values just stored: 30.5 and 28.0 give 2.5.
            entry.TRmt = entry.TSht - entry.TCas;
        }
        lowest = std::min(lowest, statistics.Min);
        highest = std::max(highest, statistics.Max);
        earliest = std::min(earliest, frame->DateTime);
        latest = std::max(latest, frame->DateTime);
        validTotal += statistics.ValidPoints;
    };

    Progress(0);
    // Kept outside the try block so that the frame index can be restored after an exception too.
    const int remembered = records ? 0 : selected->Frames.GetCurrentIndex();
    try {
        for (int i = 0; i < n; ++i) {
            if (records) {
                // A null record leaves its entry at the defaults, with an empty title, so that
                // indices still match the list.
                if (VQuirnRecord* record = (*records)[std::size_t(i)]) take(i, *record, true);
            } else {
                // Must come before take, which reads the current frame.
                selected->Frames.SetCurrentIndex(i);
                take(i, *selected, false);
            }
            // Four entries report 0, 25, 50 and 75. The 64-bit product cannot overflow for long
            // lists.
            Progress(int(std::int64_t(i) * 100 / n));
        }
    } catch (const std::exception&) {
        // What was collected is handed over.
    }
    if (!records) selected->Frames.SetCurrentIndex(remembered);
    Progress(-1);

    VTrendHolder& holder = *WindowRegistry.Trend;
    holder.Entries = std::move(entries);
    holder.Titles = std::move(titles);
    float low = lowest, high = highest;
    if (DisplayType == 0) {
        const float span = highest - lowest;
        // A tenth of the span is left free at both ends, then cut to the calibration. Values from
        // 20 to 30 give 19 to 31, and with TMax 30 the upper end stays at 30.
        low = lowest - 0.1f * span;
        high = highest + 0.1f * span;
        if (selected) {
            low = std::max(low, selected->Calib.TMin);
            high = std::min(high, selected->Calib.TMax);
            holder.RangeLow = selected->Calib.TMin;
            holder.RangeHigh = selected->Calib.TMax;
        }
    } else {
        holder.RangeLow = 0.0f;
        holder.RangeHigh = selected ? SampleRangeHigh(*selected) : 65535.0f;
    }
    holder.Unit = ValueUnit();
    holder.View = VViewParams();
    // Without a selected record there is no palette to take over, so 1 is used.
    holder.View.PaletteId = selected ? selected->ViewParams.PaletteId : 1;
    holder.View.SubRangeMin = low;
    holder.View.SubRangeMax = high;
    holder.FirstTime = earliest;
    holder.LastTime = latest;
    // The area is read only in the branch where the check at the top made sure that it exists.
    holder.Title = wholeImage ? LanguageText(9909229) : LanguageText(9909239) + " " + area->GetDescription();
    // The holder is already refilled at this point, so callers must go by the result, not by the
    // holder, when deciding whether to open the window.
    return validTotal > 0;
}

// Builds the profile along the selected line in a local record and hands it over only when
// complete. A refusal leaves the profile held before untouched.
bool TMDIChild::ShowLine()
{
    VQuirnRecord* record = GetSelectedRecord();
    const VArea* area = GetSelectedArea();
    if (!record || !area || area->Kind != AREA_LINE || !WindowRegistry.LineProfile) return false;
    std::unique_ptr<VLineGraphRecord> profile;
    try {
        const std::vector<TPoint> pixels = AreaPixelList(*area);
        profile = std::make_unique<VLineGraphRecord>(int(pixels.size()));
        int valid = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const float t = GetTemperature(pixels[i].x, pixels[i].y);
            // A pixel without a value is stored as well, as FLT_MAX, so that a point's index stays
            // its position along the line.
            profile->Points[i] = VProfilePoint{t, pixels[i]};
            if (t != FLT_MAX) ++valid;
        }
        // A single value makes no curve, so at least two are required.
        if (valid < 2) return false;
    } catch (const std::exception&) {
        return false;
    }
    profile->Area = *area;
    VLineGraphSettings& s = profile->Settings;
    if (DisplayType == 0) {
        s.ColorRangeLow = s.ChartLow = record->Calib.TMin;
        s.ColorRangeHigh = s.ChartHigh = record->Calib.TMax;
    } else {
        s.ColorRangeLow = s.ChartLow = 0.0f;
        s.ColorRangeHigh = s.ChartHigh = SampleRangeHigh(*record);
    }
    s.FirstIndex = 0;
    s.LastIndex = profile->Count - 1;
    s.TempUnit = ValueUnit();
    // The profile held before goes with the hand-over.
    WindowRegistry.LineProfile->Profile = std::move(profile);
    WindowRegistry.LineProfile->Title = AreaTitle(*area, *record);
    return true;
}

// Starts the settings at the full extent of the trend just collected. Time and entry range cover
// everything, while the value limits begin at the narrower sub-range within the full limits.
void StartTrendSettings(const VTrendHolder& trend, VTrendSettings& settings)
{
    settings.FullLowerLimit = trend.RangeLow;
    settings.FullUpperLimit = trend.RangeHigh;
    settings.LowerLimit = trend.View.SubRangeMin;
    settings.UpperLimit = trend.View.SubRangeMax;
    settings.FullStart = settings.Start = trend.FirstTime;
    settings.FullEnd = settings.End = trend.LastTime;
    settings.First = 0;
    // The last index is inclusive: five entries give 0 to 4.
    settings.Last = int(trend.Entries.size()) - 1;
    settings.Unit = trend.Unit;
    // Only ever switches the time scale off; where it is possible, the caller's choice stays.
    if (!TrendTimeScalePossible(trend.Entries)) settings.TimeScale = 0;
}

// Times must rise strictly from one valid entry to the next; invalid entries are skipped. Times
// 10, 20, 30 pass, while 10, 20, 20 fail. With no valid entry or just one there is nothing to
// compare, and the result is true.
bool TrendTimeScalePossible(const std::vector<TrendSample>& entries)
{
    const TrendSample* before = nullptr;
    for (const TrendSample& e : entries) {
        if (!e.Valid) continue;
        if (before && !(e.Time > before->Time)) return false;
        before = &e;
    }
    return true;
}

namespace {

constexpr int kNoHistogramText = 9920139, kTooFewText = 9920189, kNoTrendText = 9920409, kNoLineText = 9920419;

}  // namespace

void TMDIChild::VImageHistogramFullItemClick()
{
    // The data must be in the holder before the window opens, and a failure must not mark the
    // graph as changed.
    if (!ShowHistogram(true)) return ErrorBox(kNoHistogramText);
    MarkGraphChanged();
    if (WindowRegistry.Main.HistogramWindow) WindowRegistry.Main.HistogramWindow();
}

void TMDIChild::VImageHistogramAreaItemClick()
{
    if (!ShowHistogram(false)) return ErrorBox(kNoHistogramText);
    MarkGraphChanged();
    if (WindowRegistry.Main.HistogramWindow) WindowRegistry.Main.HistogramWindow();
}

void TMDIChild::VImageTrendFullItemClick() { TrendOverRecords(true); }

void TMDIChild::VImageTrendAreaItemClick() { TrendOverRecords(false); }

// Asks for the records, keeps the thermograms in the order chosen, and shows their trend.
// Cancelling the choice ends without a message.
void TMDIChild::TrendOverRecords(bool wholeImage)
{
    const std::optional<std::vector<VRecord*>> chosen = SelectRecords(true);
    if (!chosen) return;
    std::vector<VQuirnRecord*> records;
    for (VRecord* record : *chosen)
        if (auto* thermogram = dynamic_cast<VQuirnRecord*>(record)) records.push_back(thermogram);
    // Counted after other kinds of records are dropped. ShowTrend makes the same test, but here it
    // gets its own message.
    if (records.size() < 2) return ErrorBox(kTooFewText);
    // The list may be local because ShowTrend stores values and titles, not record pointers.
    if (!ShowTrend(wholeImage, &records)) return ErrorBox(kNoTrendText);
    ShowTrendWindow();
}

void TMDIChild::VImageTrendSequenceFullItemClick() { TrendOverSequence(true); }

void TMDIChild::VImageTrendSequenceAreaItemClick() { TrendOverSequence(false); }

void TMDIChild::TrendOverSequence(bool wholeImage)
{
    const VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    // Tested ahead of ShowTrend, whose plain false could not tell too few frames from missing
    // values.
    if (record->Frames.GetCount() < 2) return ErrorBox(kTooFewText);
    if (!ShowTrend(wholeImage, nullptr)) return ErrorBox(kNoTrendText);
    ShowTrendWindow();
}

void TMDIChild::VImageShowLineItemClick()
{
    // One message covers all refusals: no line selected, too few values, or no holder.
    if (!ShowLine()) return ErrorBox(kNoLineText);
    MarkGraphChanged();
    if (WindowRegistry.Main.LineWindow) WindowRegistry.Main.LineWindow();
}
