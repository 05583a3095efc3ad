// Values that stop arriving: a live stream gone quiet is no longer shown as
// ready, and the external sensors' panel follows the module's readings by
// itself, frames or none, and empties when the module falls silent.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>

#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/camera/ConnectFormFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "tools/camsim/CamSim.h"
#include "tools/dconsim/DconSimulator.h"

namespace {

class StreamWatchTest : public ConnectFormFixture {
protected:
    void Tick(std::uint32_t ms)
    {
        services.Clock.Advance(ms);
        form->TimerTick();
    }
};

TEST_F(StreamWatchTest, AQuietStreamLeavesReadyUntilFramesReturn)
{
    VCamSim sim(VCamSimOptions{.Model = 71, .Fps = 10, .Width = 32, .Height = 24});
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    ASSERT_TRUE(WaitUntil([&] { return form->Measurement.Valid; }));
    // The camera stops (as under SIGSTOP): nothing more arrives.
    VCamFaults stall;
    stall.Stall = true;
    sim.SetFaults(stall);
    Pump(300);
    Tick(900);
    EXPECT_EQ(form->StatusId, 5510059) << "a gap shorter than the floor is no stall";
    Tick(200);
    EXPECT_EQ(form->LinkState, lsReady);
    EXPECT_EQ(form->StatusId, 5511459);
    EXPECT_EQ(form->StatusColour, StatusRed);
    EXPECT_TRUE(form->MeasureTMinPanel->text().isEmpty());
    EXPECT_TRUE(form->MeasureTMaxPanel->text().isEmpty());
    // It stays so, and the link is not given up.
    Tick(30000);
    EXPECT_EQ(form->LinkState, lsReady);
    EXPECT_EQ(form->StatusId, 5511459);

    // Frames again: ready, with values.
    sim.SetFaults(VCamFaults{});
    ASSERT_TRUE(WaitUntil([&] { return form->StatusId == 5510059 && form->Measurement.Valid; }));
    EXPECT_EQ(form->StatusColour, StatusGreen);
    EXPECT_FALSE(form->MeasureTMinPanel->text().isEmpty());
    EXPECT_FALSE(form->StreamStalled());
}

TEST_F(StreamWatchTest, ASecondLinkWatchesItsOwnStream)
{
    // The first link's frames come 8 s apart on the window's clock, which
    // would allow its stream 40 s of quiet.
    VCamSim first(VCamSimOptions{.Model = 71, .Fps = 10, .Width = 32, .Height = 24});
    ASSERT_TRUE(ConnectToCamSim(form, first, services));
    bool slowFrames = true;
    int frames = 0;
    form->AddTagFollower([&](const byte* e, std::uint32_t) {
        if (TagGetId(e) != Tag::FRAME) return;
        ++frames;
        if (slowFrames) services.Clock.Advance(8000);
    });
    ASSERT_TRUE(WaitUntil([&] { return frames >= 3; }));
    form->ConnCloseBtnClick();
    ASSERT_TRUE(LinkReaches(form, lsClosed));
    slowFrames = false;

    // The second camera answers and starts its stream, whose next frame
    // after the first is 100 s away: quiet after the floor of a fresh link.
    VCamSim second(VCamSimOptions{.Model = 71, .Fps = 0.01, .Width = 32, .Height = 24});
    frames = 0;
    ASSERT_TRUE(ConnectToCamSim(form, second, services));
    ASSERT_TRUE(WaitUntil([&] { return frames >= 2; })) << "the requested frame and the stream's first";
    Tick(900);
    EXPECT_EQ(form->StatusId, 5510059);
    Tick(200);
    EXPECT_EQ(form->LinkState, lsReady);
    EXPECT_EQ(form->StatusId, 5511459);
}

TEST_F(StreamWatchTest, SensorPanelFollowsTheModuleWithoutLivePreview)
{
    VCamSim sim(VCamSimOptions{.Model = 71, .Fps = 10, .Width = 32, .Height = 24});
    ASSERT_TRUE(sim.Start());
    TThermalModel::TParams steady;
    steady.Noise = 0;
    TDconSimulator module(0, steady);
    module.SetValue(0, 25.3);
    module.SetValue(1, -12.5);
    module.SetReplyDelay(5);
    ASSERT_TRUE(module.Start());
    setenv("QUIRN_COM7", module.Path().c_str(), 1);
    ExternalSensorPrefs& e = Preferences.ExtSensorPrefs;
    e.DeviceType = 0;
    e.CommPort = 6;
    e.SensorType4015 = 10;
    UseCamSim(sim.Port());
    Preferences.ConnectionPrefs.LiveAfterConnect = 0;
    form->ConnOpenBtnClick();
    ASSERT_TRUE(WaitUntil([&] { return form->LinkState == lsReady; })) << int(form->LinkState);
    const std::uint64_t frames = sim.FramesSent();
    // The module's pauses are timer steps.
    ASSERT_TRUE(WaitUntil(
        [&] {
            services.Ticks.TickNow();
            return form->ExternalTExtAPanel->text().contains("25.3");
        },
        kEventWaitMs));
    EXPECT_TRUE(form->ExternalTExtBPanel->text().contains("-12.5")) << form->ExternalTExtBPanel->text().toStdString();
    EXPECT_EQ(sim.FramesSent(), frames) << "shown without a frame";
    EXPECT_FALSE(form->Streaming);

    // The module dies: its values go after a few seconds.
    module.SetFault(TDconSimulator::TFault::Silence);
    Pump(300);
    Tick(3100);
    EXPECT_EQ(form->ExtSensorValues[0], FLT_MAX);
    EXPECT_EQ(form->ExternalTExtAPanel->text(), "- - - -");
    EXPECT_EQ(form->ExternalTExtBPanel->text(), "- - - -");
}

}  // namespace
