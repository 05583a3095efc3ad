/*
 * Computes the results behind the view's commands without keeping any state between calls: every
 * function works from its arguments alone. The zoom functions pass percentages and a position of 0
 * to 100 on each axis, with products taken in 64 bits before the clamp to the zoom limits. The
 * record functions either build a new thermogram that the caller owns or change samples in place.
 * A temperature offset takes two steps: TemperatureShiftOf turns it into a raw offset through
 * RawOffsetBetween, in the unit of the samples that ShiftRawSamples changes.
 */
#include "view/ViewCommands.h"

#include <algorithm>
#include <new>

#include "core/records/QuirnRecord.h"
#include "core/records/TempConversion.h"
#include "core/settings/Preferences.h"
#include "core/text/NumberFormat.h"
#include "core/thermal/Statistics.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/Numeric.h"
#include "platform/base/TextCodec.h"

int ZoomInStep(int zoom)
{
    if (zoom == MaxZoom) return zoom;
    return std::min(int(std::int64_t(zoom) * 5 / 4), MaxZoom);
}

// Truncation means a step out need not undo a step in: 125 goes in to 156, and 156 comes back out
// to 124.
int ZoomOutStep(int zoom)
{
    if (zoom == MinZoom) return zoom;
    return std::max(int(std::int64_t(zoom) * 4 / 5), MinZoom);
}

VZoomState ZoomToFit(VZoomState state, int viewWidth, int viewHeight, int frameWidth, int frameHeight)
{
    // The position is centred even for an empty image, which otherwise leaves the zoom as it was.
    state.XPos = 50;
    state.YPos = 50;
    if (frameWidth <= 0 || frameHeight <= 0) return state;
    const std::int64_t across = std::int64_t(viewWidth - 64) * 100 / frameWidth;
    const std::int64_t down = std::int64_t(viewHeight - 64) * 100 / frameHeight;
    // The tighter direction decides: a 1024 x 768 view and a 640 x 480 frame give 150 across and
    // 146 down, so 146. A view under 64 pixels gives a negative quotient, which the clamp lifts to
    // MinZoom.
    state.Zoom = int(std::clamp<std::int64_t>(std::min(across, down), MinZoom, MaxZoom));
    return state;
}

bool ZoomToBounds(VZoomState& state, const TRect& bounds, int viewWidth, int viewHeight, int frameWidth,
                  int frameHeight)
{
    // The longer side stands for both directions, so the bounds are fitted as a square.
    const int size = std::max(bounds.Width(), bounds.Height());
    if (size <= 0 || frameWidth <= 0 || frameHeight <= 0) return false;
    const std::int64_t across = std::int64_t(viewWidth - 64) * 100 / size;
    const std::int64_t down = std::int64_t(viewHeight - 64) * 100 / size;
    const int zoom = int(std::clamp<std::int64_t>(std::min(across, down), MinZoom, MaxZoom));
    // The middle of the bounds as a percentage of the frame, plus a term that shrinks as the zoom
    // grows. With left 400, right 480, a 640 wide frame and zoom 1000, this is 68 + 8 = 76. The
    // division by zoom relies on the clamp above, which keeps it at MinZoom or more.
    const std::int64_t x = (std::int64_t(bounds.left) + bounds.right) * 50 / frameWidth +
                           std::int64_t(bounds.left - frameWidth / 2) * 100 / zoom;
    const std::int64_t y = (std::int64_t(bounds.top) + bounds.bottom) * 50 / frameHeight +
                           std::int64_t(bounds.top - frameHeight / 2) * 100 / zoom;
    state.Zoom = zoom;
    state.XPos = int(std::clamp<std::int64_t>(x, 0, 100));
    state.YPos = int(std::clamp<std::int64_t>(y, 0, 100));
    return true;
}

int SteppedPaletteId(const TPreferences& preferences, int id, int step)
{
    const int n = preferences.PaletteCount();
    if (n == 0) return -1;
    // The range test comes before the narrowing to 16 bits; without it 65539 would be looked up as
    // palette 3.
    const int i = id >= 0 && id <= 0xFFFF ? preferences.FindPalette(std::uint16_t(id)) : -1;
    int next;
    if (step < 0)
        next = i <= 0 ? n - 1 : i - 1;
    else
        next = i < 0 || i >= n - 1 ? 0 : i + 1;
    return preferences.Palettes[std::size_t(next)].Id;
}

DisplayRange AdjustedRange(int displayType, int dataMode, float lo, float hi, float calLow, float calHigh)
{
    if (displayType == 0) {
        // 20 to 30 degrees becomes 19.8 to 30.2.
        const float d = hi - lo;
        return {lo - 0.02f * d, hi + 0.02f * d};
    }
    const float full = dataMode == fdmRaw ? 16383.0f : 65535.0f;
    const float span = calHigh - calLow;
    // With a calibration range of 0 to 100 and full scale 65535, a count of 13107 lands on 20.
    return {calLow + span * lo / full, calLow + span * hi / full};
}

std::string FrameRecordName(const std::string& name, int frameIndex)
{
    return CutUtf8(name + " (" + IntToZeroPaddedStr(frameIndex + 1, 4) + ")", RecordNameSize - 1);
}

