// Which recorded frame each video frame of an export shows, at the chosen
// rates and by the recording's own time stamps.
#include <gtest/gtest.h>

#include <vector>

#include "output/AviSchedule.h"
#include "platform/base/DateTime.h"

namespace {

// The recorded frame of every video frame, as the export walks them.
std::vector<int> Walk(const VAviSchedule& s)
{
    std::vector<int> frames;
    int k = 0;
    for (std::int64_t j = 0; j < s.VideoFrames(); ++j) frames.push_back(k = s.FrameAt(j, k));
    return frames;
}

std::vector<TDateTime> SecondsApart(int n, TDateTime start = EncodeDateTime(2024, 5, 14, 10, 41, 0, 0))
{
    std::vector<TDateTime> stamps;
    for (int i = 0; i < n; ++i) stamps.push_back(IncMilliSecond(start, std::int64_t(i) * 1000));
    return stamps;
}

}  // namespace

TEST(AviSchedule, TheRateTableEndsWithZero)
{
    EXPECT_EQ(AviFrameRates[0], 25.0f);
    EXPECT_EQ(AviFrameRates[AviFrameRateCount - 1], 0.01f);
    EXPECT_EQ(AviFrameRates[AviFrameRateCount], 0.0f);
}

// 10 frames at 5 fps: 120 video frames, each recorded frame 12 times.
TEST(AviSchedule, AFixedRateHoldsEachFrameSixtyOverRateVideoFrames)
{
    const auto s = VAviSchedule::FixedRate(10, 5.0f);
    ASSERT_EQ(s.VideoFrames(), 120);
    const auto frames = Walk(s);
    for (int j = 0; j < 120; ++j) ASSERT_EQ(frames[std::size_t(j)], j / 12) << j;

    // 25 fps: k = j * 25 / 60 truncated, 2.4 video frames a frame.
    const auto fast = VAviSchedule::FixedRate(12, 25.0f);
    EXPECT_EQ(fast.VideoFrames(), 28);
    for (int j : {0, 1, 2, 3, 4, 5, 12, 27}) EXPECT_EQ(fast.FrameAt(j, 0), j * 25 / 60) << j;
}

// The float rates of the table in double arithmetic: 0.02f and 0.01f lie
// just below their decimals, so the first frame lasts one video frame more
// than the others; the counts are whole.
TEST(AviSchedule, TheSlowestRatesArePinned)
{
    struct Case {
        float rate;
        std::int64_t n;
        std::int64_t j;
        int k;
    };
    const Case cases[] = {
        {0.02f, 30000, 2999, 0}, {0.02f, 30000, 3000, 0}, {0.02f, 30000, 3001, 1},  {0.02f, 30000, 29999, 9},
        {0.01f, 60000, 6000, 0}, {0.01f, 60000, 6001, 1}, {0.01f, 60000, 59999, 9}, {0.5f, 1200, 120, 1},
    };
    for (const Case& c : cases) {
        const auto s = VAviSchedule::FixedRate(10, c.rate);
        EXPECT_EQ(s.VideoFrames(), c.n) << c.rate;
        EXPECT_EQ(s.FrameAt(c.j, 0), c.k) << c.rate << " j " << c.j;
    }
}

// Frames 1 s apart: 60 video frames each and one for the last,
// N = 60 (n - 1) + 1, whatever the date.
TEST(AviSchedule, RecordedTimingFollowsTheStamps)
{
    for (TDateTime start : {EncodeDateTime(2024, 5, 14, 10, 41, 0, 0), EncodeDateTime(2154, 12, 31, 23, 59, 50, 7),
                            EncodeDateTime(1900, 1, 1, 0, 0, 0, 1)}) {
        const auto s = VAviSchedule::RecordedTiming(SecondsApart(12, start));
        ASSERT_EQ(s.VideoFrames(), 60 * 11 + 1);
        const auto frames = Walk(s);
        for (int j = 0; j < 661; ++j) ASSERT_EQ(frames[std::size_t(j)], j / 60) << j;
    }

    // Uneven stamps: each frame holds until the next one is due.
    const TDateTime t0 = EncodeDateTime(2024, 5, 14, 10, 0, 0, 0);
    const auto uneven =
        VAviSchedule::RecordedTiming({t0, IncMilliSecond(t0, 100), IncMilliSecond(t0, 110), IncMilliSecond(t0, 500)});
    EXPECT_EQ(uneven.VideoFrames(), 31);
    const auto frames = Walk(uneven);
    EXPECT_EQ(frames[5], 0);   // 83 ms
    EXPECT_EQ(frames[6], 1);   // 100 ms: the second frame is due
    EXPECT_EQ(frames[7], 2);   // 116 ms: the third (110 ms) has overtaken it
    EXPECT_EQ(frames[29], 2);  // 483 ms
    EXPECT_EQ(frames[30], 3);
}

// Stamps that run backwards or stand still give nothing or one frame.
TEST(AviSchedule, StampsThatDoNotIncreaseExportNothing)
{
    const TDateTime t0 = EncodeDateTime(2024, 5, 14, 10, 0, 0, 0);
    EXPECT_LT(VAviSchedule::RecordedTiming({t0, IncMilliSecond(t0, -1000)}).VideoFrames(), 1);
    EXPECT_EQ(VAviSchedule::RecordedTiming({t0, t0, t0}).VideoFrames(), 1);
    EXPECT_EQ(VAviSchedule::RecordedTiming({}).VideoFrames(), 0);
    EXPECT_EQ(VAviSchedule::FixedRate(0, 5.0f).VideoFrames(), 0);
    // A middle stamp before the first is passed over, never an endless search.
    const auto s = VAviSchedule::RecordedTiming({t0, IncMilliSecond(t0, -5000), IncMilliSecond(t0, 1000)});
    EXPECT_EQ(s.VideoFrames(), 61);
    EXPECT_EQ(s.FrameAt(0, 0), 1);
    EXPECT_EQ(s.FrameAt(60, 1), 2);
}
