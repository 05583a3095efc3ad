/*
 * Derives the recording counter from the time passed since the start instead of running a timer.
 * Order brings the counter up to date through Advance before it reads or replaces the settings, so
 * each answer shows the state at now.
 */
#include "tools/camsim/CamRecording.h"

#include <algorithm>
#include <cmath>

#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"

using namespace Tag;

void VCamRecording::Start(std::uint32_t now)
{
    Settings.Active = true;
    Settings.Counter = 0;
    startedAt_ = now;
}

void VCamRecording::Advance(std::uint32_t now)
{
    if (!Settings.Active) return;
    // The unsigned difference stays right when the millisecond time wraps once past 32 bits.
    const double elapsed = double(now - startedAt_) - 1000.0 * std::max(0.0f, Settings.Delay);
    if (elapsed < 0) return;
    const double interval = 1000.0 * std::max(0.1f, Settings.Interval);
    // With a delay of 2 s and an interval of 5 s, 12.5 s after the start elapsed is 10500, and
    // floor(2.1) + 1 gives 3 images.
    const double taken = std::floor(elapsed / interval) + 1;
    Settings.Counter = std::uint32_t(std::min(taken, 4.0e9));
    if (Settings.Images > 0 && Settings.Counter >= Settings.Images) {
        Settings.Counter = Settings.Images;
        Settings.Active = false;
    }
}

bool VCamRecording::Order(const std::uint8_t* e, std::uint32_t length, std::uint32_t now,
                          const std::function<void(CamBytes)>& reply)
{
    const std::uint32_t tag = TagGetId(e);
    if (tag == ORD_GETRECORDSETTINGS) {
        Advance(now);
        reply(CamElement(Settings));
        return true;
    }
    if (tag != ORD_SETRECORDSETTINGS) return false;
    Advance(now);
    const std::uint8_t* object = TagFirstChild(e);
    VRecordSettings received;
    if (object && object + TagGetLength(object) <= e + length && received.ReadTag(object)) {
        const bool wasActive = Settings.Active;
        // The counter is the camera's own.
        received.Counter = Settings.Counter;
        Settings = received;
        // Only a change from inactive to active restarts the count.
        if (Settings.Active && !wasActive) Start(now);
    }
    reply(CamElement(Settings));
    return true;
}