std::unique_ptr<VQuirnRecord> MakeFrameRecord(const VQuirnRecord& source, int frameIndex)
{
    // The parts are copied one by one, so a long sequence is not duplicated only to keep a single
    // frame of it.
    const VFrame* frame = source.Frames.GetFrame(frameIndex);
    if (!frame) return nullptr;
    auto record = std::make_unique<VQuirnRecord>();
    record->Calib = source.Calib;
    record->MeasureParams = source.MeasureParams;
    record->ViewParams = source.ViewParams;
    record->Foto = source.Foto;
    record->Audio = source.Audio;
    record->Areas = source.Areas;
    record->Info.Type = source.Info.Type;
    record->Info.Level = source.Info.Level;
    record->Info.Params().Set(source.Info.Params().Text());
    record->Info.InReport = source.Info.InReport;
    if (record->Frames.Add(*frame) < 0) throw std::bad_alloc();
    record->Info.DateTime = frame->DateTime;
    record->Info.Name.Set(FrameRecordName(source.Info.Name.Text(), frameIndex));
    return record;
}

AverageResult AverageCurrentFrames(const std::vector<VQuirnRecord*>& records, const std::function<void(int)>& progress)
{
    AverageResult result;
    const int count = int(records.size());
    // Every record is compared with the first, including those that have no current frame and
    // would add nothing to the sum.
    for (int k = 1; k < count; ++k) {
        if (VCalib::Differs(records[0]->Calib, records[std::size_t(k)]->Calib)) {
            result.Error = 9920529;
            return result;
        }
    }
    // The sums cover the first frame's window, the largest the common window
    // can be; later frames only narrow it.
    TRect first, window;
    std::vector<std::int64_t> sum;
    const VQuirnRecord* model = nullptr;
    std::int64_t n = 0;
    for (int k = 0; k < count; ++k) {
        const VQuirnRecord* record = records[std::size_t(k)];
        const VFrame* frame = record->GetCurrentFrame();
        if (!frame) continue;
        if (!model) {
            model = record;
            first = window = frame->GetWindow();
            if (window.IsEmpty()) break;
            sum.assign(std::size_t(window.Width()) * std::size_t(window.Height()), 0);
        } else {
            const TRect w = frame->GetWindow();
            window = TRect(std::max(window.left, w.left), std::max(window.top, w.top), std::min(window.right, w.right),
                           std::min(window.bottom, w.bottom));
            // An empty common window ends the loop with n possibly above 0, which is why the check
            // after the loop tests the window as well as n.
            if (window.IsEmpty()) break;
        }
        for (int y = window.top; y < window.bottom; ++y) {
            // Rows and columns are counted from the first window, whatever the common window has
            // shrunk to, because the sums were laid out for it. Cells outside the final window
            // keep partial sums that are not read again.
            std::int64_t* row = sum.data() + std::size_t(y - first.top) * std::size_t(first.Width());
            for (int x = window.left; x < window.right; ++x) {
                bool ok = false;
                const std::uint16_t sample = frame->GetPixel(x, y, ok);
                if (ok) row[x - first.left] += sample;
            }
        }
        ++n;
        if (progress) progress(int(std::int64_t(k) * 100 / count));
    }
    if (n == 0 || window.IsEmpty()) {
        result.Error = 9920539;
        return result;
    }

    auto average = std::make_unique<VQuirnRecord>(*model);
    // The model was chosen for having a current frame, so its copy is expected to have one too.
    VFrame& frame = *average->GetCurrentFrame();
    frame.Left = window.left;
    frame.Top = window.top;
    frame.Right = window.right;
    frame.Bottom = window.bottom;
    // The reference plane belonged to the old window.
    frame.RefSamples.clear();
    frame.Samples.assign(std::size_t(window.Width()) * std::size_t(window.Height()), 0);
    std::uint16_t* out = frame.Samples.data();
    for (int y = window.top; y < window.bottom; ++y) {
        const std::int64_t* row = sum.data() + std::size_t(y - first.top) * std::size_t(first.Width());
        // The division truncates: 100 and 101 average to 100. A sum of n 16-bit samples divided by
        // n fits 16 bits again.
        for (int x = window.left; x < window.right; ++x) *out++ = std::uint16_t(row[x - first.left] / n);
    }
    result.Record = std::move(average);
    return result;
}

// Clamping loses information, so the opposite offset need not restore a sample: 10 shifted by -20
// becomes 0, and +20 then makes it 20.
void ShiftRawSamples(VQuirnRecord& record, std::int64_t offset)
{
    for (int i = 0; i < record.Frames.GetCount(); ++i)
        for (std::uint16_t& s : record.Frames.GetFrame(i)->Samples)
            s = std::uint16_t(std::clamp<std::int64_t>(s + offset, 0, 65535));
}

int RawOffsetBetween(const VQuirnRecord& record, float from, float to)
{
    const double e = record.MeasureParams.Emis;
    const double tau = record.GetAtmTransmission();
    // Parameters without a sane value shift nothing.
    if (!(e > 0 && e <= 1) || !(tau > 0 && tau <= 1)) return 0;
    const double difference = double(record.TempToRaw(to)) - double(record.TempToRaw(from));
    // A difference of 1000 codes with emissivity 0.5 and transmission 0.5 gives 250.
    return TruncToInt(difference * e * tau);
}

TemperatureShift TemperatureShiftOf(const VQuirnRecord& record, float kelvins, VTempBuffer& buffer)
{
    TemperatureShift shift;
    const VFrame* frame = record.GetCurrentFrame();
    VStatistics statistics;
    // The order matters: GetTempBuffer fills the buffer that BufferStatistics then reads. Whatever
    // the caller had in the buffer is not kept.
    if (!frame || !record.GetTempBuffer(&buffer, dmTemp) || !BufferStatistics(buffer, nullptr, 0, statistics))
        return shift;
    shift.Valid = true;
    shift.Mean = statistics.Average;
    const int codes = RawOffsetBetween(record, statistics.Average, statistics.Average + kelvins);
    // For raw data 360 codes become an offset of 90 samples; other modes take the codes unchanged.
    shift.RawOffset = frame->DataMode == fdmRaw ? RoundToInt(codes / 4.0) : codes;
    return shift;
}
