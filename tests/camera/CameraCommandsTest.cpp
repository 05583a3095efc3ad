// What the camera window's controls do: the orders the simulator receives,
// the values typed into the edits (converted, clamped, stored once), the
// range and lens lists, the palette bar, and Start, Single and Stop with
// their output project and memory check.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cmath>

#include "analysis/GetTempForm.h"
#include "camera/AlarmMessageForm.h"
#include "camera/AlarmsForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/device/CameraModels.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "core/text/Units.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/view/ProjectWindowSupport.h"
#include "tools/camsim/CamSim.h"
#include "view/WindowRegistry.h"
#include "view/draw/PaletteScale.h"
#include "view/draw/Thermogram.h"

namespace {

std::uint32_t Word(const CamBytes& e, std::size_t at)
{
    return at + 4 <= e.size() ? std::uint32_t(e[at]) << 24 | std::uint32_t(e[at + 1]) << 16 |
                                    std::uint32_t(e[at + 2]) << 8 | std::uint32_t(e[at + 3])
                              : 0xDEADBEEFu;
}

class CameraCommandsTest : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        Application->CreateForm(GetTempForm);
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        form = QM2ConnectForm;
        WindowRegistry.Main.ProjectWindows = [this] {
            std::vector<TMDIChild*> list;
            for (auto& w : projects)
                if (w) list.push_back(w.data());
            return list;
        };
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form);
    }
    void TearDown() override
    {
        form->CloseLink();
        Pump(20);
        Application->DestroyForms();
        ProjectWindowTest::TearDown();
    }

    TMDIChild* NewProject(const std::string& name)
    {
        TMDIChild* w = Open(dir.File(name), true);
        projects.emplace_back(w);
        return w;
    }

    // A TCP link to the simulator whose start-up conversation is held in
    // the SD-card state (where the camera's answers change nothing), then
    // made ready by hand when asked: every order the window sends reaches
    // the simulator and no frame comes unasked.
    void OpenQuietLink(VCamSim& sim, bool ready = true)
    {
        ASSERT_TRUE(sim.Start());
        UseCamSim(sim.Port());
        Preferences.ConnectionPrefs.LiveAfterConnect = 0;
        form->ConnOpenBtnClick();
        ASSERT_TRUE(WaitUntil([&] { return form->LinkState >= lsWaitDeviceParams; }));
        form->SetLinkState(lsSDCard);
        Pump(50);
        if (ready) form->SetLinkState(lsReady);
    }

    void SetFrame(float tmin, float tmax)
    {
        VFrame f;
        f.SetGeometry(4, 3, TRect(0, 0, 4, 3));
        form->LiveRecord.Frames.Clear();
        form->LiveRecord.Frames.Add(f);
        form->LiveRecord.Calib.TMin = tmin;
        form->LiveRecord.Calib.TMax = tmax;
    }

    // Types text into the edit and presses Enter in it.
    static void Enter(QLineEdit* edit, const char* text)
    {
        edit->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), edit) << edit->objectName().toStdString();
        edit->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &enter);
    }

    static int Thermograms(TMDIChild* window)
    {
        int n = 0;
        for (TTreeNode* node = window->TreeView->First(); node; node = TProjectTree::Next(node))
            n += dynamic_cast<VQuirnRecord*>(node->Record()) != nullptr;
        return n;
    }

    // A point of the palette bar where it shows that part.
    TPoint BarPoint(byte part) const
    {
        const VQuirnRecord& r = form->LiveRecord;
        for (int y = 0; y < form->PalettePaintBox->Height(); ++y)
            for (int x = 0; x < form->PalettePaintBox->Width(); ++x)
                if (HitTestPaletteScale(&r.ViewParams, r.Calib.TMin, r.Calib.TMax, x, y) == part) return TPoint(x, y);
        ADD_FAILURE() << "no part " << int(part);
        return TPoint(0, 0);
    }

    TQM2ConnectForm* form = nullptr;
    std::vector<QPointer<TMDIChild>> projects;
};

