// The live measurement of the camera window: the pure steps, then the
// routine that runs them on the live record after every processed frame.
#include "camera/LiveMeasurement.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "camera/AlarmMessageForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/device/Alarms.h"
#include "core/records/AreasList.h"
#include "core/records/TempConversion.h"
#include "core/records/ViewParams.h"
#include "core/settings/Preferences.h"
#include "core/text/Units.h"
#include "core/thermal/MinMaxSum.h"
#include "core/thermal/Statistics.h"
#include "core/thermal/TempBuffer.h"

VStatistics VLiveMeasurement::Statistics() const
{
    VStatistics s;
    s.Valid = Valid;
    s.Min = TMin;
    s.MinPos = TPoint(TMinX, TMinY);
    s.Max = TMax;
    s.MaxPos = TPoint(TMaxX, TMaxY);
    s.Average = TAvg;
    return s;
}

int AreasInUse(const VAreasList& areas) { return std::clamp(areas.Count, 0, VAreasList::MaxAreas); }

VLiveMeasurement MeasureValues(const float* values, int width, int height)
{
    VLiveMeasurement m;
    m.TMin = FLT_MAX;
    m.TMax = -FLT_MAX;
    float average = FLT_MAX;
    if (values && width > 0 && height > 0) {
        const VMinMaxSum all = MinMaxSum(values, std::int64_t(width) * height, m.TMin, m.TMax);
        m.TMin = all.Min;
        m.TMax = all.Max;
        if (all.MinIndex >= 0) {
            m.TMinX = int(all.MinIndex % width);
            m.TMinY = int(all.MinIndex / width);
        }
        if (all.MaxIndex >= 0) {
            m.TMaxX = int(all.MaxIndex % width);
            m.TMaxY = int(all.MaxIndex / width);
        }
        if (all.Count > 0) average = all.Average;
    }
    m.TAvg = average;
    m.Valid = m.TMin != FLT_MAX && m.TMax != FLT_MAX;
    return m;
}

float AverageAround(const VTempBuffer& buffer, int x, int y, int radius)
{
    double sum = 0;
    int count = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const float v = buffer.Get(x + dx, y + dy);
            if (v == FLT_MAX) continue;
            sum += v;
            ++count;
        }
    return count > 0 ? float(sum / count) : FLT_MAX;
}

void FollowSceneRange(VViewParams& view, float tmin, float tmax, float sceneMin, float sceneMax)
{
    const float d = sceneMax - sceneMin;
    const float targetLow = sceneMin - 0.02f * d;
    const float targetHigh = sceneMax + 0.02f * d;
    float low = view.SubRangeMin, high = view.SubRangeMax;
    if (low == FLT_MAX || high == FLT_MAX) {
        low = targetLow;
        high = targetHigh;
    } else {
        if (std::fabs(targetLow - low) > 0.05f * (targetHigh - low)) low += 0.1f * (targetLow - low);
        if (std::fabs(targetHigh - high) > 0.05f * (high - low)) high += 0.1f * (targetHigh - high);
    }
    // A calibration without its limits gives nothing to keep the range inside.
    if (tmin == FLT_MAX || tmax == FLT_MAX || tmax <= tmin) {
        view.SubRangeMin = low;
        view.SubRangeMax = high;
        return;
    }
    view.SetSubRange(low, high, tmin, tmax);
}

std::int32_t AlarmOutputState(const VAlarmsConfig& alarms, float tmin, float tmax)
{
    auto bits = [](int type, std::int32_t relay) -> std::int32_t {
        switch (type) {
        case 1: return relay;
        case 2: return 1;
        case 3: return relay | 1;
        default: return 0;
        }
    };
    std::int32_t state = 0;
    if (tmin <= alarms.LowLimit) state |= bits(alarms.LowType, 2);
    if (tmax >= alarms.HighLimit) state |= bits(alarms.HighType, 4);
    return state;
}

bool AlarmsWatched(byte dataMode) { return dataMode == fdmNormal; }

byte TQM2ConnectForm::LiveValueUnit() const
{
    const VFrame* frame = LiveRecord.GetCurrentFrame();
    return ShownUnit(frame && !AlarmsWatched(frame->DataMode), Preferences.GeneralPrefs.TempUnit);
}

