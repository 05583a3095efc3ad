// The start-up conversation, the reply dispatcher and the watchdog against
// the camera simulator; time is the scripted clock, moved by the tests, and
// the watchdog runs when a test ticks it.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <functional>

#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "tools/camsim/CamSim.h"
#include "tools/camsim/CamUsb.h"
#include "view/WindowRegistry.h"

namespace {

using Bytes = std::vector<byte>;
using namespace Tag;

constexpr std::uint32_t ORD_GETAREAS = 0x0F032800u;

// Runs the real camera window against scripted services. A follower notes each element together
// with the link state, which by then is already the state the window moved to on that element;
// tests compare this trace with the expected walk.
class LinkSequencerTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        // The preferences are global and tests change them, so each test starts from the defaults.
        Preferences.SetDefaults();
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(QM2ConnectForm);
        form = QM2ConnectForm;
        form->AddTagFollower([this](const byte* e, std::uint32_t) {
            trace.push_back({TagGetId(e), form->LinkState});
            // Measuring configurations are also noted by their indices, which lets the read-out
            // test check which combinations were visited and in what order.
            if (TagGetId(e) == MEASURECONFIG) {
                VMeasureConfig c;
                c.ReadTag(e);
                configs.push_back({c.RangeIdx, c.LensIdx, c.Resolution});
            }
        });
    }
    void TearDown() override
    {
        // Closing the link and pumping the events lets whatever is still queued for the window
        // arrive before the forms are destroyed.
        form->CloseLink();
        Pump(50);
        Application->DestroyForms();
    }

    static void UseTcp(int port, bool udp) { UseCamSim(port, udp); }
    // Connects and walks the start-up; the stream start waits for the
    // test's tick of the timers.
    void WalkToReady(VCamSim& sim, bool udp, bool live)
    {
        UseTcp(sim.Port(), udp);
        Preferences.ConnectionPrefs.LiveAfterConnect = live;
        form->ConnOpenBtnClick();
        if (live) {
            ASSERT_TRUE(WaitUntil([&] {
                return form->LinkState == lsWaitFirstFrame && form->LiveRecord.GetCurrentFrame();
            })) << int(form->LinkState);
            // With the live stream wanted, the first frame alone does not move the state on; the
            // window asks for the stream when its timer ticks. The stream counts as running from
            // then, before the camera has acknowledged it.
            services.Ticks.TickNow();
            EXPECT_EQ(form->LinkState, lsWaitStreamStart);
            EXPECT_TRUE(form->Streaming);
        }
        ASSERT_TRUE(LinkReaches(form, lsReady)) << int(form->LinkState);
        // In these tests 5510059 on green goes with a ready link, 5510019 on black with a close
        // that was asked for, and 5511049 on red with a timeout.
        EXPECT_EQ(form->StatusId, 5510059);
        EXPECT_EQ(form->StatusColour, StatusGreen);
    }
    // Ticks the watchdog after moving the clock by ms.
    void TickAfter(std::uint32_t ms)
    {
        // The clock moves first and the watchdog runs once afterwards, so a test can stand exactly
        // on a limit and then one millisecond past it.
        services.Clock.Advance(ms);
        form->TimerTick();
    }
    std::vector<std::uint32_t> Tags(std::vector<std::uint32_t> all, std::uint32_t except = FRAME) const
    {
        std::erase(all, except);
        return all;
    }
    // A whole element of an object.
    static Bytes Element(const VTagObject& object)
    {
        Bytes out(std::size_t(object.GetTagSize()));
        object.MakeTag(out.data(), int(out.size()));
        return out;
    }
    // A header with no payload: the whole of a simple order, or a reply too short to be read.
    static Bytes Bare(std::uint32_t tag)
    {
        Bytes e(8);
        TagPutHeader(e.data(), 8, tag, 8);
        return e;
    }

    struct Step {
        std::uint32_t tag;
        TLinkState state;
        bool operator==(const Step&) const = default;
    };
    struct Indices {
        int range, lens, resolution;
        bool operator==(const Indices&) const = default;
    };

    // Being a member, this exists before SetUp creates the forms and goes after TearDown has
    // destroyed them, so the window has its clock and timers for its whole life.
    ScriptedServices services;
    // Borrowed: the application creates the form and destroys it in TearDown.
    TQM2ConnectForm* form = nullptr;
    std::vector<Step> trace;
    std::vector<Indices> configs;
};