TEST_F(CameraCommandsTest, LaserLampsAndTwoPointCorrectionReachTheCameraAsSent)
{
    // A camera with a laser: the button is enabled only for those.
    VCamSimOptions options;
    options.Model = cmQM2;
    VCamSim sim(options);
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));

    // The laser alternates whatever the camera reports.
    ASSERT_TRUE(form->CameraLaserBtn->isEnabled());
    for (int i = 0; i < 3; ++i) form->CameraLaserBtn->click();
    EXPECT_EQ(form->LinkState, lsReady);
    EXPECT_EQ(form->StatusId, 5510059);
    ASSERT_TRUE(OrdersArrive(sim, Tag::ORD_SETPERIPHERIAL, 3));
    const auto laser = sim.OrderElements(Tag::ORD_SETPERIPHERIAL);
    ASSERT_EQ(laser.size(), 3u);
    EXPECT_EQ(laser[0], (CamBytes{0x8F, 0x03, 0xD0, 0x00, 0x00, 0x00, 0x00, 0x1C, 0x81, 0x07, 0x80, 0x00, 0x00, 0x00,
                                  0x00, 0x14, 0x01, 0x07, 0x80, 0x10, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(Word(laser[1], 24), 0u);
    EXPECT_EQ(Word(laser[2], 24), 1u);

    // Lamp 1 is a switch that stays down; lamp 2 fires for 100 ms and keeps lamp 1 as it is.
    ASSERT_TRUE(form->Lamp1SwitchBtn->isEnabled());
    form->Lamp1SwitchBtn->click();
    form->Lamp2SwitchBtn->click();
    EXPECT_TRUE(form->Lamp1SwitchBtn->isChecked());
    EXPECT_FALSE(form->Lamp2SwitchBtn->isChecked());
    ASSERT_TRUE(OrdersArrive(sim, Tag::ORD_LAMPCONTROL, 2));
    const auto lamps = sim.OrderElements(Tag::ORD_LAMPCONTROL);
    const struct {
        std::size_t order;
        std::uint32_t lamp1, lamp2;
    } sent[] = {{0, 0xFFFFFFFFu, 0}, {1, 0xFFFFFFFFu, 100}};
    for (const auto& s : sent) {
        const CamBytes& e = lamps[s.order];
        ASSERT_EQ(e.size(), 56u);
        EXPECT_EQ(Word(e, 16), s.lamp1);
        EXPECT_EQ(Word(e, 28), 0u);
        EXPECT_EQ(Word(e, 40), s.lamp2);
        EXPECT_EQ(Word(e, 52), 0u);
    }
    EXPECT_EQ(form->LinkState, lsReady);

    // NUC2P: raw frames, then the correction data once one has come.
    ASSERT_TRUE(form->MakeNUC2PBtn->isEnabled());
    const std::size_t modesBefore = sim.OrderElements(Tag::ORD_SETDATAMODE).size();
    form->MakeNUC2PBtn->click();
    EXPECT_EQ(form->LinkState, lsWaitRawFrame);
    EXPECT_EQ(form->StatusId, 5510259);
    // The simulator's wait would hold the event loop: poll while it runs.
    auto received = [&](std::uint32_t order) {
        for (std::uint32_t o : sim.Orders())
            if (o == order) return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil([&] { return received(Tag::ORD_GETNUC2P); }));
    const auto modes = sim.OrderElements(Tag::ORD_SETDATAMODE);
    ASSERT_GT(modes.size(), modesBefore);
    EXPECT_EQ(Word(modes[modesBefore], 24), 2u);
    EXPECT_TRUE(LinkReaches(form, lsReady));
    // Without an editor to show, the camera goes back to the mode it was in.
    ASSERT_TRUE(OrdersArrive(sim, Tag::ORD_SETDATAMODE, modesBefore + 2));
    EXPECT_EQ(Word(sim.OrderElements(Tag::ORD_SETDATAMODE).back(), 16), 0u);
}

TEST_F(CameraCommandsTest, TheConnectionGroupReachesTheSimulatorAsTheReadmeSays)
{
    VCamSim sim;
    ASSERT_TRUE(sim.Start());
    Preferences.ConnectionPrefs.LinkType = 0;
    form->RefreshAll();
    form->ConnTypeNetworkRB->click();
    QLineEdit* octets[] = {form->ConnAddr1Edit, form->ConnAddr2Edit, form->ConnAddr3Edit, form->ConnAddr4Edit};
    const char* address[] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) Enter(octets[i], address[i]);
    ASSERT_TRUE(form->ConnDefPortCB->isChecked());
    EXPECT_FALSE(form->ConnPortEdit->isEnabled());
    form->ConnDefPortCB->click();
    Enter(form->ConnPortEdit, std::to_string(sim.Port()).c_str());
    // Frames over UDP and the live preview stay as they are by default.
    ASSERT_TRUE(form->ConnUseUDPCB->isChecked());
    ASSERT_TRUE(form->ConnLiveCB->isChecked());
    const ConnectionPrefs& p = Preferences.ConnectionPrefs;
    EXPECT_EQ(p.LinkType, 1);
    EXPECT_EQ((std::vector<int>{p.CameraIp[0], p.CameraIp[1], p.CameraIp[2], p.CameraIp[3]}),
              (std::vector<int>{127, 0, 0, 1}));
    EXPECT_EQ(p.UseDefaultPort, 0);
    EXPECT_EQ(p.TcpPort, sim.Port());
    form->ConnOpenBtn->click();
    ASSERT_TRUE(WaitUntil([&] { return form->LinkState == lsWaitFirstFrame && form->LiveRecord.GetCurrentFrame(); }));
    services.Ticks.TickNow();
    ASSERT_TRUE(LinkReaches(form, lsReady));
    EXPECT_EQ(form->StatusId, 5510059);
    // Live preview off stops the stream, on starts it again.
    form->ConnLiveCB->click();
    EXPECT_FALSE(form->Streaming);
    form->ConnLiveCB->click();
    EXPECT_TRUE(form->Streaming);
}

TEST_F(CameraCommandsTest, CommandsWhoseOrderCannotGoSetNoWaitingState)
{
    // Ready in the window's eyes, but no socket behind it.
    Preferences.ConnectionPrefs.LinkType = 1;
    const struct {
        const char* what;
        std::function<void()> run;
    } commands[] = {
        {"settings", [&] { form->DeviceSettingsBtnClick(); }},
        {"autosave", [&] { form->DeviceAutosaveBtnClick(); }},
        {"nuc", [&] { form->CameraNUCBtnClick(); }},
        {"laser", [&] { form->CameraLaserBtnClick(); }},
        {"get config", [&] { form->GetDeviceConfigBtnClick(); }},
        {"nuc2p", [&] { form->MakeNUC2PBtnClick(); }},
        {"device info", [&] { form->SaveDeviceInfoBtnClick(); }},
        {"range info", [&] { form->SaveNucInfoBtnClick(); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        form->SetLinkState(lsReady, 5510059, StatusGreen);
        c.run();
        EXPECT_EQ(form->LinkState, lsClosed);
        EXPECT_EQ(form->StatusId, 5511039);
        EXPECT_EQ(form->StatusColour, StatusRed);
    }
}

TEST_F(CameraCommandsTest, EditsStoreTheTypedValueConvertedAndClamped)
{
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    GeneralPrefs& units = Preferences.GeneralPrefs;
    p.LinkType = 1;
    p.UseDefaultPort = 0;
    struct Row {
        const char* what;
        TLinkState state;
        QLineEdit* edit;
        const char* text;
        std::function<double()> stored;
        double expected;
    };
    const Row rows[] = {
        {"address", lsClosed, form->ConnAddr2Edit, "300", [&] { return p.CameraIp[1]; }, 255},
        {"port high", lsClosed, form->ConnPortEdit, "70000", [&] { return p.TcpPort; }, 65535},
        {"port low", lsClosed, form->ConnPortEdit, "0", [&] { return p.TcpPort; }, 1},
        {"trigger 212 F", lsReady, form->RecTriggerHighEdit, "212", [&] { return p.TriggerHigh; }, 100},
        {"trigger -100 F", lsReady, form->RecTriggerLowEdit, "-100", [&] { return p.TriggerLow; }, -32},
        {"length", lsReady, form->RecLengthEdit, "10001", [&] { return p.SequenceLength; }, 10000},
        {"interval", lsReady, form->RecIntervalEdit, "0.1", [&] { return p.RecordInterval; }, 0.5},
        {"images", lsReady, form->RecImagesEdit, "0", [&] { return p.ImageCount; }, 1},
        {"lamp delay", lsReady, form->Lamp2DelayEdit, "700", [&] { return p.LampDelay[1]; }, 600},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        units.TempUnit = tuFahrenheit;
        p.RecordMode = r.edit == form->RecIntervalEdit || r.edit == form->RecImagesEdit ? 1 : 0;
        p.RecordAtInterval = p.LimitImageCount = 1;
        form->SetLinkState(r.state);
        Enter(r.edit, r.text);
        EXPECT_NEAR(r.stored(), r.expected, 1e-4);
    }
    // Not a number: a beep, nothing stored, the text refused where it was
    // typed, also over the refresh that follows.
    for (QLineEdit* edit : {form->ConnPortEdit, form->RecLengthEdit}) {
        form->SetLinkState(edit == form->ConnPortEdit ? lsClosed : lsReady);
        const int beeps = services.Beeps;
        Enter(edit, "abc");
        EXPECT_EQ(services.Beeps, beeps + 1);
        EXPECT_EQ(edit->text().toStdString(), "abc");
        EXPECT_EQ(edit->selectedText().toStdString(), "abc");
    }
    EXPECT_EQ(p.TcpPort, 1);
    EXPECT_EQ(p.SequenceLength, 10000);
}

TEST_F(CameraCommandsTest, MeasurementParametersAreSentOnlyWhenTheyChange)
{
    VCamSim sim;
    OpenQuietLink(sim);
    SetFrame(-20, 120);
    form->LiveRecord.MeasureParams.TAmb = 20;
    form->RefreshAll();
    Preferences.GeneralPrefs.TempUnit = tuFahrenheit;
    Preferences.GeneralPrefs.DistUnit = luCentimetre;
    const VMeasureParams& m = form->LiveRecord.MeasureParams;
    const struct {
        QLineEdit* edit;
        const char* text;
        std::function<float()> stored;
        float expected;
        bool sent;
    } rows[] = {
        {form->ParamsTAmbEdit, "21.5", [&] { return m.TAmb; }, -5.8333f, true},
        {form->ParamsTAmbEdit, "21.5", [&] { return m.TAmb; }, -5.8f, false},
        {form->ParamsRHumEdit, "100", [&] { return m.RHum; }, 0.95f, true},
        {form->ParamsRHumEdit, "3", [&] { return m.RHum; }, 0.05f, true},
        {form->ParamsDistEdit, "5", [&] { return m.Dist; }, 0.1f, true},
        {form->ParamsEmisEdit, "2", [&] { return m.Emis; }, 1.0f, true},
        {form->ParamsEmisEdit, "abc", [&] { return m.Emis; }, 1.0f, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.edit->objectName().toStdString()) + " " + r.text);
        const std::size_t before = sim.OrderElements(Tag::ORD_SETMEASUREPARAMS).size();
        Enter(r.edit, r.text);
        EXPECT_NEAR(r.stored(), r.expected, 1e-3);
        EXPECT_EQ(form->LinkState, r.sent ? lsSetMeasureParams : lsReady);
        if (r.sent) {
            EXPECT_EQ(form->StatusId, 5510119);
            // The camera's echo ends the waiting.
            ASSERT_TRUE(LinkReaches(form, lsReady));
        } else {
            Pump(50);
        }
        EXPECT_EQ(sim.OrderElements(Tag::ORD_SETMEASUREPARAMS).size(), before + (r.sent ? 1 : 0));
    }
    // The camera keeps temperatures in tenths: its echo of -5.83 is -5.8,
    // which 21.5 typed again does not change.
    VMeasureParams sent;
    ASSERT_TRUE(sent.ReadTag(TagFirstChild(sim.OrderElements(Tag::ORD_SETMEASUREPARAMS).front().data())));
    EXPECT_FLOAT_EQ(sent.TAmb, -5.8f);
}

TEST_F(CameraCommandsTest, RangeAndLensListsPickTheirEntriesFromTheRangeTable)
{
    VCamSim sim;
    OpenQuietLink(sim);
    SetFrame(-20, 120);
    VDeviceParams& d = form->DeviceParams;
    // Lens 0 has ranges 0, 3 and 5 at table positions 0, 3 and 5; lens 1
    // has 1, 2, 4 and 3; lens 2 only range 6.
    const int table[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 0}, {3, 1}, {6, 2}};
    for (int i = 0; i < VDeviceParams::MaxEntries; ++i) d.Ranges[i] = {};
    for (int i = 0; i < 8; ++i) {
        d.Ranges[i].RangeIdx = table[i][0];
        d.Ranges[i].LensIdx = table[i][1];
    }
    d.RangesCount = 8;
    d.LensesCount = 3;
    form->MeasureConfig.RangeIdx = 0;
    form->MeasureConfig.LensIdx = 0;
    form->RefreshAll();
    const struct {
        QComboBox* list;
        int item;
        int range, lens, status;
    } steps[] = {
        {form->CameraRangeCB, 1, 3, 0, 5510129},  // the second entry of lens 0: position 3
        {form->CameraLensCB, 1, 3, 1, 5510139},   // lens 1 has range 3 too: it stays
        {form->CameraLensCB, 2, 6, 2, 5510139},   // lens 2 lacks it: its first range
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.item);
        ASSERT_GT(s.list->count(), s.item);
        const std::size_t before = sim.OrderElements(Tag::ORD_SETMEASURECONFIG).size();
        s.list->setCurrentIndex(s.item);
        emit s.list->activated(s.item);
        EXPECT_EQ(form->LinkState, lsSetMeasureConfig);
        EXPECT_EQ(form->StatusId, s.status);
        ASSERT_TRUE(OrdersArrive(sim, Tag::ORD_SETMEASURECONFIG, before + 1));
        VMeasureConfig sent;
        ASSERT_TRUE(sent.ReadTag(TagFirstChild(sim.OrderElements(Tag::ORD_SETMEASURECONFIG).back().data())));
        EXPECT_EQ(sent.RangeIdx, s.range);
        EXPECT_EQ(sent.LensIdx, s.lens);
        ASSERT_TRUE(LinkReaches(form, lsReady));
    }
    // Choosing what is chosen already sends nothing.
    const std::size_t before = sim.Orders().size();
    emit form->CameraLensCB->activated(form->CameraLensCB->currentIndex());
    EXPECT_EQ(form->LinkState, lsReady);
    Pump(50);
    EXPECT_EQ(sim.Orders().size(), before);
}

