// The wave player over the scripted sound output, which plays in the time of
// the test's manual clock; and the Qt output as far as this machine has one.
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>

#include <cstring>
#include <vector>

#include "output/WavePlayer.h"
#include "platform/forms/QtWaveOut.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/TestApplication.h"
#include "tests/view/LogLines.h"
#include "tests/support/WaitBound.h"

namespace {

// Neighbouring samples differ, so a buffer that was shifted, cut or swapped would not compare
// equal.
std::vector<std::int16_t> Ramp(int count)
{
    std::vector<std::int16_t> s(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) s[std::size_t(i)] = std::int16_t(i * 7 - 3000);
    return s;
}

// The services are declared before the player and so destroyed after it: the player can still
// reach its output to the end. TearDown ignores the result of Close, which is false when the test
// has already closed the player.
class WavePlayerTest : public testing::Test {
protected:
    ScriptedServices services;
    VWavePlayer player;
    void TearDown() override { player.Close(); }
};

// Each refused call must leave no trace: GetSize failing shows that the player is still closed,
// and a refused second Open keeps the size and rate of the first.
TEST_F(WavePlayerTest, RefusalsLeaveThePlayerAsItWas)
{
    const auto samples = Ramp(100);
    struct Case {
        const char* what;
        const void* data;
        int size, rate;
    } cases[] = {
        {"no samples", nullptr, 200, 8000},
        {"size 0", samples.data(), 0, 8000},
        {"negative size", samples.data(), -2, 8000},
        {"rate 0", samples.data(), 200, 0},
        {"negative rate", samples.data(), 200, -8000},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(player.Open(c.data, c.size, c.rate)) << c.what;
        int size = -1;
        EXPECT_FALSE(player.GetSize(&size)) << c.what;
    }
    EXPECT_EQ(services.Sound.Opens, 0) << "refusals never reach the output";

    // Before Play: nothing to pause or resume, and position 0.
    ASSERT_TRUE(player.Open(samples.data(), 200, 8000));
    EXPECT_FALSE(player.Pause());
    EXPECT_FALSE(player.Resume());
    int position = -1;
    EXPECT_TRUE(player.GetPosition(&position));
    EXPECT_EQ(position, 0);
    EXPECT_FALSE(player.GetPosition(nullptr));
    EXPECT_FALSE(player.IsDone());

    // A second Open while open changes nothing.
    const auto other = Ramp(50);
    EXPECT_FALSE(player.Open(other.data(), 100, 11025));
    int size = 0, rate = 0;
    EXPECT_TRUE(player.GetSize(&size));
    EXPECT_TRUE(player.GetSampleRate(&rate));
    EXPECT_EQ(size, 200);
    EXPECT_EQ(rate, 8000);
    EXPECT_EQ(services.Sound.OpenOutputs(), 1);

    ASSERT_TRUE(player.Play());
    EXPECT_FALSE(player.Play()) << "a second Play while playing";
    EXPECT_TRUE(player.Close());
    EXPECT_FALSE(player.Close());
    // The second Close is refused and must not touch the output again; once closed, the player
    // refuses its getters and Play alike.
    EXPECT_EQ(services.Sound.OpenOutputs(), 0);
    EXPECT_FALSE(player.GetSize(&size));
    EXPECT_FALSE(player.Play());
}

TEST_F(WavePlayerTest, OwnCopyOfAnOddByteCount)
{
    std::vector<std::int16_t> samples = Ramp(4);
    // 7 bytes: three samples and the low byte of the fourth.
    ASSERT_TRUE(player.Open(samples.data(), 7, 8000));
    // The expected bytes are saved before the caller's buffer is overwritten; otherwise both sides
    // would change together and the copy would not be tested.
    std::vector<byte> expected(7);
    std::memcpy(expected.data(), samples.data(), 7);
    samples.assign(4, 0);  // the caller's buffer changes: the player's does not
    ASSERT_TRUE(player.Play());
    ASSERT_EQ(services.Sound.Played.size(), 1u);
    EXPECT_EQ(services.Sound.Played[0].Bytes, expected);
    EXPECT_EQ(services.Sound.Played[0].Rate, 8000);
    const std::int16_t* data = nullptr;
    ASSERT_TRUE(player.GetData(&data));
    // Only 7 bytes are compared, since the eighth, the high byte of the last sample, was never
    // given to the player.
    EXPECT_EQ(std::memcmp(data, expected.data(), 7), 0);
}

TEST_F(WavePlayerTest, PlaysPausesAndEndsInTheClocksTime)
{
    // 10240 bytes at 22100 per second: 5120 samples, 231.7 ms.
    const auto samples = Ramp(5120);
    ASSERT_TRUE(player.Open(samples.data(), 10240, 22100));
    ASSERT_TRUE(player.Play());
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_FALSE(player.IsPaused());
    int position = -1;
    services.Clock.Advance(100);
    ASSERT_TRUE(player.GetPosition(&position));
    // 100 ms at 22100 samples per second are 2210 samples, and the position counts bytes: 4420.
    EXPECT_EQ(position, 4420);

    ASSERT_TRUE(player.Pause());
    EXPECT_TRUE(player.IsPaused());
    EXPECT_TRUE(player.IsPlaying()) << "paused still counts as playing";
    services.Clock.Advance(1000);
    ASSERT_TRUE(player.GetPosition(&position));
    EXPECT_EQ(position, 4420) << "no time passes while paused";
    EXPECT_FALSE(player.IsDone());
    ASSERT_TRUE(player.Resume());
    EXPECT_FALSE(player.IsPaused());

    // Together with the 100 ms before the pause this makes 231 ms, or 5105 of the 5120 samples.
    // The next millisecond brings it to 5127 and so past the end.
    services.Clock.Advance(131);
    EXPECT_FALSE(player.IsDone()) << "one sample short of the end";
    services.Clock.Advance(1);
    EXPECT_TRUE(player.IsDone());
    ASSERT_TRUE(player.GetPosition(&position));
    // The position stops at the size of the buffer, though 232 ms would come to more bytes than
    // that.
    EXPECT_EQ(position, 10240);
    services.Clock.Advance(5000);
    EXPECT_TRUE(player.IsDone()) << "done stays until Close";
    EXPECT_TRUE(player.IsPlaying());

    // Replayed as the alarm window does: Close, Open, Play.
    ASSERT_TRUE(player.Close());
    EXPECT_FALSE(player.IsDone());
    ASSERT_TRUE(player.Open(samples.data(), 10240, 22100));
    ASSERT_TRUE(player.Play());
    EXPECT_FALSE(player.IsDone());
    ASSERT_TRUE(player.GetPosition(&position));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(services.Sound.Played.size(), 2u);
}

TEST_F(WavePlayerTest, ClosesFromPausedAndStaysOpenWhenTheOutputWontStop)
{
    const auto samples = Ramp(800);
    ASSERT_TRUE(player.Open(samples.data(), 1600, 8000));
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(player.Pause());

    // The output refuses to stop, so Close must fail as a whole: the player stays open and paused,
    // its data can still be read, and a later Close can try again.
    services.Sound.StopFails = true;
    EXPECT_FALSE(player.Close());
    EXPECT_TRUE(player.IsPaused()) << "a failed Close keeps every flag";
    const std::int16_t* data = nullptr;
    EXPECT_TRUE(player.GetData(&data));

    // Without this the Close below, and the one in TearDown, would fail too.
    services.Sound.StopFails = false;
    EXPECT_TRUE(player.Close());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.IsPaused());
    EXPECT_FALSE(player.GetData(&data));
    EXPECT_EQ(services.Sound.OpenOutputs(), 0);
}