TEST_F(LinkSequencerTest, EveryModelWalksTheStartUpToReady)
{
    const std::vector<std::uint32_t> head = {ORD_GETDEVICEPARAMS};
    const std::vector<std::uint32_t> middle = {ORD_GETCALIB, ORD_GETMEASUREPARAMS, ORD_GETMEASURECONFIG,
                                               ORD_GETVIEWPARAMS, ORD_GETAREAS};
    struct Case {
        int model;
        bool recordSettings;  // asked for its recording settings first
        bool clock;           // set the camera clock instead of being asked for frames
        // Whether the UDP wish survives. For the other models the window falls back to the TCP
        // stream and clears the preference itself.
        bool keepsUdp;
    };
    for (const Case c : {Case{71, true, true, false}, Case{60, false, false, false}, Case{50, false, false, true},
                         Case{5, false, false, false}, Case{0, false, true, false}}) {
        SCOPED_TRACE(c.model);
        VCamSimOptions o;
        o.Model = c.model;
        o.Width = 160;
        o.Height = 120;
        o.Fps = 20;
        VCamSim sim(o);
        ASSERT_TRUE(sim.Start());
        // The window and its follower live through all the models, so the trace of the one before
        // has to go.
        trace.clear();
        WalkToReady(sim, true, true);
        std::vector<std::uint32_t> want = head;
        if (c.recordSettings) want.push_back(ORD_GETRECORDSETTINGS);
        want.insert(want.end(), middle.begin(), middle.end());
        if (c.clock) want.push_back(ORD_SETRTC);
        want.push_back(ORD_GETFRAME);
        want.push_back(c.keepsUdp ? ORD_UDPSTART : ORD_TCPSTART);
        // The lists are compared whole, so an order that is repeated, extra or out of place fails
        // as well as a missing one.
        EXPECT_EQ(sim.Orders(), want);
        EXPECT_EQ(bool(Preferences.ConnectionPrefs.UseUdp), c.keepsUdp);

        // Each pair is a reply and the state after its handling: the calibration, for example,
        // leaves the window waiting for the measuring parameters.
        std::vector<Step> steps = {{DEVICEPARAMS, lsFirmwareCheck}};
        if (c.recordSettings) steps.push_back({RECORDSETTINGS, lsWaitCalib});
        steps.insert(steps.end(), {{CALIB, lsWaitMeasureParams},
                                   {MEASUREPARAMS, lsWaitMeasureConfig},
                                   {MEASURECONFIG, lsWaitViewParams},
                                   {VIEWPARAMS, lsWaitAreas},
                                   {AREASLIST, c.clock ? lsWaitRTC : lsWaitFirstFrame}});
        if (c.clock) steps.push_back({RTCSETTINGS, lsWaitFirstFrame});
        // The first frame leaves the state as it is, since the stream start waits for the timer.
        steps.push_back({FRAME, lsWaitFirstFrame});
        steps.push_back({c.keepsUdp ? ACK_UDPSTART : ACK_TCPSTART, lsReady});
        // Over UDP a second frame may overtake the stream's acknowledgement,
        // which comes on the link; the order checked is the link's.
        std::vector<Step> walked;
        // Keeps the first frame and drops the later ones, whose number depends on timing.
        for (const Step& s : trace)
            if (s.tag != FRAME || std::none_of(walked.begin(), walked.end(), [](const Step& w) { return w.tag == FRAME; }))
                walked.push_back(s);
        // Elements may go on arriving after the walk, so only its length is compared. Taking the
        // smaller size keeps a trace that is too short as it is, and the comparison then fails.
        walked.resize(std::min(walked.size(), steps.size()));
        EXPECT_EQ(walked, steps);

        // The stream runs: frames keep coming into the live record.
        const std::size_t seen = trace.size();
        EXPECT_TRUE(WaitUntil([&] { return trace.size() >= seen + 2; }));
        EXPECT_EQ(form->LinkState, lsReady);

        // Disconnect stops the stream first and closes on its acknowledgement.
        form->ConnCloseBtnClick();
        // The acknowledgement needs a turn of the event loop, so right after the click the window
        // must still be waiting for it.
        EXPECT_EQ(form->LinkState, lsStopForClose);
        EXPECT_TRUE(LinkReaches(form, lsClosed));
        EXPECT_EQ(form->StatusId, 5510019);
        EXPECT_EQ(form->StatusColour, StatusBlack);
        EXPECT_EQ(form->TcpSocket, InvalidSocket);
        // Undoes the clearing done by the models that fell back to TCP.
        Preferences.ConnectionPrefs.UseUdp = 1;
    }
}