TEST_F(CameraCommandsTest, PaletteBarDragsClicksAndTypedEnds)
{
    VCamSim sim;
    OpenQuietLink(sim, false);
    SetFrame(0, 255);
    VViewParams& v = form->LiveRecord.ViewParams;
    auto viewSends = [&] { return sim.OrderElements(Tag::ORD_SETVIEWPARAMS).size(); };
    auto setRange = [&](float low, float high) {
        v.SubRangeMin = low;
        v.SubRangeMax = high;
        v.SubRangeAuto = true;
        form->RefreshAll();
    };

    // The low marker 10 rows up: 10 degrees, never closer to the high end
    // than the minimum span (2.55 here); nothing is sent before the release.
    setRange(100, 150);
    TPoint p = BarPoint(psLowMarker);
    form->PalettePaintBoxMouseMove(p.x, p.y);
    form->PalettePaintBoxMouseDown(p.x, p.y);
    EXPECT_FALSE(v.SubRangeAuto);
    form->PalettePaintBoxMouseMove(p.x, p.y - 10);
    EXPECT_FLOAT_EQ(v.SubRangeMin, 110);
    form->PalettePaintBoxMouseMove(p.x, p.y - 200);
    EXPECT_FLOAT_EQ(v.SubRangeMin, 150 - 2.55f);
    EXPECT_FLOAT_EQ(v.SubRangeMax, 150);
    const std::size_t sends = viewSends();
    form->PalettePaintBoxMouseUp();
    EXPECT_EQ(form->DragMode, 0);
    ASSERT_TRUE(WaitUntil([&] { return viewSends() == sends + 1; }));

    // The range bar dragged up stops at Tmax with its span.
    setRange(100, 150);
    p = BarPoint(psRangeBar);
    form->PalettePaintBoxMouseDown(p.x, p.y);
    form->PalettePaintBoxMouseMove(p.x, p.y - 250);
    EXPECT_FLOAT_EQ(v.SubRangeMax, 255);
    EXPECT_FLOAT_EQ(v.SubRangeMin, 205);
    form->PalettePaintBoxMouseUp();

    // A click on the colour bar: the whole range, sent on release.
    setRange(100, 150);
    p = BarPoint(psColourBar);
    form->PalettePaintBoxMouseDown(p.x, p.y);
    EXPECT_FLOAT_EQ(v.SubRangeMin, 0);
    EXPECT_FLOAT_EQ(v.SubRangeMax, 255);
    EXPECT_FALSE(v.SubRangeAuto);
    const std::size_t before = viewSends();
    form->PalettePaintBoxMouseUp();
    ASSERT_TRUE(WaitUntil([&] { return viewSends() == before + 1; }));
    VViewParams sent;
    ASSERT_TRUE(sent.ReadTag(TagFirstChild(sim.OrderElements(Tag::ORD_SETVIEWPARAMS).back().data())));
    EXPECT_FLOAT_EQ(sent.SubRangeMin, 0);
    EXPECT_FALSE(sent.SubRangeAuto);

    // A click on the lower arrow opens the entry for the low end at once,
    // near the mouse; the typed value is kept inside the range.
    setRange(100, 150);
    p = BarPoint(psLowText);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        opened = GetTempForm->isVisible();
        EXPECT_FLOAT_EQ(GetTempForm->Value, 100);
        GetTempForm->Value = 149;
        GetTempForm->SetModalResult(mrOk);
    });
    form->PalettePaintBoxMouseDown(p.x, p.y);
    EXPECT_TRUE(opened);
    EXPECT_FLOAT_EQ(v.SubRangeMin, 150 - 2.55f);
    EXPECT_EQ(form->PaletteMarker, 0);
}

