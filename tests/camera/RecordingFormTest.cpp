// The camera's own recording: the dialog's edit rules, and starting,
// polling, stopping and closing it against the camera simulator's
// recording, opened as the camera window opens it after the autosave command.
#include <gtest/gtest.h>

#include "camera/AlarmMessageForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "camera/RecordingForm.h"
#include "core/tags/Tags.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WhenModal.h"
#include "tests/view/ProjectWindowSupport.h"
#include "tools/camsim/CamSim.h"

namespace {

using namespace Tag;

// Drives the recording dialog by calling its handlers directly and checks both its state and what
// the simulated camera received. Because the dialog runs modally, a test's steps are handed over
// before the command that opens it, and result leaving -1 shows that it has returned. Connect has
// to run before the link is made and before InDialog, since form is null and the hand-over unset
// until then. Time limits are reached by advancing services.Clock and calling TimerTick, while the
// simulator's answers are awaited in the event loop.
class RecordingFormTest : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        Application->CreateForm(RecordingForm);
        dialog = RecordingForm;
    }
    void TearDown() override
    {
        // Still null in a test that never called Connect. The link is closed and the events pumped
        // while the forms exist, before DestroyForms.
        if (form) form->CloseLink();
        Pump(20);
        Application->DestroyForms();
        ProjectWindowTest::TearDown();
    }

    // setText does not count as leaving the field, so the exit handler, where the typed value is
    // taken over, is called by hand.
    void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        dialog->AnyEditExit(edit);
    }

    // The camera window on the simulator, ready.
    void Connect()
    {
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        form = QM2ConnectForm;
        // Runs later, when the camera window hands over; storing the result is what ends the wait
        // in InDialog.
        form->HandOvers.ShowRecording = [this] { result = dialog->Execute(form->DeviceParams, form->RecordSettings); };
    }

    // Opens the dialog through the autosave command and runs steps inside
    // it; false when it did not open or close.
    bool InDialog(const std::function<void()>& steps)
    {
        result = -1;
        // Registered before the click below, because the steps must already be waiting when the
        // modal loop starts.
        WhenModal(dialog, [this, steps] {
            steps();
            // A failed ASSERT leaves only the steps, so the dialog is still closed here. One that
            // is already closing is left to finish by itself.
            if (dialog->Visible() && dialog->State == rsIdle) dialog->CloseBtnClick();
        });
        form->DeviceAutosaveBtnClick();
        return WaitUntil([&] { return result != -1; });
    }

    std::size_t Sent(std::uint32_t order) const { return sim.OrderElements(order).size(); }

    TRecordingForm* dialog = nullptr;
    TQM2ConnectForm* form = nullptr;
    VCamSim sim{VCamSimOptions{.Model = 71, .Fps = 5}};
    int result = -1;
};