TEST_F(LinkSequencerTest, UsbCameraWalksToReadyWithoutLivePreview)
{
    VCamUsbBackend usb;
    usb.AddCamera(0x3630, 60);
    Preferences.ConnectionPrefs.LinkType = 0;
    Preferences.ConnectionPrefs.LiveAfterConnect = 0;
    form->ConnOpenBtnClick();
    ASSERT_TRUE(LinkReaches(form, lsReady)) << int(form->LinkState);
    EXPECT_FALSE(form->Streaming);
    // Without live preview the walk ends with the single frame; no stream start follows it.
    EXPECT_EQ(usb.Orders().back(), ORD_GETFRAME);
    ASSERT_NE(form->LiveRecord.GetCurrentFrame(), nullptr);
    EXPECT_EQ(form->LiveRecord.GetCurrentFrame()->Width, 384);
    form->ConnCloseBtnClick();
    // No stream is running, so there is no acknowledgement to wait for and the link is closed as
    // soon as the click returns.
    EXPECT_EQ(form->LinkState, lsClosed);
}

TEST_F(LinkSequencerTest, WatchdogClosesAfterTheLimitNotAtIt)
{
    VCamSim sim;
    ASSERT_TRUE(sim.Start());
    VCamFaults faults;
    // The camera takes the connection but leaves the first order unanswered, which holds the
    // window in its first waiting state.
    faults.SilentOrders = {ORD_GETDEVICEPARAMS};
    sim.SetFaults(faults);
    // Across the wrap of the 32-bit tick count as well.
    for (std::uint32_t start : {1000u, 0xFFFFF000u}) {
        // 0xFFFFF000 is 4096 ticks before the wrap. After 10000 ms the count reads 5904, and only
        // an unsigned difference still gives 10000.
        services.Clock.ticks = start;
        UseTcp(sim.Port(), false);
        form->ConnOpenBtnClick();
        ASSERT_TRUE(LinkReaches(form, lsWaitDeviceParams))
            << "state " << int(form->LinkState) << ", status " << form->StatusId << ", start " << start;
        TickAfter(10000);
        EXPECT_EQ(form->LinkState, lsWaitDeviceParams);
        // 10001 ms in all: the limit itself still counts as in time.
        TickAfter(1);
        EXPECT_EQ(form->LinkState, lsClosed);
        EXPECT_EQ(form->StatusId, 5511049);
        EXPECT_EQ(form->StatusColour, StatusRed);
        EXPECT_EQ(form->TcpSocket, InvalidSocket);
        // A closed link never times out.
        TickAfter(100000);
        EXPECT_EQ(form->StatusId, 5511049);
    }
}

