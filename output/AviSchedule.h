#pragma once
// Which recorded frame each video frame of an AVI export shows. The video
// runs at a fixed 60 frames per second; the recording is spread over it at
// a chosen rate or by its own time stamps.
#include <cstdint>
#include <vector>

#include "platform/base/DateTime.h"

inline constexpr int AviVideoFramesPerSecond = 60;
inline constexpr int AviMicroSecPerFrame = 16667;

// The recording rates the export offers, frames per second, ended by 0.
inline constexpr int AviFrameRateCount = 14;
extern const float AviFrameRates[AviFrameRateCount + 1];

class VAviSchedule {
public:
    // A fixed rate: every recorded frame lasts 60 / rate video frames.
    // N = trunc(frames * 60 / rate), computed in double from the float rate.
    static VAviSchedule FixedRate(int frameCount, float rate);
    // The recording's own timing at 1/60 s resolution: N = the time from the
    // first to the last stamp in 1/60 s, truncated, + 1. The stamps are
    // taken in whole milliseconds so that whole seconds stay whole.
    static VAviSchedule RecordedTiming(const std::vector<TDateTime>& stamps);

    // The number of video frames; below 1 there is nothing to export.
    std::int64_t VideoFrames() const { return videoFrames_; }
    // The recorded frame of video frame j, given the one of video frame
    // j - 1 (0 for the first): the search goes forward from there.
    int FrameAt(std::int64_t j, int previous) const;

private:
    std::int64_t videoFrames_ = 0;
    int frameCount_ = 0;
    bool recorded_ = false;
    float rate_ = 0;
    std::vector<std::int64_t> stampsMs_;  // from the first stamp
};
