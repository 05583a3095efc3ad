// Playback decisions on a real frame list, paced by a hand-driven clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Clock.h"
#include "view/SequencePlayback.h"

namespace {

// n small frames stamped stepMs apart from a fixed day.
VFramesList Frames(int n, int stepMs)
{
    VFramesList list;
    const TDateTime day = 46000.5;
    for (int i = 0; i < n; ++i) {
        VFrame f;
        f.SetGeometry(4, 3, TRect(0, 0, 4, 3));
        f.DateTime = IncMilliSecond(day, std::int64_t(i) * stepMs);
        list.Add(f);
    }
    return list;
}

// Drives Step with a 50 ms tick; records the frame index after every tick.
struct Ticker {
    VSequencePlayback play;
    ManualClock clock;
    Ticker() { clock.now = 47000.25; }
    std::vector<int> Run(VFramesList& frames, int ticks, std::vector<bool>* moved = nullptr)
    {
        std::vector<int> shown;
        for (int i = 0; i < ticks; ++i) {
            clock.Advance(50);
            const bool m = play.Step(frames, clock.Now());
            if (moved) moved->push_back(m);
            shown.push_back(frames.GetCurrentIndex());
        }
        return shown;
    }
};

}  // namespace

TEST(SequencePlayback, SlowFixedRateCountsFromThePlay)
{
    VFramesList frames = Frames(12, 40);
    frames.SetCurrentIndex(5);
    Ticker t;
    t.play.PlayRealTime = false;
    t.play.PlaySpeedIndex = 7;  // 1 frame per second
    ASSERT_EQ(PlaybackRates[7], 1.0f);
    ASSERT_TRUE(t.play.Start(frames, t.clock.Now()));
    EXPECT_EQ(t.play.PlayStartFrame, 5);
    EXPECT_EQ(t.play.PlayStartTime, t.clock.Now());

    std::vector<int> shown = t.Run(frames, 40);  // two seconds
    // Frame 6 on the tick at 1000 ms (index 19), frame 7 at 2000 ms (index 39).
    for (int i = 0; i < 40; ++i) EXPECT_EQ(shown[i], i < 19 ? 5 : i < 39 ? 6 : 7) << "tick " << i;
}

TEST(SequencePlayback, FastRatesShowEachFrameOnTheFirstTickAtOrAfterItsDueTime)
{
    // 15 per second: due at 66.7, 133.3, 200, 266.7, 333.3, 400 ms.
    VFramesList frames = Frames(30, 40);
    frames.SetCurrentIndex(0);
    Ticker t;
    t.play.PlayRealTime = false;
    t.play.PlaySpeedIndex = 2;
    t.play.Start(frames, t.clock.Now());
    EXPECT_EQ(t.Run(frames, 8), (std::vector<int>{0, 1, 2, 3, 3, 4, 5, 6}));

    // 25 per second is beyond the 20 ticks a second: one frame per tick,
    // falling behind, never skipping.
    VFramesList fast = Frames(30, 40);
    fast.SetCurrentIndex(0);
    Ticker u;
    u.play.PlayRealTime = false;
    u.play.PlaySpeedIndex = 0;
    u.play.Start(fast, u.clock.Now());
    EXPECT_EQ(u.Run(fast, 10), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(SequencePlayback, RealTimeFollowsTheFrameStamps)
{
    // 100 ms apart: one frame every other tick.
    VFramesList slow = Frames(10, 100);
    slow.SetCurrentIndex(0);
    Ticker t;
    ASSERT_TRUE(t.play.PlayRealTime);
    t.play.Start(slow, t.clock.Now());
    EXPECT_EQ(t.play.PlayOrigin, t.clock.Now() - slow.GetFrame(0)->DateTime);
    EXPECT_EQ(t.Run(slow, 8), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4}));

    // 10 ms apart: every tick one frame, falling behind the stamps.
    VFramesList quick = Frames(10, 10);
    quick.SetCurrentIndex(0);
    Ticker u;
    u.play.Start(quick, u.clock.Now());
    EXPECT_EQ(u.Run(quick, 5), (std::vector<int>{1, 2, 3, 4, 5}));

    // A change of rate while playing keeps the run: the fixed rate counts
    // from the old start, so frames already due come one per tick.
    u.play.PlayRealTime = false;
    u.play.PlaySpeedIndex = 0;
    EXPECT_EQ(u.Run(quick, 3), (std::vector<int>{6, 7, 8}));
}