TEST_F(LinkSequencerTest, MissingAreasGiveADefaultPointAndTheStartUpGoesOn)
{
    VCamSim sim;
    ASSERT_TRUE(sim.Start());
    VCamFaults faults;
    faults.SilentOrders = {ORD_GETAREAS};
    sim.SetFaults(faults);
    UseTcp(sim.Port(), false);
    Preferences.ConnectionPrefs.LiveAfterConnect = 0;
    form->ConnOpenBtnClick();
    ASSERT_TRUE(LinkReaches(form, lsWaitAreas));
    // The area list has a limit of its own, 500 ms, and running past it does not close the link.
    TickAfter(500);
    EXPECT_EQ(form->LinkState, lsWaitAreas);
    TickAfter(1);
    EXPECT_EQ(form->LinkState, lsWaitRTC);  // model 71 sets the clock
    const VAreasList& areas = form->LiveRecord.Areas;
    // The window makes up the list itself: one visible, selected point at 320, 240, so that the
    // live record has an area to work with.
    ASSERT_EQ(areas.Count, 1);
    EXPECT_EQ(areas.Selected, 0);
    EXPECT_EQ(areas.Areas[0].Kind, AREA_POINT);
    EXPECT_TRUE(areas.Areas[0].Visible);
    EXPECT_EQ(areas.Areas[0].Values[0], 320);
    EXPECT_EQ(areas.Areas[0].Values[1], 240);
    // The camera still ignores the area order here; the remaining steps do not depend on it.
    EXPECT_TRUE(LinkReaches(form, lsReady));
}

TEST_F(LinkSequencerTest, CaptureNucIsSentAgainThreeTimesThenTheLinkCloses)
{
    VCamSim sim(VCamSimOptions{.Model = 60, .Width = 160, .Height = 120});
    ASSERT_TRUE(sim.Start());
    WalkToReady(sim, false, false);
    // The fault is set after the walk, so that the start-up itself runs undisturbed.
    VCamFaults faults;
    faults.SilentOrders = {ORD_MAKENUC};
    sim.SetFaults(faults);
    // The order and the waiting state are set by hand, which puts the window in the middle of a
    // capture without a recording.
    form->SendOrder(ORD_MAKENUC);
    form->SetLinkState(lsRecWaitNuc);
    auto nucs = [&] {
        const std::vector<std::uint32_t> orders = sim.Orders();
        return std::count(orders.begin(), orders.end(), ORD_MAKENUC);
    };
    // The first order must have reached the simulator before the clock moves, or the counts below
    // would be off by one.
    ASSERT_TRUE(WaitUntil([&] { return nucs() == 1; }));
    // Each resend starts the 5000 ms anew: at the limit the count is still the old one, and one
    // millisecond later another order goes out. The counts run 1, 2, 3, 4.
    for (int resend = 1; resend <= 3; ++resend) {
        TickAfter(5000);
        EXPECT_EQ(nucs(), resend);
        TickAfter(1);
        ASSERT_EQ(form->LinkState, lsRecWaitNuc);
        EXPECT_TRUE(WaitUntil([&] { return nucs() == resend + 1; }));
    }
    // The fourth wait has no resend left, so passing its limit closes the link. Four orders in all
    // are the first and its three repeats.
    TickAfter(5001);
    EXPECT_EQ(form->LinkState, lsClosed);
    EXPECT_EQ(form->StatusId, 5511049);
    EXPECT_EQ(nucs(), 4);
}