// In a raw mode the bar labels codes and the entry on it takes them as they
// are, whatever the preferred unit; on temperatures it takes that unit.
TEST_F(CameraCommandsTest, TheEntryOnThePaletteBarTakesTheValuesTheBarShows)
{
    VCamSim sim;
    OpenQuietLink(sim, false);
    SetFrame(0, 255);
    Preferences.GeneralPrefs.TempUnit = tuFahrenheit;
    VViewParams& v = form->LiveRecord.ViewParams;
    v.SubRangeMin = 100;
    v.SubRangeMax = 150;
    auto enter = [&](byte part, const char* typed) {
        form->RefreshAll();
        std::string shown;
        QTimer::singleShot(0, [&] {
            shown = GetTempForm->VEdit->text().toStdString();
            GetTempForm->VEdit->setText(typed);
            GetTempForm->VEditKeyPress(Qt::Key_Return);
        });
        const TPoint p = BarPoint(part);
        form->PalettePaintBoxMouseDown(p.x, p.y);
        return shown;
    };
    auto codes = [&] { return CountsOfRange(v.SubRangeMin, v.SubRangeMax, 0, 255, fdmRaw); };

    form->LiveRecord.GetCurrentFrame()->DataMode = fdmRaw;
    EXPECT_EQ(enter(psHighText, "12000"), "9637");
    EXPECT_EQ(codes().High, 12000);
    EXPECT_EQ(enter(psLowText, "3375"), "6424");
    EXPECT_EQ(codes().Low, 3375);

    form->LiveRecord.GetCurrentFrame()->DataMode = fdmNormal;
    v.SubRangeMin = 50;
    v.SubRangeMax = 150;
    EXPECT_EQ(enter(psHighText, "212"), "302.00");
    EXPECT_FLOAT_EQ(v.SubRangeMax, 100);
}

