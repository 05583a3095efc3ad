#pragma once
// Playing the frames of a thermogram: in real time, paced by the frames' own
// time stamps, or at a fixed rate. There is no timer here: the owner calls
// Step on every tick of the global timer and refreshes when it moves a frame.
#include <string>
#include <vector>

#include "core/records/FramesList.h"
#include "platform/base/DateTime.h"

// Frames per second of the fixed rates, ended by 0.
extern const float PlaybackRates[15];
constexpr int PlaybackRateCount = 14;
// The speed list offers the rates from this index on, after "real time".
constexpr int FirstListedRate = 2;

class VSequencePlayback {
public:
    TDateTime PlayOrigin = 0;     // PlayStartTime minus the stamp of the run's first frame
    TDateTime PlayStartTime = 0;  // wall time at which the current run of counting began
    int PlayStartFrame = 0;       // frame index at which it began
    bool PlayRealTime = true;
    int PlaySpeedIndex = 0;  // into PlaybackRates

    // Begins a run at now; on the last frame playback starts over at frame
    // 0. False, changing nothing, for a list without frames.
    bool Start(VFramesList& frames, TDateTime now);

    // One tick: moves to the next frame when it is due (after the last one,
    // to frame 0 at once, beginning a new run) and then returns true. Never
    // more than one frame per call, so a rate beyond the tick rate shows
    // every frame, falling behind. False for a list without frames.
    bool Step(VFramesList& frames, TDateTime now);

    // The fixed rate in use, frames per second (an index outside the table
    // counts as the nearest rate in it).
    float Rate() const;

    // The speed-list item that the members stand for: 0 real time, else
    // PlaySpeedIndex - 1.
    int SpeedItem() const;
    // Takes the choice of the speed list; true when it changed the members.
    // A change while playing keeps the run, so the new rate counts from the
    // old start.
    bool ChooseSpeedItem(int item);

private:
    void BeginRun(const VFramesList& frames, int index, TDateTime now);
};

// The speed list: realTimeText, then each listed rate with 0 decimals from
// 0.99 frames per second, 1 from 0.099, else 2, a blank and unitText.
std::vector<std::string> PlaybackSpeedTexts(const std::string& realTimeText, const std::string& unitText);
