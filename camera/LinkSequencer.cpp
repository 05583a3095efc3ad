// The link-state sequencer and watchdog on the global timer.
#include <QString>

#include "camera/QM2ConnectForm.h"
#include "core/records/Area.h"
#include "core/settings/Preferences.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"

using namespace Tag;

namespace {

// How long each link state waits for its reply, in milliseconds; 0 for
// states without a limit.
constexpr std::uint32_t kLimits[] = {
    0,     10000, 10000, 10000, 0,     30000, 30000, 30000, 10000, 10000,  // 0..9
    10000, 10000, 500,   10000, 500,   10000, 10000, 10000, 0,     10000,  // 10..19
    20000, 20000, 500,   5000,  0,     5000,  10000, 0,     10000, 0,      // 20..29
    1000,  10000, 1000,  0,     500,   10000, 0,     10000, 0,     10000,  // 30..39
    10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000,  // 40..49
    10000, 0,     10000, 30000,                                            // 50..53
};
// A state's value is its index in kLimits. lsSaveNucInfo is the last state with value 53, so the
// table must have 54 entries.
static_assert(std::size(kLimits) == std::size_t(lsSaveNucInfo) + 1);

// Where the start-up puts a point area when the camera sends none.
constexpr int kDefaultPointX = 320, kDefaultPointY = 240;
// Re-sends of an order before the link is given up.
constexpr std::uint32_t kMaxResends = 3;

}  // namespace

void TQM2ConnectForm::CloseOnTimeOut()
{
    CloseLink();
    SetLinkState(lsClosed, 5511049, StatusRed);
}

void TQM2ConnectForm::DefaultAreaAndGoOn()
{
    // Count covers the two values set below, x and y of the one point.
    VArea point(AREA_POINT);
    point.Visible = true;
    point.Count = 2;
    point.Values[0] = kDefaultPointX;
    point.Values[1] = kDefaultPointY;
    LiveRecord.Areas.Add(point, true);
    AfterAreas();
}

void TQM2ConnectForm::TimerTick()
{
    const std::uint32_t now = GetTickCount();
    // A requested shutdown takes the whole tick: neither time limits nor the windows' ticks run
    // after it.
    if (ShutdownRequest) {
        ConnCloseBtnClick();
        ShutdownRequest = false;
        return;
    }
    // Unsigned subtraction stays right when the 32-bit tick count wraps: from 0xFFFFFF00 to
    // 0x00000100 gives 512 ms.
    const std::uint32_t elapsed = now - LinkStateTime;
    const std::uint32_t limit = LinkState < std::size(kLimits) ? kLimits[LinkState] : 0;
    const bool reached = limit != 0 && elapsed > limit;
    switch (LinkState) {
    // Silence is no failure here: after 500 ms the start-up goes on with the next order.
    case lsWaitAlarmsConfig:
        if (!reached) break;
        SendOrder(ORD_GETVIEWPARAMS);
        SetLinkState(lsWaitViewParams);
        break;
    case lsWaitAreas:
        if (reached) DefaultAreaAndGoOn();
        break;
    case lsSetAlarmsConfig:
        if (reached) Ready();
        break;
    case lsStopForClose:
        if (!reached) break;
        CloseLink();
        SetLinkState(lsClosed, 5510019, StatusBlack);
        break;
    case lsRecWaitNuc:
        if (!reached) break;
        // Counted from 0, re-sends go out after about 5, 10 and 15 seconds, and the link closes at
        // about 20. Setting LinkStateTime restarts the wait without a change of state.
        if (++ResendCounter > kMaxResends) {
            CloseOnTimeOut();
            break;
        }
        LinkStateTime = now;
        SendOrder(ORD_MAKENUC);
        break;
    case lsRecFrames:
        if (!reached) break;
        // With LiveAfterConnect set, the first time-out closes the link; no frame is asked for
        // again.
        if (!Preferences.ConnectionPrefs.LiveAfterConnect && ++ResendCounter <= kMaxResends) {
            LinkStateTime = now;
            SendOrder(ORD_GETFRAME);
        } else {
            CloseOnTimeOut();
        }
        break;
    case lsRecLamp:
        RecordStep(now);
        break;
    case lsRecRunning:
        // The signed difference tells a future time from a past one even across a wrap of the tick
        // count. An image due in 2500 ms shows 2.5; once the time is reached, or with
        // RecImageCount at 0, RecordStep takes over.
        if (RecImageCount != 0 && std::int32_t(RecNextImageTime - now) > 0)
            RecInfo3VLabel->setText(QString::number((RecNextImageTime - now) * 0.001, 'f', 1));
        else
            RecordStep(now);
        break;
    case lsRecShutterClose:
    case lsRecShutterOpen:
        if (reached) RecordStep(now);
        break;
    default:
        if (reached) CloseOnTimeOut();
        break;
    }
    // These run after the switch even when it has just closed the link.
    WatchStream(now);
    if (HandOvers.SetFPATimerTick) HandOvers.SetFPATimerTick();
    if (HandOvers.AutoCalibTimerTick) HandOvers.AutoCalibTimerTick();
}