TEST_F(LinkSequencerTest, ShutdownTickOnlyDisconnectsAndFallBacksKeepTheirOrder)
{
    int fpaTicks = 0, calibTicks = 0;
    form->HandOvers.SetFPATimerTick = [&] { ++fpaTicks; };
    // Adding up the other counter makes the order visible: the sum is 1 if the detector-bias tick
    // came first and 0 if it came second.
    form->HandOvers.AutoCalibTimerTick = [&] { calibTicks += fpaTicks; };
    form->SetLinkState(lsReady);
    form->ShutdownRequest = true;
    // This tick closes the link, clears the request and returns without handing over to the other
    // timers; the next one runs them again.
    form->TimerTick();
    EXPECT_EQ(form->LinkState, lsClosed);
    EXPECT_EQ(form->StatusId, 5510019);
    EXPECT_FALSE(form->ShutdownRequest);
    EXPECT_EQ(fpaTicks, 0);
    form->TimerTick();
    EXPECT_EQ(fpaTicks, 1);
    EXPECT_EQ(calibTicks, 1);  // after the detector-bias tick

    // The fall-backs of 500 ms and the stop that never gets its answer.
    struct Case {
        TLinkState from, to;
        int status;
    };
    for (const Case c : {Case{lsWaitAlarmsConfig, lsWaitViewParams, 5510019}, Case{lsSetAlarmsConfig, lsReady, 5510059},
                         Case{lsStopForClose, lsClosed, 5510019}}) {
        // Entering a state starts its time anew, so the 501 ms spent on the case before do not
        // count here.
        form->SetLinkState(c.from);
        TickAfter(500);
        EXPECT_EQ(form->LinkState, c.from);
        TickAfter(1);
        // The states differ in what running out of time means: a missing alarms configuration is
        // skipped on the way to ready, while an unanswered stop is taken as stopped.
        EXPECT_EQ(form->LinkState, c.to);
        EXPECT_EQ(form->StatusId, c.status);
    }
    // The registry ticks the camera window, visible or not.
    form->SetLinkState(lsWaitDeviceParams);
    // One millisecond past the 10000 ms allowed for the device parameters, this time reaching the
    // watchdog through the registry instead of a direct call.
    services.Clock.Advance(10001);
    WindowRegistry.RunTickOperations();
    EXPECT_EQ(form->LinkState, lsClosed);
    EXPECT_EQ(form->StatusId, 5511049);
}

TEST_F(LinkSequencerTest, ReadOutVisitsEveryConfiguredRangeAndRestoresTheCamera)
{
    struct Case {
        int model;
        int resolutions;
        std::vector<Indices> visits;
    };
    const std::vector<Case> cases = {
        // 2 ranges, 1 lens, 3 resolutions.
        {5, 3, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 0, 0}, {1, 0, 1}, {1, 0, 2}}},
        // Four table entries over 2 ranges and 2 lenses: only pairs of the
        // table are asked for.
        {50, 1, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        VCamSim sim(VCamSimOptions{.Model = c.model, .Width = 160, .Height = 120});
        ASSERT_TRUE(sim.Start());
        WalkToReady(sim, false, false);
        // The camera's resolution table as the test wants it.
        VDeviceParams params = form->DeviceParams;
        params.ImgResCount = c.resolutions;
        // Each entry halves the one before: 160 by 120, 80 by 60, 40 by 30.
        for (int k = 0; k < c.resolutions; ++k) params.ImgRes[k] = {160 >> k, 120 >> k};
        ASSERT_TRUE(form->SendDeviceParams(params));
        // The state has to follow the order, so that the camera's answer is taken as the reply to
        // it and leads back to ready.
        form->SetLinkState(lsSetDeviceParams);
        ASSERT_TRUE(LinkReaches(form, lsReady));
        EXPECT_EQ(form->DeviceParams.ImgResCount, c.resolutions);

        int shown = -1;
        // The collected configuration is shown while the window is still putting the camera's own
        // setting back, hence the state expected inside the call.
        form->HandOvers.ShowDeviceConfig = [&](const VDeviceConfig& config) {
            shown = config.GetRangeCount();
            EXPECT_EQ(form->LinkState, lsSetMeasureConfig);
        };
        // The start-up has already read one configuration, which must not count as a visit.
        configs.clear();
        form->SendOrder(ORD_GETDEVICEPARAMS);
        // This state turns the reply to an ordinary parameter order into the start of the
        // read-out.
        form->SetLinkState(lsConfigDeviceParams);
        ASSERT_TRUE(WaitUntil([&] { return form->LinkState == lsReady; })) << int(form->LinkState);
        std::vector<Indices> want = c.visits;
        want.push_back({0, 0, 0});  // the camera's own configuration again
        // Range is the outermost loop, then lens, then resolution.
        EXPECT_EQ(configs, want);
        EXPECT_EQ(shown, int(c.visits.size()));
        // The function refers to a local of this turn of the loop, so it must be gone before that
        // local is.
        form->HandOvers.ShowDeviceConfig = nullptr;
        form->ConnCloseBtnClick();
    }
}