TEST(SequencePlayback, WrapsToTheFirstFrameAndCountsAgainFromThere)
{
    VFramesList frames = Frames(4, 100);
    frames.SetCurrentIndex(3);
    Ticker t;
    // Play on the last frame starts over at frame 0.
    t.play.Start(frames, t.clock.Now());
    EXPECT_EQ(frames.GetCurrentIndex(), 0);

    frames.SetCurrentIndex(2);
    t.play.Start(frames, t.clock.Now());
    std::vector<bool> moved;
    // Frame 3 at 100 ms; the next due step (at once) shows frame 0 and
    // restarts counting: frame 1 is 100 ms after the wrap.
    EXPECT_EQ(t.Run(frames, 6, &moved), (std::vector<int>{2, 3, 0, 0, 1, 1}));
    EXPECT_EQ(moved, (std::vector<bool>{false, true, true, false, true, false}));
    EXPECT_EQ(t.play.PlayStartFrame, 0);
    EXPECT_EQ(t.play.PlayOrigin, t.play.PlayStartTime - frames.GetFrame(0)->DateTime);

    // The same at a fixed rate.
    VFramesList fixed = Frames(3, 100);
    fixed.SetCurrentIndex(0);
    Ticker u;
    u.play.PlayRealTime = false;
    u.play.PlaySpeedIndex = 4;  // 10 per second
    u.play.Start(fixed, u.clock.Now());
    EXPECT_EQ(u.Run(fixed, 6), (std::vector<int>{0, 1, 1, 2, 0, 0}));
}

TEST(SequencePlayback, OneFrameWrapsOnEveryTickAndNoFramesNeverPlay)
{
    VFramesList one = Frames(1, 0);
    Ticker t;
    ASSERT_TRUE(t.play.Start(one, t.clock.Now()));
    std::vector<bool> moved;
    EXPECT_EQ(t.Run(one, 3, &moved), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(moved, (std::vector<bool>{true, true, true}));

    VFramesList none;
    EXPECT_FALSE(t.play.Start(none, t.clock.Now()));
    EXPECT_FALSE(t.play.Step(none, t.clock.Now()));
    EXPECT_EQ(none.GetCurrentIndex(), -1);
}

TEST(SequencePlayback, SpeedList)
{
    VSequencePlayback play;
    EXPECT_EQ(play.SpeedItem(), 0);
    // Item 0 while already in real time changes nothing.
    EXPECT_FALSE(play.ChooseSpeedItem(0));
    EXPECT_TRUE(play.ChooseSpeedItem(3));
    EXPECT_FALSE(play.PlayRealTime);
    EXPECT_EQ(play.PlaySpeedIndex, 4);
    EXPECT_EQ(play.Rate(), 10.0f);
    EXPECT_EQ(play.SpeedItem(), 3);
    EXPECT_TRUE(play.ChooseSpeedItem(0));
    EXPECT_TRUE(play.PlayRealTime);
    EXPECT_EQ(play.PlaySpeedIndex, 1);
    EXPECT_FALSE(play.ChooseSpeedItem(13));
    EXPECT_FALSE(play.ChooseSpeedItem(-1));

    const std::vector<std::string> texts = PlaybackSpeedTexts("Real time", "fps");
    EXPECT_EQ(texts, (std::vector<std::string>{"Real time", "15 fps", "13 fps", "10 fps", "5 fps", "2 fps", "1 fps",
                                               "0.5 fps", "0.2 fps", "0.1 fps", "0.05 fps", "0.02 fps", "0.01 fps"}));
}
