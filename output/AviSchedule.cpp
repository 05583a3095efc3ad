/*
 * Maps the video frames of an export back to recorded frames. A factory fills the schedule with
 * either a count and a rate or the stamps in milliseconds, and fixes the number of video frames.
 * FrameAt then answers by arithmetic for a rate, or by walking forward over the stamps from the
 * previous answer.
 */
#include "output/AviSchedule.h"

#include <cmath>
#include <limits>

const float AviFrameRates[AviFrameRateCount + 1] = {25.0f, 20.0f, 15.0f, 12.5f, 10.0f, 5.0f,  2.0f, 1.0f,
                                                    0.5f,  0.2f,  0.1f,  0.05f, 0.02f, 0.01f, 0.0f};

namespace {

// A double truncated toward zero into 64 bits, saturating; NaN counts as 0.
std::int64_t TruncTo64(double v)
{
    if (!(v == v)) return 0;
    // The bounds lie just inside the 64-bit range, because converting a double beyond it is
    // undefined.
    if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(v);
}

constexpr double MsPerDay = 86400000.0;

}  // namespace

VAviSchedule VAviSchedule::FixedRate(int frameCount, float rate)
{
    VAviSchedule s;
    s.frameCount_ = frameCount;
    s.rate_ = rate;
    // 100 frames at rate 25 give 240 video frames; a rate of 0 leaves the count at 0.
    if (frameCount > 0 && rate > 0)
        s.videoFrames_ = TruncTo64(double(frameCount) * AviVideoFramesPerSecond / double(rate));
    return s;
}

VAviSchedule VAviSchedule::RecordedTiming(const std::vector<TDateTime>& stamps)
{
    VAviSchedule s;
    s.recorded_ = true;
    s.frameCount_ = int(stamps.size());
    if (stamps.empty()) return s;
    s.stampsMs_.reserve(stamps.size());
    for (TDateTime t : stamps) s.stampsMs_.push_back(TruncTo64(std::round((t - stamps.front()) * MsPerDay)));
    const std::int64_t span = s.stampsMs_.back();
    // Time stamps that do not increase give nothing to export.
    if (span < 0) return s;
    // Keeps span * 60 from overflowing. A span of 1000 ms gives 61 video frames, a span of 0 gives
    // one.
    const std::int64_t limit = std::numeric_limits<std::int64_t>::max() / AviVideoFramesPerSecond;
    s.videoFrames_ =
        span >= limit ? std::numeric_limits<std::int64_t>::max() : span * AviVideoFramesPerSecond / 1000 + 1;
    return s;
}

int VAviSchedule::FrameAt(std::int64_t j, int previous) const
{
    if (frameCount_ < 1) return 0;
    if (!recorded_) {
        // At rate 25, j = 239 gives 99.58, so frame 99.
        const std::int64_t k = TruncTo64(double(j) * double(rate_) / AviVideoFramesPerSecond);
        return int(std::min<std::int64_t>(std::max<std::int64_t>(k, 0), frameCount_ - 1));
    }
    // The last frame due by first stamp + j / 60 s: stamp * 60 <= j * 1000.
    int k = previous < 0 || previous >= frameCount_ ? 0 : previous;
    const std::int64_t due =
        j > std::numeric_limits<std::int64_t>::max() / 1000 ? std::numeric_limits<std::int64_t>::max() : j * 1000;
    while (k + 1 < frameCount_ && stampsMs_[std::size_t(k + 1)] <= due / AviVideoFramesPerSecond) ++k;
    return k;
}