TEST_F(LinkSequencerTest, ReadOutRepeatsAWrongAnswerWithoutRestartingItsTime)
{
    form->ReadoutRange.MeasureConfig.RangeIdx = 1;
    form->ReadoutRange.MeasureConfig.LensIdx = 0;
    form->ReadoutRange.MeasureConfig.Resolution = 2;
    // The window now waits for range 1, lens 0, resolution 2, with no link behind it; the answer
    // is fed in by hand.
    form->SetLinkState(lsConfigMeasureConfig);
    services.Clock.Advance(4000);
    VMeasureConfig other;
    other.RangeIdx = other.LensIdx = other.Resolution = 0;
    const Bytes e = Element(other);
    // Indices 0, 0, 0 are not what was asked for, so the window stays in the same state and keeps
    // waiting.
    form->ProcessTag(e.data(), 0);
    EXPECT_EQ(form->LinkState, lsConfigMeasureConfig);
    // 4000 + 6001 ms is one past the limit of 10000. Had the wrong answer restarted the time, only
    // 6001 would have passed and the link would still be open.
    TickAfter(6001);
    EXPECT_EQ(form->LinkState, lsClosed);
}

TEST_F(LinkSequencerTest, AlarmsOutputIsReadInEveryStateAndStrayRepliesChangeNothing)
{
    for (int s = lsClosed; s <= lsSaveNucInfo; ++s) {
        // Assigned directly, so that each state is tried without whatever SetLinkState does
        // besides.
        form->LinkState = TLinkState(s);
        VAlarmsOutput out;
        // The value differs from state to state, so one left over from the turn before cannot pass
        // for a fresh reading.
        out.State = std::uint32_t(s + 1);
        const Bytes e = Element(out);
        form->ProcessTag(e.data(), 0);
        EXPECT_EQ(form->AlarmsOutput.State, std::uint32_t(s + 1)) << s;
        EXPECT_EQ(form->LinkState, s);
    }
    // A reply of another state, and a malformed one of this state.
    form->SetLinkState(lsWaitCalib);
    const Bytes frame = Bare(FRAME), calib = Bare(CALIB);
    // A marker value: a failed read must leave the calibration untouched rather than half filled.
    form->LiveRecord.Calib.TMin = 12.5f;
    form->ProcessTag(frame.data(), 0);
    EXPECT_EQ(form->LinkState, lsWaitCalib);
    EXPECT_FALSE(form->ReadCalib(calib.data()));
    EXPECT_EQ(form->LiveRecord.Calib.TMin, 12.5f);
}

TEST_F(LinkSequencerTest, ReadFrameKeepsExternalValuesWithinTheRangeAndShowsTheLamps)
{
    VFrame f;
    f.SetGeometry(4, 3, TRect(0, 0, 4, 3));
    // The value the frame itself carries; it shows through wherever an external value is refused.
    f.TExtA = f.TExtB = 7.0f;
    f.Lamp1State = 1;
    f.Lamp2State = 0;
    const Bytes e = Element(f);
    Preferences.ConnectionPrefs.ExternalRecord = 1;
    struct Case {
        float a, b, wantA, wantB;
    };
    // The range runs from -32 to 1800 with both ends included, and each sensor is judged by
    // itself: 1800.0 is taken while 1800.1 beside it leaves the frame's 7.0.
    for (const Case c : {Case{1800.0f, 1800.1f, 1800.0f, 7.0f}, Case{-32.0f, -32.1f, -32.0f, 7.0f},
                         Case{FLT_MAX, 25.5f, 7.0f, 25.5f}}) {
        form->ExtSensorValues[0] = c.a;
        form->ExtSensorValues[1] = c.b;
        ASSERT_TRUE(form->ReadFrame(e.data()));
        // Still one frame after several reads: each live frame takes the place of the one before.
        ASSERT_EQ(form->LiveRecord.Frames.GetCount(), 1);
        EXPECT_EQ(form->LiveRecord.GetCurrentFrame()->TExtA, c.wantA);
        EXPECT_EQ(form->LiveRecord.GetCurrentFrame()->TExtB, c.wantB);
    }
    EXPECT_EQ(form->Lamp1StateShape, 0x0000FFu);
    EXPECT_EQ(form->Lamp2StateShape, 0x808080u);
    // Without the flag the frame keeps what it carried.
    Preferences.ConnectionPrefs.ExternalRecord = 0;
    ASSERT_TRUE(form->ReadFrame(e.data()));
    EXPECT_EQ(form->LiveRecord.GetCurrentFrame()->TExtA, 7.0f);
    // A frame that does not read leaves the live record as it was.
    const Bytes bad = Bare(FRAME);
    // A bare header has no frame in it, so the read must fail before the live record is touched.
    EXPECT_FALSE(form->ReadFrame(bad.data()));
    EXPECT_EQ(form->LiveRecord.Frames.GetCount(), 1);
}

