// The device windows on the camera link: a configuration read out of the
// simulator's configuration profile opens the configuration window, and the
// device parameters edited from the camera window go to the camera.
#include <gtest/gtest.h>

#include "camera/QM2ConnectForm.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/tags/Tags.h"
#include "device/DeviceConfigForm.h"
#include "device/DeviceParamsForm.h"
#include "device/StringGrid.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WhenModal.h"
#include "tests/support/TestApplication.h"
#include "tools/camsim/CamSim.h"

namespace {

using namespace Tag;

// Runs act once form shows modally (polled from the event loop, a bounded
// number of times).

class DeviceWindowsLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        AddBuiltinPalettes(Preferences);
        Application->CreateForm(DeviceParamsForm);
        Application->CreateForm(DeviceConfigForm);
        Application->CreateForm(QM2ConnectForm);
        form = QM2ConnectForm;
        ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    }
    void TearDown() override
    {
        form->CloseLink();
        Pump(50);
        Application->DestroyForms();
    }

    ScriptedServices services;
    VCamSim sim{VCamSimOptions{.Model = 5, .Fps = 5, .ConfigProfile = true}};
    TQM2ConnectForm* form = nullptr;
};

TEST_F(DeviceWindowsLinkTest, ConfigurationReadOutOpensTheWindowWithEveryRange)
{
    int ranges = -1, badPixels = -1;
    std::vector<std::string> calib;
    bool onDeviceParams = false, selectionZero = false;
    WhenModal(DeviceConfigForm, [&] {
        TDeviceConfigForm* w = DeviceConfigForm;
        ranges = w->DeviceConfig.GetRangeCount();
        onDeviceParams = w->PageControl->currentWidget() == w->DeviceParamsSheet;
        selectionZero = w->Selection.RangeIdx == 0 && w->Selection.LensIdx == 0 && w->Selection.Resolution == 0;
        badPixels = w->BPTableStringGrid->rowCount() - 1;
        // The second range, lens 0, the third resolution has a configuration
        // of its own; a lens that does not exist has none.
        w->RangeComboBox->setCurrentIndex(1);
        w->AnyComboBoxChange(w->RangeComboBox);
        w->ImgResComboBox->setCurrentIndex(2);
        w->AnyComboBoxChange(w->ImgResComboBox);
        calib.push_back(Cell(w->RangeStringGrid, 1, 3));
        w->Selection.LensIdx = 1;
        w->RefreshRangeConfig();
        calib.push_back(Cell(w->RangeStringGrid, 1, 3));
        calib.push_back(std::to_string(w->BPTableStringGrid->rowCount()));
        w->CancelBtn->click();
    });
    form->ReadoutConfig.Clear();
    form->SendOrder(ORD_GETDEVICEPARAMS);
    form->SetLinkState(lsConfigDeviceParams);
    ASSERT_TRUE(WaitUntil([&] { return ranges >= 0; })) << int(form->LinkState);
    EXPECT_EQ(ranges, 6);
    EXPECT_TRUE(onDeviceParams);
    EXPECT_TRUE(selectionZero);
    EXPECT_EQ(badPixels, 3);
    EXPECT_EQ(calib, (std::vector<std::string>{"500.0 °C", "", "2"}));
    // Each range configuration holds the data of its range.
    const VDeviceConfig& c = DeviceConfigForm->DeviceConfig;
    EXPECT_EQ(c.DeviceParams.GetImgResInUse(), 3);
    EXPECT_EQ(c.GetRange(0)->Calib.TMax, 150.0f);
    EXPECT_EQ(c.GetRange(5)->Calib.TMax, 500.0f);
    EXPECT_EQ(c.GetRange(5)->MeasureConfig.Resolution, 2);
    EXPECT_EQ(c.GetRange(5)->NucData.GetWidth(), 320);
    EXPECT_NE(c.GetRange(0)->NucData.Gains(), c.GetRange(3)->NucData.Gains());
    ASSERT_TRUE(LinkReaches(form, lsReady));
}

TEST_F(DeviceWindowsLinkTest, EditedDeviceParametersAreSentAndEchoed)
{
    WhenModal(DeviceParamsForm, [] {
        TDeviceParamsForm* d = DeviceParamsForm;
        d->Serial1MaskEdit->setText("0777");
        d->AnyMaskEditExit(d->Serial1MaskEdit);
        d->OkBtn->click();
    });
    form->DeviceEditBtnClick();
    EXPECT_EQ(form->LinkState, lsSetDeviceParams);
    EXPECT_EQ(form->StatusId, 5510249);
    ASSERT_TRUE(sim.WaitForOrder(ORD_SETDEVICEPARAMS));
    ASSERT_TRUE(LinkReaches(form, lsReady)) << int(form->LinkState);
    EXPECT_EQ(form->DeviceParams.DeviceSerial / 100, 777);

    // Cancel sends nothing.
    const std::size_t orders = sim.Orders().size();
    WhenModal(DeviceParamsForm, [] { DeviceParamsForm->CancelBtn->click(); });
    form->DeviceEditBtnClick();
    EXPECT_EQ(form->LinkState, lsReady);
    Pump(50);
    for (std::size_t k = orders; k < sim.Orders().size(); ++k) EXPECT_NE(sim.Orders()[k], ORD_SETDEVICEPARAMS);
}

}  // namespace