namespace {

// Buffer modes of the frame data modes: temperatures, the one-point plane, raw samples.
bool BufferModeOf(byte dataMode, byte& mode)
{
    switch (dataMode) {
    case fdmNormal: mode = dmTemp; return true;
    case fdmN1P: mode = dmN1P; return true;
    case fdmRaw: mode = dmRaw; return true;
    default: return false;
    }
}

}  // namespace

bool TQM2ConnectForm::UpdateMeasurement()
{
    const VFrame* frame = LiveRecord.GetCurrentFrame();
    if (!frame || !TempBuffer) return false;
    VTempBuffer& buffer = *TempBuffer;
    byte mode = 0;
    if (BufferModeOf(frame->DataMode, mode) && !LiveRecord.GetTempBuffer(&buffer, mode)) {
        // A frame that does not convert has no values: the buffer must not
        // go on showing an earlier frame, or memory never written.
        buffer.Width = frame->Width;
        buffer.Height = frame->Height;
        const std::int64_t count = buffer.PixelCount();
        float* values = buffer.Values();
        for (std::int64_t i = 0; i < count; ++i) values[i] = FLT_MAX;
    }
    // The frame reader bounds the size; the scan also stays inside what the
    // buffer holds.
    const int width = std::min<int>(frame->Width, buffer.Width);
    const int height = std::min<int>(frame->Height, buffer.Height);
    const bool filled = buffer.PixelCount() >= 0 && width == frame->Width && height == frame->Height;
    Measurement = MeasureValues(filled ? buffer.Values() : nullptr, width, height);

    // No cursor value until the mouse has been over the image.
    CursorValue = CursorX < 0 || CursorY < 0 ? FLT_MAX
                                             : AverageAround(buffer, CursorX, CursorY, frame->DataMode == fdmNormal ? 1 : 0);

    const std::int64_t pixels = std::int64_t(frame->Width) * frame->Height;
    for (int i = 0; i < AreasInUse(LiveRecord.Areas); ++i) {
        const VArea& area = LiveRecord.Areas.Areas[i];
        if (area.Kind != AREA_POINT) continue;
        const std::int64_t index = std::int64_t(area.Values[1]) * frame->Width + area.Values[0];
        PointValues[i] = filled && area.Count >= 2 && index >= 0 && index < pixels ? buffer.Values()[index] : FLT_MAX;
    }

    VViewParams& view = LiveRecord.ViewParams;
    if (Measurement.Valid && view.SubRangeAuto && frame->DataMode == fdmNormal)
        FollowSceneRange(view, LiveRecord.Calib.TMin, LiveRecord.Calib.TMax, Measurement.TMin, Measurement.TMax);
    if (!Measurement.Valid) return true;

    const byte model = byte(DeviceParams.DeviceType);
    const bool cameraAlarms = CameraHasAlarms && CameraHasAlarms(model);
    // The raw data modes give codes, no temperatures: no limit is compared
    // with them, and the alarms are paused (the Measure group says so).
    const bool temperatures = AlarmsWatched(frame->DataMode);
    if (cameraAlarms) {
        VAlarmsOutput output;
        output.State = temperatures ? AlarmOutputState(AlarmsConfig, Measurement.TMin, Measurement.TMax) : 0;
        // The stored state changes only when the camera reports it, so the
        // order goes out with every frame until it does.
        if (!(output == AlarmsOutput)) SendAlarmsOutput(output);
    }
    if (!Streaming || !temperatures) return true;

    const AlarmLimits& limits = Preferences.AlarmLimits;
    const float low = cameraAlarms ? AlarmsConfig.LowLimit : limits.Low;
    const float high = cameraAlarms ? AlarmsConfig.HighLimit : limits.High;
    if (AlarmMessageForm) {
        if (limits.LowType != 0 && low != FLT_MAX && Measurement.TMin <= low) AlarmMessageForm->Raise(0, Measurement.TMin);
        if (limits.HighType != 0 && high != FLT_MAX && Measurement.TMax >= high)
            AlarmMessageForm->Raise(1, Measurement.TMax);
    }
    return true;
}