TEST_F(LinkSequencerTest, OverUsbOnlyAFrameOvertakenByANewerOneGoesUnpainted)
{
    VCamUsbBackend usb;
    usb.AddCamera(0x3630, 60);
    Preferences.ConnectionPrefs.LinkType = 0;
    Preferences.ConnectionPrefs.LiveAfterConnect = 0;
    form->ConnOpenBtnClick();
    ASSERT_TRUE(LinkReaches(form, lsReady)) << int(form->LinkState);
    int followed = 0;
    std::vector<int> painted;  // the widths of the frames painted
    form->AddTagFollower([&](const byte* e, std::uint32_t) { followed += TagGetId(e) == FRAME; });
    form->HandOvers.RefreshLive = [&] { painted.push_back(form->LiveRecord.GetCurrentFrame()->Width); };
    // Frames posted as the camera library posts them, 16 ms apart by their
    // arrival ticks, each in a buffer of its own.
    std::uint32_t tick = 1000;
    auto post = [&](int width) {
        VFrame f;
        f.SetGeometry(width, 3, TRect(0, 0, width, 3));
        const Bytes e = Element(f);
        // The bytes in e are gone when this function returns, but the message is handled later, so
        // it gets a copy. The test does not free it; the message hands it over.
        auto* copy = static_cast<byte*>(std::malloc(e.size()));
        std::memcpy(copy, e.data(), e.size());
        ASSERT_NE(PostMessage(form->Handle(), WM_USER + 4, WPARAM(copy), LPARAM(tick += 16)), 0);
    };
    // What is posted now is handled, and so is what its handling posted.
    auto deliver = [&] {
        QCoreApplication::sendPostedEvents(form, 0);
        QCoreApplication::sendPostedEvents(form, 0);
    };

    // Three frames queued behind each other: the followers get each, the
    // window paints the newest.
    for (int width : {4, 5, 6}) post(width);
    // All three are queued before the first is handled, so for widths 4 and 5 a newer frame is
    // already waiting.
    deliver();
    EXPECT_EQ(followed, 3);
    EXPECT_EQ(painted, std::vector<int>{6});

    // One at a time, each painting held up for three frame periods: every
    // frame is painted, as none had a newer one behind it.
    form->HandOvers.UpdateMeasurement = [&] {
        // 50 ms is more than three periods of 16 ms. Frames must not be dropped for lateness
        // alone, only for a newer one behind them.
        services.Clock.Advance(50);
        return true;
    };
    for (int width : {7, 8, 9}) {
        post(width);
        deliver();
    }
    // The three from before and three more: the followers get each frame whether it is painted or
    // not.
    EXPECT_EQ(followed, 6);
    EXPECT_EQ(painted, (std::vector<int>{6, 7, 8, 9}));
    // The link ends before the simulated camera goes.
    form->CloseLink();
}

