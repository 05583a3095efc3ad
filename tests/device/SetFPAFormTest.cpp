// The detector bias window on the camera window and the camera simulator's
// bias model: the walk to monitoring, the VSKIM search with the shutter
// closed, the send throttle of the user's changes and the save to flash.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "camera/AlarmMessageForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/records/ViewParams.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "core/text/NumberFormat.h"
#include "device/SetFPAForm.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "tools/camsim/CamSim.h"

namespace {

using Bytes = std::vector<byte>;

Bytes Element(const VTagObject& object)
{
    Bytes bytes(std::size_t(object.GetTagSize()));
    object.MakeTag(bytes.data(), int(bytes.size()));
    return bytes;
}

// An 8 x 8 frame whose every raw code is level.
Bytes EvenFrame(std::uint16_t level)
{
    VFrame f;
    f.SetGeometry(8, 8, TRect(0, 0, 8, 8));
    std::fill(f.Samples.begin(), f.Samples.end(), level);
    return Element(f);
}

Bytes CalibElement(float vfid, float vskim)
{
    VCalib c;
    c.VFid0 = vfid;
    c.VSkim0 = vskim;
    return Element(c);
}

long Count(const std::vector<std::uint32_t>& orders, std::uint32_t order)
{
    return long(std::count(orders.begin(), orders.end(), order));
}

class SetFPATest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        // The program's main window comes first, as in the program.
        Application->CreateForm(mainWindow);
        Application->CreateForm(SetFPAForm);
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        camera = QM2ConnectForm;
        form = SetFPAForm;
    }
    void TearDown() override
    {
        form->Hide();
        camera->CloseLink();
        Pump(20);
        Application->DestroyForms();
    }

    static VCamSimOptions Options()
    {
        VCamSimOptions o;
        o.Width = 32;
        o.Height = 24;
        o.Fps = 30;
        return o;
    }

    // The camera streaming from sim, and the window opened from its button
    // and walked to monitoring.
    void ShowReady(VCamSim& sim)
    {
        ASSERT_TRUE(ConnectToCamSim(camera, sim, services));
        camera->SetFPABtnClick();
        ASSERT_TRUE(form->Visible());
        ASSERT_TRUE(WaitUntil([&] { return form->State == 4; }));
    }

    // Runs a VSKIM search to its end: each time the window waits with the
    // shutter closed, the settling time passes and the next frame decides.
    void Search()
    {
        form->SkimAutoBtnClick();
        for (int round = 0; round < 60; ++round) {
            ASSERT_TRUE(WaitUntil([&] { return form->State == 4 || form->State == 6; }));
            if (form->State == 4) return;
            const int rounds = form->SearchRounds;
            services.Clock.Advance(TSetFPAForm::SettleMs + 1);
            ASSERT_TRUE(WaitUntil([&] { return form->SearchRounds != rounds || form->State == 8 || form->State == 4; }));
        }
        FAIL() << "the search did not end";
    }

    ScriptedServices services;
    TForm* mainWindow = nullptr;
    TQM2ConnectForm* camera = nullptr;
    TSetFPAForm* form = nullptr;
};

TEST_F(SetFPATest, WalksFromTheFirstFrameToMonitoringInRawMode)
{
    VCamSim sim(Options());
    ASSERT_TRUE(ConnectToCamSim(camera, sim, services));
    camera->SetFPABtnClick();
    // Nothing known yet.
    EXPECT_EQ(form->VFidEdit->text().toStdString(), "9,999");
    EXPECT_EQ(form->InfoPanel->text().toStdString(), "Inicjalizacja ... proszę czekać");
    EXPECT_FALSE(form->SkimAutoBtn->isEnabled());
    EXPECT_FALSE(form->SaveSettingsBtn->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return form->State == 4; }));

    const auto modes = sim.OrderElements(Tag::ORD_SETDATAMODE);
    ASSERT_FALSE(modes.empty());
    const byte* mode = TagFindChild(modes.back().data(), Tag::DM_MODE, true);
    ASSERT_TRUE(mode);
    EXPECT_EQ(TagGetU32(mode), 2u);
    const auto views = sim.OrderElements(Tag::ORD_SETVIEWPARAMS);
    ASSERT_EQ(views.size(), 1u);
    VViewParams view;
    ASSERT_TRUE(view.ReadTag(TagFirstChild(views[0].data())));
    EXPECT_EQ(view.PaletteId, 7);
    EXPECT_FALSE(view.SubRangeAuto);
    EXPECT_EQ(view.SubRangeMin, form->Calib.TMin);
    EXPECT_EQ(view.SubRangeMax, form->Calib.TMax);

    EXPECT_EQ(form->VFidEdit->text().toStdString(), "3.300");
    EXPECT_EQ(form->VSkimEdit->text().toStdString(), "2.000");
    EXPECT_EQ(form->VFidScrollBar->value(), 330);
    EXPECT_EQ(form->VSkimScrollBar->value(), 200);
    EXPECT_EQ(form->InfoPanel->text().toStdString(), "GOTÓW");
    EXPECT_TRUE(form->SkimAutoBtn->isEnabled());
    EXPECT_FALSE(form->StopBtn->isVisible());
    // Live frames fill the levels.
    ASSERT_TRUE(WaitUntil([&] { return !form->LiveAvgEdit->text().isEmpty(); }));
}

