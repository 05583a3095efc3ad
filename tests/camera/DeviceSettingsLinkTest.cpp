// The camera settings against the simulated camera: the dialog opens with
// the camera's settings, Apply sends them and the camera's echo refreshes
// the open dialog, OK sends and saves, Cancel sends nothing; the live
// cursors go to the camera; and the simulator's own settings echo.
#include <gtest/gtest.h>

#include <algorithm>

#include "camera/QM2ConnectForm.h"
#include "core/device/MeasureConfig.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "device/CursorsForm.h"
#include "device/DeviceSettingsForm.h"
#include "platform/base/Clock.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WhenModal.h"
#include "tests/support/TestApplication.h"
#include "tools/camsim/CamCamera.h"
#include "tools/camsim/CamSim.h"

namespace {

using namespace Tag;

// Must be the same value the form puts in the order's header, since the simulator's record is
// searched by it.
constexpr std::uint32_t ORD_SETAREAS = 0x8F03A800u;

// Runs act once form shows modally (polled from the event loop, a bounded
// number of times).

class DeviceSettingsLinkTest : public testing::Test {
protected:
    // The preferences are filled before the forms are created, and form is set before the
    // assertion. A failed connection skips the test body but still runs TearDown, which uses form.
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        AddBuiltinPalettes(Preferences);
        Application->CreateForm(DeviceSettingsForm);
        Application->CreateForm(CursorsForm);
        Application->CreateForm(QM2ConnectForm);
        form = QM2ConnectForm;
        ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    }
    void TearDown() override
    {
        // The link is closed and pending events are handled while the forms still exist. The
        // simulator and the services are members, so they outlive this.
        form->CloseLink();
        Pump(50);
        Application->DestroyForms();
    }

    // Counts over one snapshot of the orders received so far, so both iterators belong to the same
    // list.
    std::size_t Count(std::uint32_t order) const
    {
        const std::vector<std::uint32_t> orders = sim.Orders();
        return std::size_t(std::count(orders.begin(), orders.end(), order));
    }

    ScriptedServices services;
    VCamSim sim;  // the present camera with settings, cursors and a network
    TQM2ConnectForm* form = nullptr;
};