TEST_F(CameraCommandsTest, APaletteEndTypedWhileTheRangeFollowsTheSceneStays)
{
    VCamSim sim(VCamSimOptions{.Model = 71, .Fps = 10, .Width = 64, .Height = 48});
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    int frames = 0;
    form->AddTagFollower([&](const byte* e, std::uint32_t) { frames += TagGetId(e) == Tag::FRAME; });
    ASSERT_TRUE(WaitUntil([&] { return form->Measurement.Valid; }));
    VViewParams& v = form->LiveRecord.ViewParams;
    if (!v.SubRangeAuto) form->PaletteAutoBtn->click();
    ASSERT_TRUE(v.SubRangeAuto);
    ASSERT_TRUE(WaitUntil([&] { return frames >= 3; }));

    // The top value clicked, a value amid the scene typed and Enter: the
    // range no longer follows the scene.
    const int typed = int(std::lround((form->Measurement.TMin + form->Measurement.TMax) / 2));
    const std::size_t sends = sim.OrderElements(Tag::ORD_SETVIEWPARAMS).size();
    const TPoint at = BarPoint(psHighText);
    bool typedIn = false;
    QTimer::singleShot(0, [&] {
        typedIn = GetTempForm->isVisible();
        QTest::keyClicks(GetTempForm->VEdit, QString::number(typed));
        QTest::keyClick(GetTempForm->VEdit, Qt::Key_Return);
    });
    QTest::mouseClick(form->PalettePaintBox, Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
    ASSERT_TRUE(typedIn);
    EXPECT_FALSE(v.SubRangeAuto);
    EXPECT_FALSE(form->PaletteAutoBtn->isChecked());
    EXPECT_FLOAT_EQ(v.SubRangeMax, float(typed));
    ASSERT_TRUE(OrdersArrive(sim, Tag::ORD_SETVIEWPARAMS, sends + 1));
    VViewParams sent;
    ASSERT_TRUE(sent.ReadTag(TagFirstChild(sim.OrderElements(Tag::ORD_SETVIEWPARAMS).back().data())));
    EXPECT_FALSE(sent.SubRangeAuto);
    EXPECT_FLOAT_EQ(sent.SubRangeMax, float(typed));

    // Frames of the same scene come and go: the typed end stays.
    frames = 0;
    ASSERT_TRUE(WaitUntil([&] { return frames >= 5; }));
    EXPECT_FLOAT_EQ(v.SubRangeMax, float(typed));
    EXPECT_FALSE(v.SubRangeAuto);
}

TEST_F(CameraCommandsTest, AlarmLimitsGoToTheCameraOnlyWhenItHasAlarms)
{
    Application->CreateForm(AlarmsForm);
    VCamSim sim;
    OpenQuietLink(sim);
    for (bool alarms : {false, true}) {
        SCOPED_TRACE(alarms);
        form->CameraHasAlarms = alarms ? +[](byte) { return true; } : +[](byte) { return false; };
        form->AlarmsConfig.HighLimit = 50;
        Preferences.AlarmLimits.High = 60;
        bool shownForCamera = false;
        QTimer::singleShot(0, [&] {
            shownForCamera = AlarmsForm->CameraAlarms;
            EXPECT_FLOAT_EQ(AlarmsForm->CameraConfig.HighLimit, 50);
            AlarmsForm->CameraConfig.HighLimit = 70;
            AlarmsForm->ProgramLimits.High = 80;
            AlarmsForm->OkBtn->click();
        });
        const std::size_t before = sim.OrderElements(Tag::ORD_SETALARMSCONFIG).size();
        form->DeviceAlarmsBtn->click();
        EXPECT_EQ(shownForCamera, alarms);
        EXPECT_FLOAT_EQ(form->AlarmsConfig.HighLimit, 70);
        EXPECT_FLOAT_EQ(Preferences.AlarmLimits.High, 80);
        EXPECT_EQ(form->LinkState, alarms ? lsSetAlarmsConfig : lsReady);
        if (alarms) {
            EXPECT_EQ(form->StatusId, 5510229);
            ASSERT_TRUE(LinkReaches(form, lsReady));
        }
        Pump(50);
        EXPECT_EQ(sim.OrderElements(Tag::ORD_SETALARMSCONFIG).size(), before + (alarms ? 1 : 0));
    }
}

TEST_F(CameraCommandsTest, PaletteButtonsGoRoundTheList)
{
    Preferences.Palettes.resize(3);
    for (int i = 0; i < 3; ++i) Preferences.Palettes[std::size_t(i)].Id = std::uint16_t(10 + i);
    SetFrame(0, 100);
    form->SetLinkState(lsReady);
    const struct {
        int from;
        QToolButton* button;
        int to;
    } rows[] = {{10, form->PalettePrevBtn, 12}, {11, form->PalettePrevBtn, 10}, {12, form->PaletteNextBtn, 10},
                {10, form->PaletteNextBtn, 11}, {99, form->PalettePrevBtn, 12}, {99, form->PaletteNextBtn, 10}};
    for (const auto& r : rows) {
        form->LiveRecord.ViewParams.PaletteId = r.from;
        r.button->click();
        EXPECT_EQ(form->LiveRecord.ViewParams.PaletteId, r.to) << r.from;
    }
    form->ViewZoomX4Btn->click();
    EXPECT_EQ(form->ZoomCode, 2);
    EXPECT_TRUE(form->ViewZoomX4Btn->isChecked());
    EXPECT_FALSE(form->ViewZoomX1Btn->isChecked());

    // The mouse over the live image moves the cursor, from ready on only.
    form->ViewZoomX1Btn->click();
    form->CursorX = form->CursorY = -1;
    form->SetLinkState(lsWaitFirstFrame);
    form->PreviewPaintBoxMouseMove(639, 479);
    EXPECT_EQ(form->CursorX, -1);
    form->SetLinkState(lsReady);
    form->PreviewPaintBoxMouseMove(639, 479);
    EXPECT_EQ(form->CursorX, 3);
    EXPECT_EQ(form->CursorY, 2);
}

TEST_F(CameraCommandsTest, StartChecksTheMemoryAndCapturesIntoTheChosenProject)
{
    TMDIChild* a = NewProject("a.vpr");
    TMDIChild* b = NewProject("b.vpr");
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    p.MakeNuc = p.AddPhoto = 0;
    p.TriggerLowOn = p.TriggerHighOn = 0;
    VCamSimOptions o;
    o.Width = 32;
    o.Height = 24;
    VCamSim sim(o);
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    form->UpdateOutputList();
    EXPECT_EQ(form->OutputWindow.data(), a);
    form->RecOutputCB->setCurrentIndex(1);
    emit form->RecOutputCB->activated(1);
    EXPECT_EQ(form->OutputWindow.data(), b);

    std::int64_t memory = QM2ConnectForm->CaptureMemoryLimit;
    WindowRegistry.Main.ProjectsMemorySize = [&] { return memory; };
    ASSERT_TRUE(form->RecSingleBtn->isEnabled());
    form->RecSingleBtn->click();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(5511389)});
    EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(form->LinkState, lsReady);

    memory -= 1;
    form->RecSingleBtn->click();
    EXPECT_NE(form->LinkState, lsReady);
    form->TimerTick();
    ASSERT_TRUE(LinkReaches(form, lsReady));
    EXPECT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(Thermograms(a), 0);
    EXPECT_EQ(Thermograms(b), 1);

    // Stop in sequence mode with the live image on keeps the stream.
    p.RecordMode = 0;
    p.SequenceLength = 10000;
    form->RecStartBtn->click();
    form->TimerTick();
    ASSERT_TRUE(form->RecStopBtn->isEnabled());
    form->RecStopBtn->click();
    EXPECT_EQ(form->StatusId, 5510079);
    ASSERT_TRUE(LinkReaches(form, lsReady));
    EXPECT_TRUE(form->Streaming);
    Pump(50);
    for (std::uint32_t order : sim.Orders()) EXPECT_NE(order, Tag::ORD_TCPSTOP);
}

}  // namespace

