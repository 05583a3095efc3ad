/*
 * Decides on each tick whether a sequence moves on by one frame. BeginRun notes the wall time, the
 * frame index and the offset between the clock and that frame's stamp. Step compares the clock
 * with a due time worked out from these, so a late tick does not push later frames back. Start has
 * to set up a run before Step's pacing means anything; Step renews it itself when it wraps. The
 * speed functions translate between items of the speed list and the rate table.
 */
#include "view/SequencePlayback.h"

#include <algorithm>

#include "core/text/NumberFormat.h"

const float PlaybackRates[15] = {25.0f, 20.0f, 15.0f, 12.5f, 10.0f, 5.0f,  2.0f, 1.0f,
                                 0.5f,  0.2f,  0.1f,  0.05f, 0.02f, 0.01f, 0.0f};

namespace {

// The clock and the stamps are whole milliseconds held as fractions of a day;
// the slack keeps a rounding step in the last bit from delaying a due frame
// by a whole tick.
constexpr double DueSlack = 0.1 / MSecsPerDay;

TDateTime StampOf(const VFramesList& frames, int index)
{
    const VFrame* frame = frames.GetFrame(index);
    return frame ? frame->DateTime : 0;
}

}  // namespace

void VSequencePlayback::BeginRun(const VFramesList& frames, int index, TDateTime now)
{
    PlayStartFrame = index;
    PlayStartTime = now;
    PlayOrigin = PlayStartTime - StampOf(frames, index);
}

bool VSequencePlayback::Start(VFramesList& frames, TDateTime now)
{
    const int n = frames.GetCount();
    if (n <= 0) return false;
    if (frames.GetCurrentIndex() >= n - 1) frames.SetCurrentIndex(0);
    BeginRun(frames, frames.GetCurrentIndex(), now);
    return true;
}

// The clamp to 0..13 keeps out the closing 0, by which Step would divide.
float VSequencePlayback::Rate() const { return PlaybackRates[std::clamp(PlaySpeedIndex, 0, PlaybackRateCount - 1)]; }

bool VSequencePlayback::Step(VFramesList& frames, TDateTime now)
{
    const int n = frames.GetCount();
    if (n <= 0) return false;
    int k = frames.GetCurrentIndex();
    bool due;
    if (k >= n - 1) {
        BeginRun(frames, 0, now);
        // With -1 the shared move below lands on frame 0.
        k = -1;
        due = true;
    } else if (PlayRealTime) {
        due = now - PlayOrigin + DueSlack >= StampOf(frames, k + 1);
    } else {
        // At 5 frames per second from frame 0, frame 3 is due 3 / 5 = 0.6 s after the start.
        const double dueTime = PlayStartTime + double(k + 1 - PlayStartFrame) / (86400.0 * Rate());
        due = now + DueSlack >= dueTime;
    }
    if (!due) return false;
    frames.SetCurrentIndex(k + 1);
    return true;
}

int VSequencePlayback::SpeedItem() const { return PlayRealTime ? 0 : PlaySpeedIndex - 1; }

bool VSequencePlayback::ChooseSpeedItem(int item)
{
    // With 14 rates, the first 2 unlisted, valid items run from 0 to 12, and item 12 gives index
    // 13.
    if (item < 0 || item > PlaybackRateCount - FirstListedRate || item == SpeedItem()) return false;
    PlayRealTime = item == 0;
    PlaySpeedIndex = item + 1;
    return true;
}

std::vector<std::string> PlaybackSpeedTexts(const std::string& realTimeText, const std::string& unitText)
{
    std::vector<std::string> texts{realTimeText};
    for (int i = FirstListedRate; PlaybackRates[i] != 0.0f; ++i) {
        const float rate = PlaybackRates[i];
        const int decimals = rate >= 0.99f ? 0 : rate >= 0.099f ? 1 : 2;
        texts.push_back(FloatToText(rate, decimals) + " " + unitText);
    }
    return texts;
}
