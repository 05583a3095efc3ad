// The simulated camera's frame rate: deadlines on its steady millisecond
// clock keep a period of no whole milliseconds, a stalled camera does not
// send a burst, and the running simulator sends the rate asked.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "tools/camsim/CamCamera.h"
#include "tools/camsim/CamProfile.h"
#include "tests/support/WaitBound.h"
#include "tools/camsim/CamSim.h"

namespace {

VCamProfile SmallProfile()
{
    VCamProfile profile;
    CamProfileFor(71, &profile);
    profile.Width = 16;
    profile.Height = 12;
    return profile;
}

// Starts the camera's stream over the link at t = 0 at the rate.
void StartStream(VCamCamera& camera, double fps)
{
    camera.Fps = fps;
    std::vector<VCamReply> replies;
    byte order[8];
    TagPutHeader(order, 8, Tag::ORD_TCPSTART, 8);
    camera.Order(order, 8, 0, replies);
}

int Frames(const std::vector<VCamReply>& replies)
{
    int n = 0;
    for (const VCamReply& r : replies) n += TagGetId(r.Element.data()) == Tag::FRAME;
    return n;
}

// Frames the camera makes when asked every `step` ms from `from` to `to`.
int FramesBetween(VCamCamera& camera, std::uint32_t from, std::uint32_t to, std::uint32_t step = 1)
{
    int n = 0;
    for (std::uint32_t now = from; now < to; now += step) {
        std::vector<VCamReply> replies;
        camera.Due(now, replies);
        n += Frames(replies);
    }
    return n;
}

}  // namespace

TEST(CamsimFrameRate, DeadlinesKeepTheRateAskedOverTime)
{
    struct Case {
        double fps;
        std::uint32_t step;  // how often the camera is asked, ms
        int frames;          // in 3 s
    };
    // 60 and 7 a second are no whole milliseconds apart; the asking may
    // come late by a few milliseconds without costing frames.
    for (const Case c : {Case{60, 1, 180}, Case{60, 7, 180}, Case{7, 1, 21}, Case{25, 1, 75}, Case{1000, 1, 3000}}) {
        VCamCamera camera(SmallProfile());
        StartStream(camera, c.fps);
        EXPECT_NEAR(FramesBetween(camera, 1, 3001, c.step), c.frames, 1) << c.fps << " fps asked every " << c.step;
    }
    // No rate the stream can run at: no frames, no endless loop.
    for (double fps : {0.0, -5.0, double(NAN), double(INFINITY)}) {
        VCamCamera camera(SmallProfile());
        StartStream(camera, fps);
        EXPECT_EQ(FramesBetween(camera, 1, 100), 0) << fps;
        EXPECT_EQ(camera.Wait(50), -1) << fps;
    }
}

TEST(CamsimFrameRate, AStalledCameraSkipsAheadInsteadOfABurst)
{
    VCamCamera camera(SmallProfile());
    StartStream(camera, 60);
    EXPECT_EQ(FramesBetween(camera, 1, 1001), 60);
    // Half a second without being asked: one frame, then the rate again.
    std::vector<VCamReply> replies;
    camera.Due(1500, replies);
    EXPECT_EQ(Frames(replies), 1);
    replies.clear();
    camera.Due(1500, replies);
    EXPECT_EQ(Frames(replies), 0);
    EXPECT_GT(camera.Wait(1500), 0);
    EXPECT_NEAR(FramesBetween(camera, 1501, 2501), 60, 1);
}

// The simulator on its own clock: the frame deadlines it passes while a
// client reads the stream, made into frames or dropped when a busy machine
// woke it too late, keep the grid of the rate asked on the camera's own
// millisecond clock; 59 a second would fail. (How many frames a machine
// actually sends is for bench_live_stream to measure.)
TEST(CamsimFrameRate, TheSimulatorKeepsSixtyDeadlinesASecond)
{
    VCamSimOptions options;
    options.Fps = 60;
    options.Width = 64;
    options.Height = 48;
    VCamSim sim(options);
    ASSERT_TRUE(sim.Start()) << sim.Error();
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(sim.Port()));
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    byte order[8];
    TagPutHeader(order, 8, Tag::ORD_TCPSTART, 8);
    ASSERT_EQ(::send(s, order, 8, MSG_NOSIGNAL), 8);

    // From the first reading to one three seconds later on the camera's
    // clock; the reader here only keeps the socket drained.
    VCamSim::Deadlines first, last;
    std::vector<char> sink(1 << 16);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventWaitMs);
    while (std::chrono::steady_clock::now() < giveUp) {
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 10) == 1 && ::recv(s, sink.data(), sink.size(), 0) <= 0) break;
        const VCamSim::Deadlines now = sim.FrameDeadlinesAt();
        if (first.Passed == 0) first = now;
        last = now;
        if (first.Passed > 0 && last.AtMs - first.AtMs >= 3000) break;
    }
    ::close(s);
    ASSERT_GE(last.AtMs - first.AtMs, 3000u) << "the stream stopped";
    const double seconds = (last.AtMs - first.AtMs) / 1000.0;
    EXPECT_NEAR(double(last.Passed - first.Passed) / seconds, 60.0, 0.7);
}