TEST_F(SetFPATest, SearchBringsTheClosedShutterMeanIntoTheWindowAndOpensIt)
{
    VCamSim sim(Options());
    // 11000 at the camera's 2.0 V.
    const VCamBias bias{2.1};
    ShowReady(sim);
    sim.SetBias(bias);
    Search();
    ASSERT_EQ(form->State, 4);
    const int mean = CamBiasMean(bias, form->Calib.VSkim0);
    EXPECT_GE(mean, 5500);
    EXPECT_LE(mean, 6500);
    EXPECT_GE(form->SearchRounds, 2);
    const auto orders = sim.Orders();
    EXPECT_EQ(Count(orders, Tag::ORD_SETCALIB), form->SearchRounds);
    EXPECT_EQ(orders.back(), Tag::ORD_SHUTTEROPEN);
    EXPECT_TRUE(services.Boxes.empty());
}

TEST_F(SetFPATest, ReversedSlopeStopsAtTheBoundWithAMessage)
{
    VCamSim sim(Options());
    // 1000 at 2.0 V, and every step down lowers it further.
    ShowReady(sim);
    sim.SetBias(VCamBias{2.1, true});
    Search();
    ASSERT_EQ(form->State, 4);
    EXPECT_EQ(form->Calib.VSkim0, 0.0f);
    EXPECT_LT(form->SearchRounds, TSetFPAForm::MaxSearchRounds);
    EXPECT_EQ(sim.Orders().back(), Tag::ORD_SHUTTEROPEN);
    ASSERT_TRUE(WaitUntil([&] { return !services.Boxes.empty(); }));
    EXPECT_NE(services.Boxes[0].text.find("0..5 V"), std::string::npos);
}

// The decision on a closed-shutter frame, without a link.
TEST_F(SetFPATest, FrameAfterSettlingDecidesTheStep)
{
    struct Case {
        std::uint16_t mean;
        std::uint32_t afterMs;
        int roundsBefore;
        float vskim;
        int state;
        float step;
        const char* box;
    } cases[] = {
        {5500, 201, 0, 2.0f, 8, 0, nullptr},
        {6500, 201, 0, 2.0f, 8, 0, nullptr},
        {5499, 201, 0, 2.0f, 7, -0.00501f, nullptr},
        {7000, 201, 0, 2.0f, 7, 0.01f, nullptr},
        {7000, 200, 0, 2.0f, 6, 0, nullptr},  // still settling: only shown
        {7000, 201, 50, 2.0f, 8, 0, "50"},
        {7000, 201, 3, 5.0f, 8, 0, "0..5 V"},
        {4000, 201, 3, 0.0f, 8, 0, "0..5 V"},
    };
    form->Show();
    camera->HandOvers.SetFPAProcessTag = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mean << " after " << c.afterMs << " ms, round " << c.roundsBefore);
        services.Boxes.clear();
        form->Calib.VSkim0 = c.vskim;
        form->SearchRounds = c.roundsBefore;
        form->SetState(6);
        services.Clock.Advance(c.afterMs);
        const Bytes frame = EvenFrame(c.mean);
        form->ProcessTag(frame.data());
        EXPECT_EQ(form->State, c.state);
        EXPECT_NEAR(form->Calib.VSkim0, c.vskim + c.step, 1e-6);
        EXPECT_EQ(form->LiveAvgEdit->text().toInt(), c.mean);
        Pump(20);
        if (c.box) {
            ASSERT_EQ(services.Boxes.size(), 1u);
            EXPECT_NE(services.Boxes[0].text.find(c.box), std::string::npos);
            EXPECT_EQ(services.Boxes[0].caption, "QUIRN");
        } else {
            EXPECT_TRUE(services.Boxes.empty());
        }
    }
}