TEST_F(DeviceSettingsLinkTest, ApplyIsEchoedIntoTheOpenDialogOkSendsAndSavesCancelSendsNothing)
{
    TDeviceSettingsForm* dialog = DeviceSettingsForm;
    // The starting values differ from the expected ones, so a dialog action that never ran fails
    // the checks below; 99 saves, for instance, cannot pass for 0.
    float shownEmissivity = 0, echoedEmissivity = 0;
    int shownAddress = 0;
    TLinkState afterApply = lsClosed, afterEcho = lsClosed;
    std::size_t savesBeforeOk = 99;
    // Armed before the button is clicked, because the action has to run while the dialog is modal.
    // It only records values; they are checked after the dialog has closed.
    WhenModal(dialog, [&] {
        shownEmissivity = dialog->Settings.MeasureParams.Emis;
        shownAddress = dialog->NetworkAddressEdits[3]->text().toInt();
        dialog->ParamsEmissivityEdit->setText("0.5");
        // Setting the text from code moves no focus, so the exit handler that takes over the edit
        // is called by hand.
        dialog->AnyEditExit(dialog->ParamsEmissivityEdit);
        dialog->ApplyBtn->click();
        afterApply = form->LinkState;
        // What the camera echoes replaces what the dialog holds.
        dialog->Settings.MeasureParams.Emis = 0.2f;
        // Apply sent 0.5 and the dialog was then overwritten with 0.2, so reading 0.5 after this
        // wait shows that the value came back from the camera.
        LinkReaches(form, lsReady);
        afterEcho = form->LinkState;
        echoedEmissivity = dialog->Settings.MeasureParams.Emis;
        savesBeforeOk = Count(ORD_SAVEDEVICESETTINGS);
        dialog->ParamsEmissivityEdit->setText("0.6");
        dialog->AnyEditExit(dialog->ParamsEmissivityEdit);
        dialog->OkBtn->click();
    });
    form->DeviceSettingsBtnClick();
    // Both conditions count: the save reaching the simulator does not yet mean that the form has
    // handled the answer and is ready again.
    ASSERT_TRUE(WaitUntil([&] { return sim.WaitForOrder(ORD_SAVEDEVICESETTINGS, 0) && form->LinkState == lsReady; }))
        << int(form->LinkState);
    EXPECT_FLOAT_EQ(shownEmissivity, 0.97f);
    EXPECT_EQ(shownAddress, 71);
    EXPECT_EQ(afterApply, lsSetDeviceSettings);
    EXPECT_EQ(afterEcho, lsReady);
    EXPECT_FLOAT_EQ(echoedEmissivity, 0.5f);
    EXPECT_EQ(savesBeforeOk, 0u);
    // One setting comes from Apply and one from OK, while only OK adds a save.
    EXPECT_EQ(Count(ORD_SETDEVICESETTINGS), 2u);
    EXPECT_EQ(Count(ORD_SAVEDEVICESETTINGS), 1u);
    EXPECT_FLOAT_EQ(form->DeviceSettings.MeasureParams.Emis, 0.6f);
    // The save came after the second setting.
    const std::vector<std::uint32_t> orders = sim.Orders();
    // The search runs from the end, so the smaller distance is the later order: for set, set, save
    // the distances are 0 for the save and 1 for the last set.
    const auto set = std::find(orders.rbegin(), orders.rend(), ORD_SETDEVICESETTINGS);
    const auto save = std::find(orders.rbegin(), orders.rend(), ORD_SAVEDEVICESETTINGS);
    EXPECT_LT(save - orders.rbegin(), set - orders.rbegin());

    // Cancel: nothing goes to the camera and the link is ready.
    bool cancelled = false;
    // The flag proves that the dialog really opened; without it, a click that did nothing would
    // also pass as sending nothing.
    WhenModal(dialog, [&] {
        cancelled = true;
        dialog->ParamsEmissivityEdit->setText("0.9");
        dialog->AnyEditExit(dialog->ParamsEmissivityEdit);
        dialog->CancelBtn->click();
    });
    form->DeviceSettingsBtnClick();
    ASSERT_TRUE(WaitUntil([&] { return cancelled && !dialog->Visible(); }));
    // Leaves time for an unwanted order to arrive before the count is compared with the earlier 2.
    Pump(100);
    EXPECT_EQ(Count(ORD_SETDEVICESETTINGS), 2u);
    EXPECT_EQ(form->LinkState, lsReady);
    EXPECT_FLOAT_EQ(form->DeviceSettings.MeasureParams.Emis, 0.6f);
}

TEST_F(DeviceSettingsLinkTest, LiveCursorsEditedInTheCursorsDialogGoToTheCamera)
{
    WhenModal(CursorsForm, [&] {
        VArea a(AREA_POINT);
        a.Count = 2;
        a.Values[0] = 100;
        a.Values[1] = 50;
        CursorsForm->Cursors.Add(a, true);
        CursorsForm->OkBtn->click();
    });
    form->MeasureCursorsBtnClick();
    // Checked without waiting, so the click handler has to return only after the dialog has closed
    // and its cursors have been taken over.
    ASSERT_EQ(form->LiveRecord.Areas.Count, 1);
    ASSERT_TRUE(sim.WaitForOrder(ORD_SETAREAS));
    const std::vector<CamBytes> sent = sim.OrderElements(ORD_SETAREAS);
    ASSERT_EQ(sent.size(), 1u);
    VAreasList received;
    // The recorded bytes begin with the order's own header; the area list is the element nested
    // inside it.
    ASSERT_TRUE(received.ReadTag(TagFirstChild(sent[0].data())));
    ASSERT_EQ(received.Count, 1);
    EXPECT_EQ(received.Areas[0].Values[0], 100);
    EXPECT_EQ(form->LinkState, lsReady);
}