TEST_F(RecordingFormTest, TypedValuesAreRoundedAndClamped)
{
    struct Case {
        const char* field;
        const char* text;
        bool makeNuc;
        float interval, images;  // stored afterwards
        bool makeNucAfter;
    };
    // Intervals are kept to one decimal within 0.1 to 3600 and image counts within 0 to 1000;
    // unreadable text leaves the preset 5.0. With Make NUC on, typing 1.5 stores 0.1 and switches
    // Make NUC off, while 2.0 keeps it on.
    const Case cases[] = {
        {"interval", "1.04", false, 1.0f, 0, false},  {"interval", "1.06", false, 1.1f, 0, false},
        {"interval", "0", false, 0.1f, 0, false},     {"interval", "5000", false, 3600.0f, 0, false},
        {"interval", "1.5", true, 0.1f, 0, false},    {"interval", "2.0", true, 2.0f, 0, true},
        {"interval", "x", false, 5.0f, 0, false},     {"images", "250", false, 5.0f, 250, false},
        {"images", "2000", false, 5.0f, 1000, false}, {"images", "-5", false, 5.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        dialog->RecordSettings.Clear();
        dialog->RecordSettings.Interval = 5.0f;
        dialog->RecordSettings.Images = 0;
        dialog->RecordSettings.MakeNuc = c.makeNuc;
        dialog->SetState(rsIdle, StatusGreen);
        Type(std::string(c.field) == "interval" ? dialog->IntervalEdit : dialog->ImagesEdit, c.text);
        EXPECT_FLOAT_EQ(dialog->RecordSettings.Interval, c.interval);
        EXPECT_EQ(dialog->RecordSettings.Images, std::uint32_t(c.images));
        EXPECT_EQ(dialog->RecordSettings.MakeNuc, c.makeNucAfter);
    }
    // Make NUC needs 2 s between images.
    dialog->RecordSettings.Interval = 1.5f;
    dialog->RecordSettings.MakeNuc = false;
    dialog->UpdateControls();
    // The opposite direction to typing: switching Make NUC on raises the interval from 1.5 to 2.0
    // instead of giving way to it.
    dialog->MakeNucComboBox->setCurrentIndex(1);
    dialog->AnyComboBoxChange(dialog->MakeNucComboBox);
    EXPECT_FLOAT_EQ(dialog->RecordSettings.Interval, 2.0f);
    EXPECT_TRUE(dialog->RecordSettings.MakeNuc);
    EXPECT_EQ(dialog->IntervalEdit->text(), "2.0");
    EXPECT_TRUE(dialog->Modified);
}

TEST_F(RecordingFormTest, RecordingStartsIsPolledAndEndsByItself)
{
    Connect();
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    ASSERT_TRUE(InDialog([&] {
        EXPECT_EQ(dialog->State, rsIdle);
        // Three images 0.1 s apart without delay take about 0.3 s, which fits into the 500 ms
        // pumped below.
        Type(dialog->ImagesEdit, "3");
        Type(dialog->IntervalEdit, "0.1");
        Type(dialog->DelayEdit, "0");
        dialog->StartBtnClick();
        EXPECT_EQ(dialog->State, rsStarting);
        ASSERT_TRUE(WaitUntil([&] { return dialog->State == rsRecording; }));
        EXPECT_EQ(dialog->StatusId, 7340019);
        EXPECT_FALSE(dialog->StartBtn->isEnabled() || dialog->CloseBtn->isEnabled() || dialog->ImagesEdit->isEnabled());
        EXPECT_TRUE(dialog->DisconnectBtn->isEnabled());
        EXPECT_EQ(Sent(ORD_SAVEDEVICESETTINGS), 1u);
        // The camera takes its three images; the poll comes after 5 s.
        Pump(500);
        // Taken as a baseline, so that requests sent before this point do not matter.
        const std::size_t polls = Sent(ORD_GETRECORDSETTINGS);
        // Exactly PollMs must not poll yet; the one millisecond added afterwards does.
        services.Clock.Advance(TRecordingForm::PollMs);
        dialog->TimerTick();
        EXPECT_EQ(Sent(ORD_GETRECORDSETTINGS), polls);
        services.Clock.Advance(1);
        dialog->TimerTick();
        ASSERT_TRUE(WaitUntil([&] { return dialog->State == rsIdle; }));
        EXPECT_EQ(dialog->StatusId, 7340049);
        EXPECT_EQ(dialog->RecordSettings.Counter, 3u);
    }));
    EXPECT_EQ(result, mrOk);
}

TEST_F(RecordingFormTest, CameraRecordingAtConnectShowsTheDialogAndDisconnectLeavesItRecording)
{
    Connect();
    // The camera window's own follow-up: Cancel (Disconnect) ends the link.
    form->HandOvers.ShowRecording = [this] {
        // Returns once the dialog has closed, so the link state read next tells whether Disconnect
        // ended the link.
        form->ShowRecordingSettings();
        result = form->LinkState == lsClosed ? mrCancel : 0;
    };
    ASSERT_TRUE(sim.Start());
    // Set before the link opens, so the camera is already recording when the window connects.
    sim.WithCamera([](VCamCamera& c) { c.Recording.Start(CamNowMs()); });
    // Each starts as the opposite of what is expected, so the checks fail if the steps never run.
    bool recording = false, startable = true, panel = false;
    WhenModal(dialog, [&] {
        recording = dialog->State == rsRecording;
        startable = dialog->StartBtn->isEnabled() || dialog->CloseBtn->isEnabled();
        panel = dialog->RecordedPanel->isVisibleTo(dialog);
        dialog->DisconnectBtn->click();
    });
    UseCamSim(sim.Port());
    form->ConnOpenBtnClick();
    ASSERT_TRUE(WaitUntil([&] { return result != -1; })) << int(form->LinkState);
    EXPECT_EQ(form->LinkState, lsClosed);
    EXPECT_TRUE(recording);
    EXPECT_FALSE(startable);
    EXPECT_TRUE(panel);
    EXPECT_EQ(result, mrCancel);
    bool active = false;
    // Read from the camera itself, as the closed link can no longer report it.
    sim.WithCamera([&](VCamCamera& c) { active = c.Recording.Settings.Active; });
    EXPECT_TRUE(active);
}

TEST_F(RecordingFormTest, ChangedSettingsAreSavedOnClosingOrTimeOut)
{
    Connect();
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    ASSERT_TRUE(InDialog([&] {
        // The camera does not answer the start: idle again after 5 s, in red.
        sim.WithCamera([](VCamCamera& c) { c.SilentOrders = {ORD_SETRECORDSETTINGS}; });
        dialog->StartBtnClick();
        // The limit that paces polling also bounds the wait for the start's answer, again passed
        // by one millisecond.
        services.Clock.Advance(TRecordingForm::PollMs + 1);
        dialog->TimerTick();
        EXPECT_EQ(dialog->State, rsIdle);
        EXPECT_EQ(dialog->StatusId, 7340039);
        EXPECT_EQ(dialog->StatusColour, StatusRed);
        // A change asks on closing; Yes saves and closes once the camera acknowledged.
        sim.WithCamera([](VCamCamera& c) { c.SilentOrders.clear(); });
        Type(dialog->DelayEdit, "2.26");
        EXPECT_FLOAT_EQ(dialog->RecordSettings.Delay, 2.3f);
        // Queued beforehand, because the question is asked inside CloseBtnClick.
        services.Answers = {IDYES};
        dialog->CloseBtnClick();
        // Still modal here: the dialog waits for the acknowledgement, which arrives after these
        // steps have returned.
        EXPECT_EQ(dialog->State, rsClosing);
        EXPECT_TRUE(dialog->Modal());
    }));
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(services.Boxes.back().text, LanguageText(7360019));
    // The one save comes from closing; the unanswered start sent none.
    EXPECT_EQ(Sent(ORD_SAVEDEVICESETTINGS), 1u);
    float delay = 0;
    // A delay cut to 2.299 still lies within the tolerance of 0.0015 around 2.3.
    sim.WithCamera([&](VCamCamera& c) { delay = c.Recording.Settings.Delay; });
    // The element carries whole milliseconds, cut off.
    EXPECT_NEAR(delay, 2.3f, 0.0015f);
}

}  // namespace
