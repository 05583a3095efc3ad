// What the window shows when values stop arriving: a live stream that has
// gone quiet turns the status from "ready" to a warning until frames come
// back, and readings of the external sensors that stopped coming are shown
// as none.
#include <algorithm>
#include <cfloat>

#include "camera/QM2ConnectForm.h"
#include "core/text/LanguageList.h"
#include "platform/base/Clock.h"
#include "platform/forms/WidgetColour.h"

namespace {

// A stream is quiet after this many of its frame periods without a frame,
// and never sooner than the floor, so a loaded machine's pauses pass.
constexpr std::uint32_t kStallPeriods = 5;
constexpr std::uint32_t kStallFloorMs = 1000;
// Frame periods above this are not taken as the stream's rate.
constexpr std::uint32_t kLongestPeriodMs = 10000;
// The module answers polls continuously; readings older than this are gone.
constexpr std::uint32_t kSensorsStaleMs = 3000;

bool Later(std::uint32_t a, std::uint32_t b) { return std::int32_t(a - b) > 0; }

}  // namespace

void TQM2ConnectForm::ShowStatusText(int textId, std::uint32_t colour)
{
    StatusLabel->setText(QString::fromStdString(LanguageText(textId)));
    SetFontColour(StatusLabel, colour);
    StatusId = textId;
    StatusColour = colour;
}

void TQM2ConnectForm::FrameArrived(std::uint32_t now)
{
    if (haveLiveFrame_) {
        const std::uint32_t gap = now - lastLiveFrame_;
        if (gap <= kLongestPeriodMs) liveFramePeriod_ = gap;
    }
    lastLiveFrame_ = now;
    haveLiveFrame_ = true;
    if (!streamStalled_) return;
    streamStalled_ = false;
    if (LinkState == lsReady) ShowStatusText(5510059, StatusGreen);
}

void TQM2ConnectForm::StreamStarted()
{
    lastLiveFrame_ = GetTickCount();
    haveLiveFrame_ = false;
}

void TQM2ConnectForm::WatchStream(std::uint32_t now)
{
    if (ExtSensorValues[0] != FLT_MAX || ExtSensorValues[1] != FLT_MAX) {
        if (now - extSensorsTime_ > kSensorsStaleMs) {
            ExtSensorValues[0] = ExtSensorValues[1] = FLT_MAX;
            RefreshExternal();
        }
    }
    // Only the ready link expects a stream of its own accord.
    if (LinkState != lsReady || !Streaming || streamStalled_) return;
    const std::uint32_t since = Later(LinkStateTime, lastLiveFrame_) ? LinkStateTime : lastLiveFrame_;
    const std::uint32_t limit = std::max(kStallFloorMs, kStallPeriods * liveFramePeriod_);
    if (now - since <= limit) return;
    streamStalled_ = true;
    ShowStatusText(5511459, StatusRed);
    // The last values measured are no longer the scene's.
    Measurement.Valid = false;
    RefreshMeasure();
}
