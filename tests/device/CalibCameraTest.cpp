// The calibration dialogs with the camera window on the camera simulator:
// a point measured with the shutter closed and open, and the camera's
// calibration edited and sent back.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>

#include "camera/AlarmMessageForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "device/CPointFromDeviceForm.h"
#include "device/CalibParamsForm.h"
#include "device/CalibPointForm.h"
#include "device/RecalcCalibParamsForm.h"
#include "platform/base/Files.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "tools/camsim/CamSim.h"

namespace {

class CalibCameraTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        Application->CreateForm(CalibParamsForm);
        Application->CreateForm(CalibPointForm);
        Application->CreateForm(CPointFromDeviceForm);
        Application->CreateForm(RecalcCalibParamsForm);
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        camera = QM2ConnectForm;
    }
    void TearDown() override
    {
        camera->CloseLink();
        Pump(20);
        Application->DestroyForms();
    }

    // The camera window streaming from a small simulated camera.
    void Connect(VCamSim& sim) { ASSERT_TRUE(ConnectToCamSim(camera, sim, services)); }
    static VCamSimOptions Options()
    {
        VCamSimOptions o;
        o.Width = 160;
        o.Height = 120;
        o.Fps = 20;
        return o;
    }

    ScriptedServices services;
    TQM2ConnectForm* camera = nullptr;
};

TEST_F(CalibCameraTest, PointMeasuredWithTheShutterClosedAndOpen)
{
    VCamSim sim(Options());
    TCPointFromDeviceForm* dialog = CPointFromDeviceForm;
    const int shutter[] = {1000, 1002, 1001}, blackBody[] = {3000, 3004, 3005};
    bool stepsOk = true;
    // The dialog's one-second timer, one tick at a time (the camera
    // window's own timers are left alone).
    const auto tick = [&](int step) {
        dialog->Timer1Timer();
        stepsOk = stepsOk && dialog->Step == step;
    };
    // Frames as the camera window receives them, from the first one on, so
    // that they can be compared with what camsim has sent.
    int framesSeen = 0;
    const int follower = camera->AddTagFollower([&](const byte* e, std::uint32_t) {
        if (TagGetId(e) == Tag::FRAME) ++framesSeen;
    });
    Connect(sim);
    // A step begins only once every frame sent before the camera took the
    // order (and the new levels) has arrived.
    const auto settle = [&](std::uint32_t order, long n) {
        stepsOk = stepsOk && WaitUntil([&] {
            const auto o = sim.Orders();
            return std::count(o.begin(), o.end(), order) >= n;
        });
        const auto sent = sim.FramesSent();
        stepsOk = stepsOk && WaitUntil([&] { return std::uint64_t(framesSeen) >= sent; }, 30000);
    };
    // The measurement starts once the frames already on their way have been
    // read; the dialog's modal loop is running by then.
    QTimer::singleShot(200, [&] {
        sim.SetShutterLevels(VCamShutterLevels{shutter[0], blackBody[0], 12});
        for (int i = 0; i < 5; ++i) tick(0);
        tick(1);
        for (int pass = 0; pass < 3 && stepsOk; ++pass) {
            if (pass > 0) sim.SetShutterLevels(VCamShutterLevels{shutter[pass], blackBody[pass], 12});
            settle(Tag::ORD_SHUTTERCLOSE, pass + 1);
            tick(2);
            stepsOk = stepsOk && WaitUntil([&] { return dialog->FrameCount >= 21; }, 30000);
            tick(3);
            settle(Tag::ORD_SHUTTEROPEN, pass + 1);
            tick(4);
            stepsOk = stepsOk && WaitUntil([&] { return dialog->FrameCount >= 21; }, 30000);
            tick(pass < 2 ? 1 : 5);
        }
        EXPECT_EQ(dialog->StringGrid1->item(3, 2)->text().toStdString(), "2002");
        EXPECT_EQ(dialog->InfoPanel->text().toStdString(), "Kończenie pomiaru");
        dialog->Timer1Timer();  // closes with OK
        if (dialog->isVisible()) dialog->Close();
    });
    CalibPointForm->Point = {50.0f, 0};
    CalibPointForm->BitBtn1Click();
    camera->RemoveTagFollower(follower);
    ASSERT_TRUE(stepsOk);
    EXPECT_EQ(dialog->ShutterMeans[1], 1002);
    EXPECT_EQ(dialog->BlackBodyMeans[2], 3005);
    EXPECT_EQ(dialog->Result.Difference, 2002);
    EXPECT_EQ(CalibPointForm->Point.ADC, 18386);
    EXPECT_EQ(CalibPointForm->Point.Temp, 50.0f);
    EXPECT_FLOAT_EQ(CalibPointForm->Point.TSht, 25.0f);
    EXPECT_EQ(CalibPointForm->ADCEdit->text().toStdString(), "18386");

    const CamBytes dataMode = {0x8F, 0x08, 0x20, 0x00, 0x00, 0x00, 0x00, 0x14, 0x81, 0x09,
                               0x80, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(sim.OrderElements(Tag::ORD_SETDATAMODE), std::vector<CamBytes>{dataMode});
    EXPECT_EQ(sim.OrderElements(Tag::ORD_SHUTTERCLOSE).size(), 3u);
    EXPECT_EQ(sim.OrderElements(Tag::ORD_SHUTTEROPEN).size(), 3u);
    // Closed: the camera window no longer hands frames over.
    EXPECT_FALSE(camera->HandOvers.CalibPointProcessFrame);
}

TEST_F(CalibCameraTest, CameraCalibrationEditedAndSentBack)
{
    VCamSim sim(Options());
    Connect(sim);
    const float tmax = camera->LiveRecord.Calib.TMax;
    QTimer::singleShot(0, [] {
        TCalibParamsForm* editor = CalibParamsForm;
        QLineEdit* edit = editor->FieldEdit("TMaxEdit");
        edit->setText("120");
        editor->AnyEditExit(edit);
        editor->OkBtn->click();
    });
    camera->CalibEditBtnClick();
    EXPECT_EQ(camera->StatusId, 5510219);
    ASSERT_TRUE(LinkReaches(camera, lsReady));
    ASSERT_TRUE(sim.WaitForOrder(Tag::ORD_SETCALIB));
    EXPECT_NE(tmax, 120.0f);
    EXPECT_EQ(camera->LiveRecord.Calib.TMax, 120.0f);
    EXPECT_TRUE(FileExists(TCalibParamsForm::TableFileName()));

    // Cancelled: nothing is sent.
    QTimer::singleShot(0, [] { CalibParamsForm->CancelBtn->click(); });
    camera->CalibEditBtnClick();
    EXPECT_EQ(camera->LinkState, lsReady);
    const auto orders = sim.Orders();
    EXPECT_EQ(std::count(orders.begin(), orders.end(), Tag::ORD_SETCALIB), 1);
}

}  // namespace