// Builds an order as an 8-byte header followed by the optional object. The size in the header
// includes the header itself, so an order without an object has size 8.
CamBytes Order(std::uint32_t tag, const CamBytes& object = {})
{
    CamBytes e(8 + object.size());
    TagPutHeader(e.data(), int(e.size()), tag, std::uint32_t(e.size()));
    std::copy(object.begin(), object.end(), e.begin() + 8);
    return e;
}

// Hands the order straight to the camera, with no link or event loop. The caller supplies the time
// in milliseconds, and an empty result means the camera gave no reply.
std::vector<VCamReply> Send(VCamCamera& camera, const CamBytes& order, std::uint32_t now)
{
    std::vector<VCamReply> out;
    camera.Order(order.data(), std::uint32_t(order.size()), now, out);
    return out;
}

TEST(CamSimSettings, ClockRunsSettingsAreEchoedAndOtherElementsRefused)
{
    ManualClock clock;
    // This clock is never advanced, so any movement of the camera's time comes from the
    // millisecond values passed to Send.
    clock.now = EncodeDateTime(2026, 12, 31, 23, 59, 30, 0);
    SetClockSource(&clock);
    VCamProfile profile;
    ASSERT_TRUE(CamProfileFor(71, &profile));
    VCamCamera camera(profile);
    // Uses EXPECT because ASSERT cannot be used in a lambda that returns a value; the check for an
    // empty reply keeps r[0] from being read when there is none.
    auto settingsAt = [&](std::uint32_t now) {
        const std::vector<VCamReply> r = Send(camera, Order(ORD_GETDEVICESETTINGS), now);
        VDeviceSettings s;
        EXPECT_EQ(r.size(), 1u);
        if (!r.empty()) {
            EXPECT_TRUE(s.ReadTag(r[0].Element.data()));
        }
        return s;
    };
    // The camera's clock runs in the simulator's time, across the year's end.
    settingsAt(0xFFFFF000u);
    // The sum wraps past 32 bits to 40904, yet the unsigned difference is still 45000 ms. Counted
    // from the first call, 23:59:30 plus 45 s gives 00:00:15 on 1 January.
    const VDeviceSettings later = settingsAt(0xFFFFF000u + 45000);
    EXPECT_NEAR(later.RTCSettings.DateTime, EncodeDateTime(2027, 1, 1, 0, 0, 15, 0), 1e-9);
    EXPECT_EQ(later.NetworkSettings.Address[3], 71);

    // Settings sent are echoed byte for byte and kept, their clock running on.
    VDeviceSettings sent = later;
    sent.MeasureParams.Emis = 0.42f;
    sent.RTCSettings.DateTime = EncodeDateTime(2030, 6, 1, 8, 0, 0, 0);
    const CamBytes element = CamElement(sent);
    const std::vector<VCamReply> echo = Send(camera, Order(ORD_SETDEVICESETTINGS, element), 100);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0].Element, element);
    // Set at 100 and read at 2100, so 2000 ms have passed and 8:00:00 has become 8:00:02.
    const VDeviceSettings kept = settingsAt(2100);
    EXPECT_FLOAT_EQ(kept.MeasureParams.Emis, 0.42f);
    EXPECT_NEAR(kept.RTCSettings.DateTime, EncodeDateTime(2030, 6, 1, 8, 0, 2, 0), 1e-9);

    // Another element in a set-settings order is not taken.
    VMeasureConfig other;
    // The element is well formed but of another type; the read that follows shows that the refusal
    // left the stored 0.42 alone.
    EXPECT_TRUE(Send(camera, Order(ORD_SETDEVICESETTINGS, CamElement(other)), 200).empty());
    EXPECT_FLOAT_EQ(settingsAt(300).MeasureParams.Emis, 0.42f);
    // The save order is acknowledged.
    const std::vector<VCamReply> ack = Send(camera, Order(ORD_SAVEDEVICESETTINGS), 400);
    ASSERT_EQ(ack.size(), 1u);
    EXPECT_EQ(TagGetId(ack[0].Element.data()), ACK_SAVEDEVICESETTINGS);
    SetClockSource(nullptr);
}

}  // namespace