TEST_F(WavePlayerTest, WithoutASoundDeviceOpenFailsWithOneLogLine)
{
    services.Sound.DeviceAvailable = false;
    // The log has to be started before Open, which writes the line expected here.
    StartLog();
    const auto samples = Ramp(100);
    EXPECT_FALSE(player.Open(samples.data(), 200, 8000));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.Play());
    const auto log = LogTexts();
    // Play on the player that failed to open adds no line of its own. The count is asserted
    // because log[0] is read next.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("no sound output device"), std::string::npos) << log[0];
}

// The Qt output: without a device (as on a build machine) it refuses at once;
// with one a short buffer plays to its end.
TEST(QtWaveOut, OpensOnlyWhatTheMachineHas)
{
    // Qt needs its application object before the sound devices are asked for and events are
    // processed.
    TestApplication();
    QtWaveOutService qt;
    ScriptedServices services;
    // Set after the scripted services are made, so that the player opens the Qt output and not the
    // scripted one. The player is declared last and is therefore destroyed before both.
    Services().SetWaveOut(&qt);
    // 2205 samples at 22050 per second last 100 ms, which keeps the wait for the end short.
    const auto samples = Ramp(2205);
    VWavePlayer player;
    QElapsedTimer clock;
    clock.start();
    const bool opened = player.Open(samples.data(), 4410, 22050);
    EXPECT_LT(clock.elapsed(), kEventWaitMs) << "Open waited on the device";
    // The skip comes only after the refusal and its speed were checked, so a machine without a
    // device still tests that much.
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        EXPECT_FALSE(opened);
        GTEST_SKIP() << "no sound output device on this machine";
    }
    ASSERT_TRUE(opened);
    ASSERT_TRUE(player.Play());
    // The clock starts anew, so the time spent in Open does not shorten the wait for the end. The
    // loop handles events while it waits and gives up at the bound, where the check after it then
    // fails.
    clock.restart();
    while (!player.IsDone() && clock.elapsed() < kEventWaitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(player.IsDone());
    int position = 0;
    EXPECT_TRUE(player.GetPosition(&position));
    EXPECT_EQ(position, 4410);
    EXPECT_TRUE(player.Close());
}

}  // namespace