// Reads one element from a socket (bounded wait).
Bytes ReadElement(int fd)
{
    Bytes head(8);
    std::size_t got = 0;
    // The window under test runs on this same thread, so a blocking read would keep it from
    // sending. Each pass that finds nothing runs the event loop instead, and 500 passes bound the
    // wait.
    auto readAll = [&](byte* to, std::size_t n) {
        got = 0;
        for (int tries = 0; got < n && tries < 500; ++tries) {
            const long r = ::recv(fd, to + got, n - got, MSG_DONTWAIT);
            if (r > 0)
                got += std::size_t(r);
            else
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return got == n;
    };
    if (!readAll(head.data(), 8)) return {};
    const std::uint32_t length = TagGetLength(head.data());
    // Below 8 the subtraction for the payload would wrap; the upper bound keeps a wrong length
    // from asking for a huge buffer. A failure gives an empty element, which matches no expected
    // one.
    if (length < 8 || length > 4096) return {};
    Bytes e = head;
    e.resize(length);
    if (!readAll(e.data() + 8, length - 8)) return {};
    return e;
}

TEST_F(LinkSequencerTest, FixedLayoutOrdersCarryTheirBytes)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks a free one, which getsockname then reads back.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(listener, 1);
    socklen_t n = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
    UseTcp(ntohs(a.sin_port), false);
    form->ConnOpenBtnClick();
    // The system completes the connection from the listen queue, so the window gets this far
    // before accept is called.
    ASSERT_TRUE(LinkReaches(form, lsWaitDeviceParams));
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    // Taking this order off the stream also puts the reads below at the start of the next element.
    EXPECT_EQ(ReadElement(peer), Bare(ORD_GETDEVICEPARAMS));

    ASSERT_TRUE(form->SendDataMode(2));
    // Three elements inside one another, with lengths 0x1C, 0x14 and 0x0C: 28, 20 and 12 bytes,
    // each counting its own 8-byte header. The 4-byte value 2 is innermost, so a longer value
    // would change all three lengths.
    EXPECT_EQ(ReadElement(peer),
              Bytes({0x8F, 0x08, 0x20, 0x00, 0x00, 0x00, 0x00, 0x1C, 0x81, 0x09, 0x80, 0x00, 0x00, 0x00,
                     0x00, 0x14, 0x01, 0x09, 0x81, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x02}));

    services.Clock.now = EncodeDateTime(2024, 3, 5, 14, 7, 9, 123);
    ASSERT_TRUE(form->SendRTC());
    const Bytes rtc = ReadElement(peer);
    ASSERT_EQ(rtc.size(), 32u);
    EXPECT_EQ(Bytes(rtc.begin(), rtc.begin() + 16),
              Bytes({0x8F, 0x08, 0x30, 0x00, 0x00, 0x00, 0x00, 0x20, 0x81, 0x09, 0x90, 0x00, 0x00, 0x00, 0x00, 0x18}));
    // 0x007B is 123 ms, followed by second 9, minute 7, hour 14 and day 5. The month counts from
    // 0, so March is 2, and the year counts from 1900: 0x7C is 124 for 2024.
    EXPECT_EQ(Bytes(rtc.begin() + 24, rtc.end()), Bytes({0x00, 0x7B, 0x09, 0x07, 0x0E, 0x05, 0x02, 0x7C}));

    // Lamp 2 always flashes for 100 ms; an unused lamp gets zeros.
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    p.UseLamp[0] = 1;
    p.UseLamp[1] = 0;
    p.LampOnTime[0] = 1.25f;
    p.LampDelay[0] = 0.5f;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(form->SendLampControl());
        const Bytes lamp = ReadElement(peer);
        // An 8-byte header and four inner elements of 12 bytes, which start at 8, 20, 32 and 44.
        ASSERT_EQ(lamp.size(), 56u);
        EXPECT_EQ(TagGetId(lamp.data()), ORD_LAMPCONTROL);
        // On-time and delay of lamp 1, then of lamp 2, in milliseconds: 1.25 becomes 1250 and 0.5
        // becomes 500. In the second round lamp 1 still has its times set, but being unused it
        // sends zeros.
        const std::uint32_t want[2][4] = {{1250, 500, 0, 0}, {0, 0, 100, 2000}};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(TagGetU32(lamp.data() + 8 + 12 * k), want[round][k]) << round << k;
        p.UseLamp[0] = 0;
        p.UseLamp[1] = 1;
        p.LampDelay[1] = 2.0f;
    }
    ::close(peer);
    ::close(listener);
}

}  // namespace
