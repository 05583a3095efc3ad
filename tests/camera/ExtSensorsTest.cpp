// The external sensors of the camera window: the module simulator on a
// pseudo-terminal, reached as a COM port, configured with each link the
// window opens to the camera simulator and polled while the link lasts. The
// module's pauses are timer steps, delivered when the test ticks.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <string>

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

TThermalModel::TParams Steady()
{
    TThermalModel::TParams p;
    p.Noise = 0;
    return p;
}

class ExtSensorsTest : public ConnectFormFixture {
protected:

    // The module answers as COM7 (port index 6).
    void UseModule(TDconSimulator& module, int kind, int range)
    {
        module.SetReplyDelay(5);
        ASSERT_TRUE(module.Start());
        setenv("QUIRN_COM7", module.Path().c_str(), 1);
        ExternalSensorPrefs& p = Preferences.ExtSensorPrefs;
        p.DeviceType = byte(kind);
        p.CommPort = 6;
        (kind == 0 ? p.SensorType4015 : p.SensorType4018) = range;
    }
    // Runs the configuration's timer steps: the pause before each command
    // and the command that then reached the module, which had taken before
    // commands until then.
    std::vector<int> RunConfiguration(TDconSimulator& module, std::size_t before = 0)
    {
        std::vector<int> pauses;
        EXPECT_TRUE(module.WaitForCommands(before + 1, kEventWaitMs));
        while (form->ExtSensThread->Configuring()) {
            for (const ScriptedTickTimer* t : services.Ticks.Timers())
                if (t->Enabled()) pauses.push_back(t->Interval());
            services.Ticks.TickNow();
            EXPECT_TRUE(module.WaitForCommands(before + pauses.size() + 1, kEventWaitMs));
        }
        return pauses;
    }
    bool ValuesAre(float a, float b)
    {
        return WaitUntil([&] { return form->ExtSensorValues[0] == a && form->ExtSensorValues[1] == b; });
    }
};

TEST_F(ExtSensorsTest, ConnectConfiguresTheModuleAndItsReadingsReachTheFrames)
{
    VCamSimOptions o;
    o.Model = 71;
    o.Width = 160;
    o.Height = 120;
    VCamSim camera(o);
    ASSERT_TRUE(camera.Start());
    TDconSimulator module(0, Steady());
    module.SetValue(0, 25.3);
    module.SetValue(1, -12.5);
    UseModule(module, 0, 10);
    UseCamSim(camera.Port());
    ConnectionPrefs& c = Preferences.ConnectionPrefs;
    c.LiveAfterConnect = 0;
    c.ExternalRecord = 1;

    for (int link = 0; link < 2; ++link) {
        SCOPED_TRACE(link);
        const std::size_t before = module.Commands().size();
        form->ConnOpenBtnClick();
        // The window goes on with the camera through the module's pauses.
        EXPECT_EQ(RunConfiguration(module, before), (std::vector<int>{100, 100, 4000}));
        const std::vector<std::string> all = module.Commands();
        ASSERT_GE(all.size(), before + 4);
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.begin() + long(before) + 4),
                  (std::vector<std::string>{"$007C0R2A", "$007C1R2A", "$00503", "#00"}));
        EXPECT_EQ(module.RangeCode(1), "2A");
        ASSERT_TRUE(ValuesAre(25.3f, -12.5f));
        // Every reply brings the next poll.
        const int polls = module.Polls();
        EXPECT_TRUE(WaitUntil([&] { return module.Polls() >= polls + 3; }, 3000));
        ASSERT_TRUE(LinkReaches(form, lsReady)) << int(form->LinkState);
        int frames = 0;
        const int follower =
            form->AddTagFollower([&](const byte* e, std::uint32_t) { frames += TagGetId(e) == Tag::FRAME; });
        form->SendOrder(Tag::ORD_GETFRAME);
        ASSERT_TRUE(WaitUntil([&] { return frames > 0; }));
        form->RemoveTagFollower(follower);
        EXPECT_EQ(form->LiveRecord.GetCurrentFrame()->TExtA, 25.3f);
        EXPECT_EQ(form->LiveRecord.GetCurrentFrame()->TExtB, -12.5f);

        // Closing the link closes the port: the polling ends and the values
        // are gone; the next link opens the port again.
        form->ConnCloseBtnClick();
        EXPECT_EQ(form->LinkState, lsClosed);
        EXPECT_FALSE(form->ExtSensThread->PortOpen());
        EXPECT_EQ(form->ExtSensorValues[0], FLT_MAX);
        // A poll written just before the close may still be on its way.
        Pump(100);
        const int closedAt = module.Polls();
        Pump(200);
        EXPECT_EQ(module.Polls(), closedAt);
        EXPECT_EQ(form->ExtSensorValues[0], FLT_MAX);
    }
}

TEST_F(ExtSensorsTest, ModuleFaultsGiveNoValueWhereAFieldIsBad)
{
    struct Case {
        const char* name;
        TDconSimulator::TFault fault;
        float a, b;
    };
    for (const Case c : {Case{"letter", TDconSimulator::TFault::NonDigit, FLT_MAX, 850.0f},
                         Case{"one field", TDconSimulator::TFault::OneField, 1234.5f, FLT_MAX},
                         Case{"long line without CR", TDconSimulator::TFault::NoCR, 1234.5f, 850.0f}}) {
        SCOPED_TRACE(c.name);
        TDconSimulator module(1, Steady());
        module.SetValue(0, 1234.5);
        module.SetValue(1, 850.0);
        module.SetFault(c.fault);
        UseModule(module, 1, 6);
        form->StartExtSensors();
        EXPECT_EQ(RunConfiguration(module), (std::vector<int>{100, 4000}));
        EXPECT_TRUE(ValuesAre(c.a, c.b));
        // Each answered poll brings the next one, so more may follow by now.
        std::vector<std::string> commands = module.Commands();
        ASSERT_GE(commands.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 3),
                  (std::vector<std::string>{"%0000140680", "$00503", "#00"}));
        for (std::size_t i = 3; i < commands.size(); ++i) EXPECT_EQ(commands[i], "#00");
        form->CloseLink();
    }
}

TEST_F(ExtSensorsTest, ASilentModuleOrAMissingPortLeavesTheValuesAlone)
{
    TDconSimulator module(0, Steady());
    module.SetFault(TDconSimulator::TFault::Silence);
    UseModule(module, 0, 0);
    form->StartExtSensors();
    RunConfiguration(module);
    // Its acknowledgements of the settings bring no poll, and an unanswered
    // poll none either.
    Pump(300);
    EXPECT_EQ(module.Polls(), 1);
    EXPECT_EQ(form->ExtSensorValues[0], FLT_MAX);
    EXPECT_EQ(form->ExtSensorValues[1], FLT_MAX);

    form->CloseLink();
    Preferences.ExtSensorPrefs.CommPort = 0;
    form->StartExtSensors();
    EXPECT_FALSE(form->ExtSensThread->PortOpen());
    EXPECT_FALSE(form->ExtSensThread->Configuring());
}

}  // namespace