TEST_F(SetFPATest, EditsClampAndKeepTheirChangeOverTheCameraAnswer)
{
    form->Show();
    form->SetState(4);
    form->Calib.VFid0 = 3.0f;
    form->Calib.VSkim0 = 2.0f;
    form->Pending = false;
    struct Case {
        QLineEdit* edit;
        const char* text;
        float vfid, vskim;
        bool pending;
    } cases[] = {
        {form->VFidEdit, "abc", 3.0f, 2.0f, false},
        {form->VFidEdit, "7", 5.0f, 2.0f, true},
        {form->VSkimEdit, "-1", 5.0f, 0.0f, true},
        {form->VSkimEdit, "1.25", 5.0f, 1.25f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        form->Pending = false;
        c.edit->setText(c.text);
        form->AnyEditExit(c.edit);
        EXPECT_EQ(form->Calib.VFid0, c.vfid);
        EXPECT_EQ(form->Calib.VSkim0, c.vskim);
        EXPECT_EQ(form->Pending, c.pending);
    }
    // The camera's answer to an earlier send: its other fields are taken,
    // the voltages still to be sent stay.
    Bytes echo = CalibElement(3.3f, 2.0f);
    form->ProcessTag(echo.data());
    EXPECT_EQ(form->Calib.VFid0, 5.0f);
    EXPECT_EQ(form->Calib.VSkim0, 1.25f);
    EXPECT_EQ(form->VSkimEdit->text().toStdString(), "1.250");
    // Nothing waiting: the answer is the calibration.
    form->Pending = false;
    form->ProcessTag(echo.data());
    EXPECT_EQ(form->Calib.VFid0, 3.3f);
    EXPECT_EQ(form->VFidScrollBar->value(), 330);
}

// The voltage typed as the window comes up replaces what the camera's
// answer put into the field: the field selected at the opening stays so when
// the answer fills it. Enter takes the voltage and selects it again, also
// after the camera's echo of the send, so the next voltage replaces it; a
// text that reads as no number is refused with a beep and stays, selected,
// where it was typed.
TEST_F(SetFPATest, TypedVoltagesReplaceWhatTheCameraFillsIn)
{
    VCamSim sim(Options());
    ASSERT_TRUE(ConnectToCamSim(camera, sim, services));
    camera->SetFPABtnClick();
    QLineEdit* field = form->VFidEdit;
    form->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == field; }));
    ASSERT_TRUE(WaitUntil([&] { return form->State == 4; }));
    ASSERT_EQ(field->text().toStdString(), FloatToText(form->Calib.VFid0, 3)) << "filled from the camera's answer";
    const auto type = [this](const char* keys) {
        for (const char* c = keys; *c; ++c) QTest::keyClick(form->windowHandle(), *c);
    };
    const auto enter = [this] { QTest::keyClick(form->windowHandle(), Qt::Key_Return); };
    const auto selected = [field] { return field->selectedText() == field->text(); };

    type("3.1");
    EXPECT_EQ(field->text().toStdString(), "3.1");
    enter();
    EXPECT_FLOAT_EQ(form->Calib.VFid0, 3.1f);
    EXPECT_TRUE(selected());
    // The send, and the camera's echo showing the voltage in its format.
    services.Clock.Advance(TSetFPAForm::SendIntervalMs);
    camera->TimerTick();
    ASSERT_TRUE(sim.WaitForOrder(Tag::ORD_SETCALIB));
    ASSERT_TRUE(WaitUntil([&] { return field->text() == "3.100"; }));
    EXPECT_TRUE(selected());
    type("2.5");
    EXPECT_EQ(field->text().toStdString(), "2.5");
    enter();
    EXPECT_FLOAT_EQ(form->Calib.VFid0, 2.5f);

    type("2..5");
    enter();
    EXPECT_EQ(services.Beeps, 1);
    EXPECT_EQ(field->text().toStdString(), "2..5");
    EXPECT_TRUE(selected());
    EXPECT_FLOAT_EQ(form->Calib.VFid0, 2.5f);
    // A frame or an answer while the refused text stands leaves it there.
    Bytes echo = CalibElement(2.5f, form->Calib.VSkim0);
    form->Pending = false;
    form->ProcessTag(echo.data());
    EXPECT_EQ(field->text().toStdString(), "2..5");
}

TEST_F(SetFPATest, QuickScrollBarMovesGoAsOneCalibration)
{
    VCamSim sim(Options());
    ShowReady(sim);
    const auto calibs = [&] { return Count(sim.Orders(), Tag::ORD_SETCALIB); };
    form->VFidScrollBar->setValue(200);
    services.Clock.Advance(100);
    camera->TimerTick();
    form->VFidScrollBar->setValue(210);
    services.Clock.Advance(300);
    camera->TimerTick();
    EXPECT_TRUE(form->Pending);
    services.Clock.Advance(100);  // 500 ms since the window opened
    camera->TimerTick();
    EXPECT_FALSE(form->Pending);
    ASSERT_TRUE(sim.WaitForOrder(Tag::ORD_SETCALIB));
    for (int i = 0; i < 12; ++i) {
        services.Clock.Advance(50);
        camera->TimerTick();
    }
    Pump(50);
    EXPECT_EQ(calibs(), 1);
    const auto sent = sim.OrderElements(Tag::ORD_SETCALIB);
    VCalib c;
    ASSERT_TRUE(c.ReadTag(TagFirstChild(sent[0].data())));
    EXPECT_FLOAT_EQ(c.VFid0, 2.1f);
    EXPECT_FLOAT_EQ(c.VSkim0, 2.0f);
}

