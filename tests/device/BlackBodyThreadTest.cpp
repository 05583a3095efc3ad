// The calibrator link against the simulated instruments on pseudo-terminals.
#include <gtest/gtest.h>

#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <thread>

#include "device/BlackBodyProtector.h"
#include "device/BlackBodyProtocol.h"
#include "tests/device/BlackBodyTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/bbsim/BlackBodySimulator.h"

namespace {

using Clock = std::chrono::steady_clock;
using Fault = TBlackBodySimulator::TFault;

long MsSince(Clock::time_point start)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

TThermalModel::TParams Steady(double temperature)
{
    TThermalModel::TParams params;
    params.Start = temperature;
    params.Noise = 0;
    return params;
}

// A calibrator simulator with the link open on it, as the window drives it.
struct Link {
    Link(int type, const TThermalModel::TParams& model, std::function<double()> clock = {})
        : simulator(type, model, std::move(clock)), thread(&window, window.Window()), type(type)
    {
        started = simulator.Start();
        opened = started && thread.OpenPort(simulator.Path(), type);
    }

    void Send(const std::string& bytes) { ASSERT_EQ(thread.Write(bytes.data(), int(bytes.size())), int(bytes.size())); }
    // Writes the command and waits for the one reply line it brings.
    TBlackBodyReply Ask(const std::string& command)
    {
        const std::size_t before = window.replies.size();
        Send(command);
        if (!window.WaitForReplies(thread, before + 1)) return {};
        return RecognizeBlackBodyReply(type, window.replies.back());
    }
    std::string Last() const { return window.replies.empty() ? std::string() : window.replies.back(); }
    void Raw(const std::string& bytes) const
    {
        ASSERT_EQ(::write(simulator.Master(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    TBlackBodySimulator simulator;
    TestCalibrationWindow window;
    TBlackBodyThread thread;
    int type;
    bool started = false;
    bool opened = false;
};

}  // namespace

TEST(BlackBodyLink, FlukeRepliesAndSetpoint)
{
    Link link(bbFluke9132, Steady(35.02));
    ASSERT_TRUE(link.opened);
    EXPECT_TRUE(link.thread.PortOpen());

    TBlackBodyReply reply = link.Ask(BlackBodyTemperatureQuery(link.type));
    EXPECT_EQ(link.Last(), "t: 35.02 C");
    EXPECT_EQ(reply.Kind, TBlackBodyReply::Temperature);
    EXPECT_FLOAT_EQ(reply.Value, 35.02f);

    // "set:" holds "t:" and still reads as the set-point. Every reply after
    // the first begins with the LF of the one before; it is gone here.
    reply = link.Ask(BlackBodySetCommand(link.type, 100));
    EXPECT_EQ(link.Last(), "set: 100.0 C");
    EXPECT_EQ(link.window.lengths, (std::vector<int>{10, 12}));
    EXPECT_EQ(reply.Kind, TBlackBodyReply::Setpoint);
    EXPECT_FLOAT_EQ(reply.Value, 100.0f);
    EXPECT_EQ(link.simulator.Commands(), (std::vector<std::string>{"t", "s:100.0", "s"}));
    EXPECT_DOUBLE_EQ(link.simulator.Setpoint(), 100.0);

    // Without the unit word a temperature line says nothing.
    link.Raw("t: 35.02\r\n");
    ASSERT_TRUE(link.window.WaitForReplies(link.thread, link.window.replies.size() + 1));
    EXPECT_EQ(link.Last(), "t: 35.02");
    EXPECT_EQ(RecognizeBlackBodyReply(link.type, link.Last()).Kind, TBlackBodyReply::None);
}

TEST(BlackBodyLink, OmegaRepliesAndSetCommandsByteExact)
{
    Link bb701(bbOmegaBB701, Steady(35.2));
    ASSERT_TRUE(bb701.opened);
    TBlackBodyReply reply = bb701.Ask(BlackBodyTemperatureQuery(bb701.type));
    EXPECT_EQ(bb701.Last(), "#01R00=+0035.2");
    EXPECT_EQ(reply.Kind, TBlackBodyReply::Temperature);
    EXPECT_FLOAT_EQ(reply.Value, 35.2f);

    const struct {
        double value;
        const char* received;
        float setpoint;
    } sets[] = {{35, "#01M01 35.0", 35}, {-5.5, "#01M01-5.5", -5.5f}, {35.96, "#01M01 36.0", 36}};
    for (const auto& set : sets) {
        reply = bb701.Ask(BlackBodySetCommand(bb701.type, set.value));
        ASSERT_FALSE(bb701.simulator.Commands().empty());
        EXPECT_EQ(bb701.simulator.Commands().back(), set.received);
        EXPECT_EQ(reply.Kind, TBlackBodyReply::Setpoint) << set.received;
        EXPECT_FLOAT_EQ(reply.Value, set.setpoint);
    }
    reply = bb701.Ask(BlackBodySetpointQuery(bb701.type));
    EXPECT_EQ(bb701.Last(), "#01R01=+0036.0");
    EXPECT_EQ(reply.Kind, TBlackBodyReply::Setpoint);

    bb701.Raw("#01R00=  -12,5\r\n");
    ASSERT_TRUE(bb701.window.WaitForReplies(bb701.thread, bb701.window.replies.size() + 1));
    reply = RecognizeBlackBodyReply(bb701.type, bb701.Last());
    EXPECT_EQ(reply.Kind, TBlackBodyReply::Temperature);
    EXPECT_FLOAT_EQ(reply.Value, -12.5f);

    Link bb4a(bbOmegaBB4A, Steady(20));
    ASSERT_TRUE(bb4a.opened);
    reply = bb4a.Ask(BlackBodySetCommand(bb4a.type, 35));
    EXPECT_EQ(bb4a.simulator.Commands(), (std::vector<std::string>{"#01M01 35."}));
    EXPECT_EQ(reply.Kind, TBlackBodyReply::Setpoint);
    EXPECT_FLOAT_EQ(reply.Value, 35);
}

TEST(BlackBodyLink, LineSettingsOfEachType)
{
    for (int type = 0; type < kBlackBodyTypeCount; ++type) {
        SCOPED_TRACE(type);
        Link link(type, Steady(20));
        ASSERT_TRUE(link.opened);
        // A pseudo-terminal keeps speed, stop bits and parity choice (its
        // data bits and parity enable are fixed at 8 and none).
        termios tio{};
        ASSERT_EQ(::tcgetattr(link.simulator.Master(), &tio), 0);
        const bool omega = IsOmegaBlackBody(type);
        EXPECT_EQ(::cfgetospeed(&tio), omega ? speed_t(B1200) : speed_t(B2400));
        EXPECT_EQ(::cfgetispeed(&tio), omega ? speed_t(B1200) : speed_t(B2400));
        EXPECT_EQ(bool(tio.c_cflag & CSTOPB), omega);
        EXPECT_EQ(bool(tio.c_cflag & PARODD), omega);
        EXPECT_EQ(bool(tio.c_iflag & INPCK), omega);
        EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(link.Ask(BlackBodyTemperatureQuery(type)).Kind, TBlackBodyReply::Temperature);
    }
    // An instrument set up for the other protocol's line hears garbage.
    TBlackBodySimulator omega(bbOmegaBB701, Steady(20));
    ASSERT_TRUE(omega.Start());
    TestCalibrationWindow window;
    TBlackBodyThread thread(&window, window.Window());
    ASSERT_TRUE(thread.OpenPort(omega.Path(), bbFluke9133));
    const std::string query = BlackBodyTemperatureQuery(bbOmegaBB701);
    EXPECT_EQ(thread.Write(query.data(), int(query.size())), int(query.size()));
    window.Drain(thread, 300);
    EXPECT_TRUE(window.replies.empty());
    EXPECT_TRUE(omega.Commands().empty());
}

TEST(BlackBodyLink, PortsThatCannotBeUsed)
{
    TempDir folder;
    folder.Write("plain", "not a port");
    TestCalibrationWindow window;
    TBlackBodyThread thread(&window, window.Window());
    EXPECT_FALSE(thread.OpenPort(folder.File("missing"), bbFluke9132));
    EXPECT_FALSE(thread.OpenPort(folder.File("plain"), bbFluke9132));
    EXPECT_FALSE(thread.OpenPort("COM999999", bbFluke9132));
    EXPECT_FALSE(thread.PortOpen());
    EXPECT_TRUE(thread.Suspended());
    EXPECT_EQ(thread.Write("t\r\n", 3), 0);

    // A failed open of a new port leaves the link closed, not on the old one.
    TBlackBodySimulator simulator(bbFluke9132, Steady(20));
    ASSERT_TRUE(simulator.Start());
    ASSERT_TRUE(thread.OpenPort(simulator.Path(), bbFluke9132));
    EXPECT_FALSE(thread.OpenPort(simulator.Path(), 4));
    EXPECT_FALSE(thread.PortOpen());
    EXPECT_EQ(thread.Write("t\r\n", 3), 0);
    // Held by one link, the port is refused to another.
    ASSERT_TRUE(thread.OpenPort(simulator.Path(), bbFluke9132));
    TestCalibrationWindow other;
    TBlackBodyThread second(&other, other.Window());
    EXPECT_FALSE(second.OpenPort(simulator.Path(), bbFluke9132));
}

TEST(BlackBodyLink, OpensThroughTheComName)
{
    TBlackBodySimulator simulator(bbFluke9133, Steady(21.5));
    ASSERT_TRUE(simulator.Start());
    ComName com(947, simulator.Path());
    TestCalibrationWindow window;
    TBlackBodyThread thread(&window, window.Window());
    ASSERT_TRUE(thread.OpenPort(com.Name(), bbFluke9133));
    EXPECT_EQ(thread.Write("t\r\n", 3), 3);
    ASSERT_TRUE(window.WaitForReplies(thread, 1));
    EXPECT_EQ(window.replies[0], "t: 21.50 C");
}

TEST(BlackBodyLink, CloseWhileTheReaderWaitsAndOpenAgain)
{
    Link link(bbOmegaBB4A, Steady(30));
    ASSERT_TRUE(link.opened);
    // The reader sits in its one-second read when the port closes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    link.thread.ClosePort();
    EXPECT_FALSE(link.thread.PortOpen());
    EXPECT_TRUE(link.thread.Suspended());

    // A line cut off by the close is not delivered, and its rest does not
    // join the next line.
    ASSERT_TRUE(link.thread.OpenPort(link.simulator.Path(), link.type));
    link.Raw("#01R00=+00");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    link.thread.ClosePort();
    link.window.Drain(link.thread, 100);
    EXPECT_EQ(link.window.replies, std::vector<std::string>());

    for (int cycle = 0; cycle < 200; ++cycle) {
        ASSERT_TRUE(link.thread.OpenPort(link.simulator.Path(), link.type)) << cycle;
        if (cycle % 20 == 0) link.Send("#01R00\r\n");
        link.thread.ClosePort();
    }
    // A close does not wait for the reader's one-second read: after each
    // answer the reader is back in its read when the port closes, so closes
    // that waited would take a minute here, twice a bound that no load on
    // the machine comes near.
    const auto start = Clock::now();
    for (int cycle = 0; cycle < 60; ++cycle) {
        ASSERT_TRUE(link.thread.OpenPort(link.simulator.Path(), link.type)) << cycle;
        ASSERT_EQ(link.Ask("#01R00\r\n").Kind, TBlackBodyReply::Temperature) << cycle;
        link.thread.ClosePort();
    }
    EXPECT_LT(MsSince(start), kEventWaitMs) << "ms for 60 answers and closes";
    ASSERT_TRUE(link.thread.OpenPort(link.simulator.Path(), link.type));
    const TBlackBodyReply reply = link.Ask("#01R00\r\n");
    EXPECT_EQ(reply.Kind, TBlackBodyReply::Temperature);
    EXPECT_FLOAT_EQ(reply.Value, 30);
}

TEST(BlackBodyLink, LongAndBrokenLines)
{
    Link link(bbFluke9132, Steady(25));
    ASSERT_TRUE(link.opened);
    // 256 bytes without a CR: dropped up to the next CR; the line after it
    // reads. The LF left from the line before counts: LF, 254 characters
    // and the CR fit, LF and 255 characters do not.
    link.Raw(std::string(256, 'x') + "more\r\nt: 1.00 C\r\n" + std::string(254, 'y') + "\r\n" + std::string(255, 'z') +
             "\r\nt: 2.00 C\r\n");
    link.window.WaitForReplies(link.thread, 3);
    ASSERT_EQ(link.window.replies.size(), 3u) << ::testing::PrintToString(link.window.replies);
    EXPECT_EQ(link.window.replies[0], "t: 1.00 C");
    EXPECT_EQ(link.window.replies[1], std::string(254, 'y'));
    EXPECT_EQ(link.window.lengths[1], 254);
    EXPECT_EQ(link.window.replies[2], "t: 2.00 C");

    // A silent second ends a partial line; what follows starts a new one.
    link.Raw("t: 3");
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    link.Raw(".5 C\r\n");
    ASSERT_TRUE(link.window.WaitForReplies(link.thread, 4));
    EXPECT_EQ(link.window.replies[3], ".5 C");
}

TEST(BlackBodyLink, SimulatorFaults)
{
    Link fluke(bbFluke9133, Steady(40));
    Link omega(bbOmegaBB701, Steady(40));
    ASSERT_TRUE(fluke.opened && omega.opened);

    fluke.simulator.SetFault(Fault::Silence);
    fluke.Send("t\r\n");
    fluke.window.Drain(fluke.thread, 300);
    EXPECT_TRUE(fluke.window.replies.empty());

    fluke.simulator.SetFault(Fault::OverlongLine);
    EXPECT_EQ(fluke.Ask("t\r\n").Kind, TBlackBodyReply::Temperature);
    EXPECT_EQ(fluke.window.replies, (std::vector<std::string>{"t: 40.00 C"}));

    omega.simulator.SetFault(Fault::ErrorReply);
    EXPECT_EQ(omega.Ask("#01R00\r\n").Kind, TBlackBodyReply::None);
    EXPECT_EQ(omega.Last(), "#01R00=ERR");

    omega.simulator.SetFault(Fault::RoundedEcho);
    TBlackBodyReply reply = omega.Ask(BlackBodySetCommand(omega.type, 35.4));
    EXPECT_EQ(omega.simulator.Commands(), (std::vector<std::string>{"#01R00", "#01M01 35.4"}));
    EXPECT_EQ(reply.Kind, TBlackBodyReply::Setpoint);
    EXPECT_FLOAT_EQ(reply.Value, 35);

    // The set-point reply after a set comes late and still says 40: it is
    // the one reply the set gets.
    fluke.simulator.SetFault(Fault::StaleSetpoint);
    const std::size_t before = fluke.window.replies.size();
    reply = fluke.Ask(BlackBodySetCommand(fluke.type, 60));
    EXPECT_EQ(fluke.window.replies.size(), before + 1);
    EXPECT_EQ(reply.Kind, TBlackBodyReply::Setpoint);
    EXPECT_FLOAT_EQ(reply.Value, 40);
    reply = fluke.Ask(BlackBodySetpointQuery(fluke.type));
    EXPECT_FLOAT_EQ(reply.Value, 60);
}

TEST(BlackBodyLink, TemperatureSettlesOnTheModelClock)
{
    std::atomic<double> now{0};
    TThermalModel::TParams model;
    model.Start = 23;
    model.TimeConstant = 30;
    model.Noise = 0.01;
    model.Seed = 7;
    Link link(bbFluke9133, model, [&now] { return now.load(); });
    ASSERT_TRUE(link.opened);
    EXPECT_EQ(link.Ask(BlackBodySetCommand(link.type, 100)).Kind, TBlackBodyReply::Setpoint);
    const float tolerance = BlackBodyTolerance(link.type);
    // 77 °C away with 30 s: within 0.1 °C after 30 s · ln(770) ≈ 199 s.
    now = 150;
    EXPECT_GT(std::fabs(link.Ask("t\r\n").Value - 100), tolerance);
    for (double t = 215; t <= 275; t += 5) {
        now = t;
        const TBlackBodyReply reply = link.Ask("t\r\n");
        ASSERT_EQ(reply.Kind, TBlackBodyReply::Temperature);
        EXPECT_NEAR(reply.Value, 100, tolerance) << t;
    }
}

TEST(BlackBodyProtector, CommandsReachTheCover)
{
    TProtectorSimulator cover;
    ASSERT_TRUE(cover.Start());
    ComName com(948, cover.Path());
    TBlackBodyProtector protector;
    EXPECT_FALSE(protector.OpenCover());
    ASSERT_TRUE(protector.Connect(com.Name()));
    EXPECT_TRUE(protector.Connected());
    termios tio{};
    ASSERT_EQ(::tcgetattr(cover.Master(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B19200));
    EXPECT_TRUE(protector.OpenCover());
    ASSERT_TRUE(cover.WaitForCommands(1, kEventWaitMs));
    EXPECT_EQ(cover.Cover(), TProtectorSimulator::TCover::Open);
    EXPECT_TRUE(protector.CloseCover());
    ASSERT_TRUE(cover.WaitForCommands(2, kEventWaitMs));
    EXPECT_EQ(cover.Commands(), (std::vector<std::string>{"o", "c"}));
    EXPECT_EQ(cover.Cover(), TProtectorSimulator::TCover::Closed);

    // A port that cannot be used leaves the protector disconnected.
    EXPECT_FALSE(protector.Connect("/nonexistent/port"));
    EXPECT_FALSE(protector.Connected());
    EXPECT_FALSE(protector.CloseCover());
}
