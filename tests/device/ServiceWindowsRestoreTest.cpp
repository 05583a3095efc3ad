// The service windows leave the camera as they found it: closing the
// detector bias window or the two-point correction editor puts back the
// live frames' data mode and the stream that ran when they opened.
#include <gtest/gtest.h>

#include "camera/AlarmMessageForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/Tags.h"
#include "device/AddBadLineForm.h"
#include "device/BadPixelEditForm.h"
#include "device/Nuc2PDataForm.h"
#include "device/SetFPAForm.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WhenModal.h"
#include "tools/camsim/CamSim.h"

namespace {

class ServiceWindowsRestoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        Application->CreateForm(SetFPAForm);
        Application->CreateForm(NUC2PDataForm);
        Application->CreateForm(BadPixelEditForm);
        Application->CreateForm(AddBadLineForm);
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        camera = QM2ConnectForm;
    }
    void TearDown() override
    {
        SetFPAForm->Hide();
        camera->CloseLink();
        Pump(20);
        Application->DestroyForms();
    }

    // Live frames of this data mode arrive again.
    bool LiveMode(int mode)
    {
        return WaitUntil(
            [&] {
                const VFrame* f = camera->LiveRecord.GetCurrentFrame();
                return f && f->DataMode == mode && camera->Streaming;
            },
            kEventWaitMs);
    }
    // Live frames keep arriving: the sim sends some more and the window reads them.
    bool FramesFlow(VCamSim& sim)
    {
        const std::uint64_t sent = sim.FramesSent();
        return WaitUntil([&] { return sim.FramesSent() >= sent + 3; });
    }

    ScriptedServices services;
    TQM2ConnectForm* camera = nullptr;
};

TEST_F(ServiceWindowsRestoreTest, BiasWindowPutsBackTheDataModeItFound)
{
    VCamSim sim(VCamSimOptions{.Fps = 20, .Width = 32, .Height = 24});
    ASSERT_TRUE(ConnectToCamSim(camera, sim, services));
    // The camera runs in mode 1 when the window opens.
    ASSERT_TRUE(camera->SendDataMode(1));
    ASSERT_TRUE(LiveMode(1));
    ASSERT_TRUE(camera->SetFPABtn->isEnabled());
    camera->SetFPABtn->click();
    ASSERT_TRUE(SetFPAForm->Visible());
    ASSERT_TRUE(WaitUntil([&] { return SetFPAForm->State == 4; }));
    ASSERT_TRUE(LiveMode(fdmRaw));
    SetFPAForm->Close();
    ASSERT_TRUE(LiveMode(1)) << "closing left data mode " << int(camera->LiveRecord.GetCurrentFrame()->DataMode);
    EXPECT_EQ(camera->LinkState, lsReady);
    EXPECT_EQ(camera->StatusId, 5510059);
}

TEST_F(ServiceWindowsRestoreTest, CorrectionEditorRestartsTheStreamItStopped)
{
    VCamSim sim(VCamSimOptions{.Fps = 20, .Width = 32, .Height = 24});
    ASSERT_TRUE(ConnectToCamSim(camera, sim, services));
    ASSERT_TRUE(LiveMode(fdmNormal));
    bool stopped = false;
    WhenModal(
        NUC2PDataForm,
        [&] {
            NUC2PDataForm->LiveStopBtnClick();
            stopped = WaitUntil([&] { return !camera->Streaming; });
            NUC2PDataForm->Close();
        },
        20000);
    camera->MakeNUC2PBtnClick();
    ASSERT_TRUE(WaitUntil([&] { return stopped && !NUC2PDataForm->Visible() && camera->LinkState == lsReady; }, 60000));
    // Running again, in the mode found, not a frozen picture under "ready".
    ASSERT_TRUE(LiveMode(fdmNormal));
    EXPECT_TRUE(FramesFlow(sim));
    EXPECT_EQ(camera->StatusId, 5510059);
}

}  // namespace