TEST_F(SetFPATest, SaveStopsAndRestartsTheLinksOwnStream)
{
    VCamSim sim(Options());
    ShowReady(sim);
    const std::size_t before = sim.Orders().size();
    form->SaveSettingsBtnClick();
    ASSERT_TRUE(WaitUntil([&] { return form->State == 4; }));
    std::vector<std::uint32_t> orders = sim.Orders();
    orders.erase(orders.begin(), orders.begin() + long(before));
    EXPECT_EQ(orders, (std::vector<std::uint32_t>{Tag::ORD_TCPSTOP, Tag::ORD_SAVEDEVICEINFO, Tag::ORD_TCPSTART}));
    EXPECT_TRUE(camera->Streaming);
}

TEST_F(SetFPATest, StopWhileSavingReturnsToMonitoringAndSendsNothingMore)
{
    for (const std::uint32_t silent : {Tag::ORD_TCPSTOP, Tag::ORD_SAVEDEVICEINFO}) {
        SCOPED_TRACE(silent);
        VCamSim sim(Options());
        VCamFaults faults;
        faults.SilentOrders = {silent};
        ShowReady(sim);
        sim.SetFaults(faults);
        const int waiting = silent == Tag::ORD_TCPSTOP ? 9 : 10;
        form->SaveSettingsBtnClick();
        ASSERT_TRUE(WaitUntil([&] { return form->State == waiting; }));
        EXPECT_TRUE(form->StopBtn->isVisible());
        EXPECT_EQ(form->InfoPanel->text().toStdString(), "Zapis ustawień do pamięci FLASH...");
        form->StopBtn->click();
        EXPECT_EQ(form->State, 4);
        Pump(100);
        const auto orders = sim.Orders();
        EXPECT_EQ(orders.back(), silent);
        EXPECT_EQ(Count(orders, Tag::ORD_TCPSTART), 1);  // the one of the connection
        form->Hide();
        camera->CloseLink();
        Pump(20);
    }
}

// The simulator's closed shutter: mean raw code 6000 - 50000 (VSKIM - V0),
// exactly, in every frame; the open shutter shows the scene.
TEST(CamSimBias, ClosedShutterMeanFollowsVSkim)
{
    VCamProfile profile;
    ASSERT_TRUE(CamProfileFor(71, &profile));
    profile.Width = 16;
    profile.Height = 8;
    const auto mean = [](const CamBytes& element) {
        VFrame f;
        EXPECT_TRUE(f.ReadTag(element.data()));
        long long sum = 0;
        for (std::uint16_t s : f.Samples) sum += s;
        return f.Samples.empty() ? -1.0 : double(sum) / double(f.Samples.size());
    };
    const auto order = [](VCamCamera& camera, const CamBytes& object, std::uint32_t tag) {
        CamBytes e(8 + object.size());
        TagPutHeader(e.data(), int(e.size()), tag, std::uint32_t(e.size()));
        std::copy(object.begin(), object.end(), e.begin() + 8);
        std::vector<VCamReply> out;
        camera.Order(e.data(), std::uint32_t(e.size()), 0, out);
    };
    struct Case {
        float vskim;
        bool reversed;
        double mean;
    } cases[] = {{2.0f, false, 6000}, {2.01f, false, 5500}, {1.99f, false, 6500},
                 {2.01f, true, 6500}, {3.0f, false, 4},     {1.0f, false, 16379}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vskim << (c.reversed ? " reversed" : ""));
        VCamCamera camera(profile);
        camera.Bias = VCamBias{2.0, c.reversed};
        order(camera, {}, Tag::ORD_SHUTTERCLOSE);
        VCalib calib;
        calib.VFid0 = 3.3f;
        calib.VSkim0 = c.vskim;
        order(camera, Element(calib), Tag::ORD_SETCALIB);
        for (int frame = 0; frame < 3; ++frame) EXPECT_DOUBLE_EQ(mean(camera.MakeFrame()), c.mean);
        order(camera, {}, Tag::ORD_SHUTTEROPEN);
        EXPECT_NE(mean(camera.MakeFrame()), c.mean);
    }
}

}  // namespace