TEST_F(CameraCommandsTest, ALiveFrameWithANewerOneBehindItIsNotShown)
{
    // Fast enough for two frames to be held back together.
    VCamSimOptions options;
    options.Fps = 60;
    VCamSim sim(options);
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    int frames = 0, shown = 0;
    const int follower = form->AddTagFollower([&](const byte* e, std::uint32_t) { frames += TagGetId(e) == Tag::FRAME; });
    const auto refresh = form->HandOvers.RefreshLive;
    form->HandOvers.RefreshLive = [&] {
        ++shown;
        refresh();
    };
    // The camera's frames come in pairs, as they do when the window falls
    // behind: every frame reaches the followers, only the newer of a pair
    // is shown.
    VCamFaults faults;
    faults.Coalesce = true;
    sim.SetFaults(faults);
    // Counted once the pairs come; a pair held past the camera's 50 ms goes
    // out alone, so on a loaded machine not every frame has a partner.
    ASSERT_TRUE(WaitUntil([&] { return frames >= 4; }));
    frames = shown = 0;
    ASSERT_TRUE(WaitUntil([&] { return frames >= 16; })) << frames << " frames";
    EXPECT_GT(shown, 0);
    EXPECT_LE(shown, frames * 3 / 4) << frames << " frames";
    EXPECT_EQ(form->LinkState, lsReady);
    form->RemoveTagFollower(follower);
    form->HandOvers.RefreshLive = refresh;
}
