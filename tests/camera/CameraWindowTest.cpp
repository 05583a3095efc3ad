// The camera window's groups, layout, output list and texts: enabling by
// link state and camera model, the values each group shows, and screenshots
// of the whole window on the camera simulator.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "camera/AlarmMessageForm.h"
#include "camera/AlarmsForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/device/CameraModels.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/CaptionCheck.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LongLanguage.h"
#include "tests/view/ProjectWindowSupport.h"
#include "tools/camsim/CamSim.h"
#include "view/WindowRegistry.h"
#include "tests/support/SourceDir.h"

namespace {

// Adds the camera window and its two companion forms to the project window fixture. The tests
// reach the forms through the application's global pointers and mostly write the window's fields
// directly, then call the refresh or paint method under test; the tests that need real data
// connect to a simulator instead. The forms are created and destroyed around each test, so no link
// state or live record carries over.
class CameraWindowTest : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the camera forms exist only while the
        // base fixture does.
        ProjectWindowTest::SetUp();
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        form = QM2ConnectForm;
        form->ApplyLanguage();
        // Stands in for the main window's list of projects. It is built anew at each call from the
        // guarded pointers, so a project that a test has deleted is null by then and drops out of
        // the list.
        WindowRegistry.Main.ProjectWindows = [this] {
            std::vector<TMDIChild*> list;
            for (auto& w : projects)
                if (w) list.push_back(w.data());
            return list;
        };
    }
    void TearDown() override
    {
        // The link is closed and pending events run while the forms still exist; otherwise a late
        // socket or timer event could reach a window that is gone.
        form->CloseLink();
        Pump(20);
        Application->DestroyForms();
        ProjectWindowTest::TearDown();
    }

    TMDIChild* NewProject(const std::string& name)
    {
        TMDIChild* w = Open(dir.File(name), true);
        EXPECT_EQ(w->WindowState, wsIdle);
        // Kept as a QPointer, which becomes null when the window is deleted. This lets a test
        // delete a project without telling the fixture.
        projects.emplace_back(w);
        return w;
    }

    // Makes a single 4 x 3 frame the whole live record, so it is the frame that the battery and
    // measure groups read. Nothing is redrawn here: the caller still has to call PaintBattery or
    // RefreshMeasure.
    void SetFrame(double vext, double vopr, byte mode = fdmNormal)
    {
        VFrame f;
        f.SetGeometry(4, 3, TRect(0, 0, 4, 3));
        f.VExt = vext;
        f.VOpr = vopr;
        f.DataMode = mode;
        form->LiveRecord.Frames.Clear();
        form->LiveRecord.Frames.Add(f);
    }

    std::uint32_t BatteryPixel(int x, int y) const
    {
        // The mask drops the alpha byte, so that a pixel compares directly with a colour written
        // as 0xRRGGBB.
        return form->CameraBatteryImage->Buffer().ScanLine(y)[x] & 0xFFFFFF;
    }

    static QColor FontColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

    TQM2ConnectForm* form = nullptr;
    std::vector<QPointer<TMDIChild>> projects;
};

// Each row sets preferences and model first and the link state last, because SetLinkState is the
// one call that brings the controls up to date. The first three rows stay in lsClosed and differ
// only in their preferences, so it has to refresh even when the state does not change. While a
// link is being set up or a recording runs, neither Connect nor Disconnect is enabled.
TEST_F(CameraWindowTest, ControlsFollowTheLinkStateAndTheCameraModel)
{
    NewProject("a.vpr");
    // With one project open this update chooses it as the output, so the record buttons are tested
    // with a target present.
    form->UpdateOutputList();
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    const struct {
        const char* what;
        TLinkState state;
        byte model, linkType, defaultPort;
        bool open, close, address, port, live, settings, files, laser, start, stop;
    } rows[] = {
        {"closed, network", lsClosed, 0, 1, 0, true, false, true, true, true, false, false, false, false, false},
        {"closed, default port", lsClosed, 0, 1, 1, true, false, true, false, true, false, false, false, false, false},
        {"closed, USB", lsClosed, 0, 0, 0, true, false, false, false, true, false, false, false, false, false},
        {"setting up", lsWaitCalib, cmQM4, 1, 0, false, false, false, false, false, false, false, false, false, false},
        {"ready qm4", lsReady, cmQM4, 1, 0, false, true, false, false, true, true, true, false, true, false},
        {"ready qm3", lsReady, cmQM3, 0, 0, false, true, false, false, true, false, false, true, true, false},
        {"recording", lsRecFrames, cmQM4, 1, 0, false, false, false, false, false, false, false, false, false, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        p.LinkType = r.linkType;
        p.UseDefaultPort = r.defaultPort;
        // A port number is set for each row, so an empty port field can come only from the default
        // port option. The USB row shows the difference: its field is disabled but keeps the
        // number.
        p.TcpPort = 4711;
        form->DeviceParams.DeviceType = std::int8_t(r.model);
        form->SetLinkState(r.state);
        EXPECT_EQ(form->ConnOpenBtn->isEnabled(), r.open);
        EXPECT_EQ(form->ConnCloseBtn->isEnabled(), r.close);
        EXPECT_EQ(form->ConnAddr1Edit->isEnabled(), r.address);
        EXPECT_EQ(form->ConnAddressLabel->isEnabled(), r.address);
        EXPECT_EQ(form->ConnPortEdit->isEnabled(), r.port);
        EXPECT_EQ(form->ConnPortEdit->text().isEmpty(), r.defaultPort == 1);
        EXPECT_EQ(form->ConnLiveCB->isEnabled(), r.live);
        EXPECT_EQ(form->DeviceSettingsBtn->isEnabled(), r.settings);
        EXPECT_EQ(form->DeviceFilesBtn->isEnabled(), r.files);
        EXPECT_EQ(form->DeviceAutosaveBtn->isEnabled(), r.files);
        EXPECT_EQ(form->CameraLaserBtn->isEnabled(), r.laser);
        EXPECT_EQ(form->RecStartBtn->isEnabled(), r.start);
        EXPECT_EQ(form->RecSingleBtn->isEnabled(), r.start);
        EXPECT_EQ(form->RecStopBtn->isEnabled(), r.stop);
        // Narrower than "link is up": the emissivity field is locked during a recording too.
        EXPECT_EQ(form->ParamsEmisEdit->isEnabled(), r.state == lsReady);
        EXPECT_EQ(form->RecNotebook->currentIndex(), r.stop ? 1 : 0);
        // Relies on the order of the link states: closed and the set-up states come before
        // lsReady, recording after it. A new state has to be placed with this in mind.
        EXPECT_EQ(form->DeviceTypePanel->text().isEmpty(), r.state < lsReady);
    }
}

// A length of 1000 is cut to 873 for images of 640 x 480. The lower value is written back to the
// preferences and not just shown in the field, so the user's longer length is gone after the
// refresh.
TEST_F(CameraWindowTest, ResolutionLimitsTheSequenceLength)
{
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    form->DeviceParams.ImgResCount = 1;
    form->DeviceParams.ImgRes[0] = {640, 480};
    form->MeasureConfig.Resolution = 0;
    p.SequenceLength = 1000;
    form->RefreshAll();
    EXPECT_EQ(p.SequenceLength, 873);
    EXPECT_EQ(form->RecLengthEdit->text(), "873");
    // The list numbers resolutions from 1, while MeasureConfig.Resolution counts from 0.
    EXPECT_EQ(form->CameraImgResCB->itemText(0), "1: 640 x 480");
    // Without an entry for the resolution nothing is changed.
    form->MeasureConfig.Resolution = 3;
    // Set again because the first refresh has lowered it. Index 3 lies past the single entry of
    // the table, so there is no image size to derive a limit from.
    p.SequenceLength = 1000;
    form->RefreshAll();
    EXPECT_EQ(p.SequenceLength, 1000);
    form->DeviceParams.ImgResCount = 0;
    // A camera that reports no resolutions still gets one entry, so the box is not left empty.
    form->RefreshCamera();
    ASSERT_EQ(form->CameraImgResCB->count(), 1);
    EXPECT_EQ(form->CameraImgResCB->itemText(0), "default");
}

// The bar begins at a VOpr of 6.0 and grows by about 42 pixels for each unit: 6.5 gives 21 pixels,
// 6.125 gives 5, and 9.0 is held at the picture's width of 54. The short bar is red, the longer
// ones green.
TEST_F(CameraWindowTest, BatteryGauge)
{
    ASSERT_EQ(form->CameraBatteryImage->Width(), 54);
    form->LiveRecord.Frames.Clear();
    // Painted without a frame the picture is plain background; its colour is kept to recognise the
    // first column after the bar.
    form->PaintBattery();
    const std::uint32_t panel = BatteryPixel(30, 8);
    const struct {
        double vext, vopr;
        int bar;
        std::uint32_t colour;
    } rows[] = {{5.0, 6.5, 21, 0x008000}, {5.0, 6.125, 5, 0xFF0000}, {5.0, 6.0, 0, 0}, {5.0, 9.0, 54, 0x008000}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.vopr);
        SetFrame(r.vext, r.vopr);
        form->PaintBattery();
        // Checks the exact width: columns 0 to bar - 1 have the bar's colour and column bar has
        // the background. The row with an empty bar has no colour to check, so its 0 is unused.
        if (r.bar > 0) {
            EXPECT_EQ(BatteryPixel(0, 8), r.colour);
            EXPECT_EQ(BatteryPixel(r.bar - 1, 8), r.colour);
        }
        // A full bar has no column after it; x = 54 would be outside the picture.
        if (r.bar < 54) {
            EXPECT_EQ(BatteryPixel(r.bar, 8), panel);
        }
    }
    // External supply: the yellow picture whatever the charge.
    SetFrame(12.0, 6.125);
    form->PaintBattery();
    EXPECT_EQ(BatteryPixel(0, 0), 0xFFFF00u);
    EXPECT_EQ(BatteryPixel(53, 15), 0xFFFF00u);
    // One pixel that is not yellow in the middle, columns 19 to 34, is enough to show that an icon
    // is drawn there. Its shape is not tested.
    bool icon = false;
    for (int x = 19; x < 35; ++x)
        for (int y = 2; y < 16; ++y) icon |= BatteryPixel(x, y) != 0xFFFF00u;
    EXPECT_TRUE(icon);
}

TEST_F(CameraWindowTest, ExternalSensorsAndMeasureValues)
{
    // Sensor values show while the link is up, so the state comes before the refreshes. Both range
    // ends, -32.0 and 1800.0, still count as valid and a tenth beyond gives question marks.
    // FLT_MAX is above the range as well but gets dashes, so it has to be told apart before the
    // range check.
    form->SetLinkState(lsReady);
    const struct {
        float value;
        const char* text;
    } sensors[] = {{-32.0f, "-32.0"}, {-32.1f, "? ? ?"}, {1800.0f, "1800.0"}, {1800.1f, "? ? ?"}, {FLT_MAX, "- - - -"}};
    for (const auto& s : sensors) {
        form->ExtSensorValues[0] = s.value;
        form->RefreshExternal();
        EXPECT_EQ(form->ExternalTExtAPanel->text().toStdString(), s.text);
    }
    // Closing empties the panel although the sensor value itself is still stored.
    form->SetLinkState(lsClosed);
    EXPECT_TRUE(form->ExternalTExtAPanel->text().isEmpty());

    // Temperatures against the calibration's range; counts in navy.
    SetFrame(5, 7);
    // The measured extremes are set equal to the calibration's ends, so the colours prove that
    // reaching an end is enough: red at the top, navy at the bottom. The cursor's 30.3 lies inside
    // and keeps the normal text colour.
    form->LiveRecord.Calib.TMin = -20;
    form->LiveRecord.Calib.TMax = 120;
    form->Measurement.Valid = true;
    form->Measurement.TMin = -20;
    form->Measurement.TMax = 120;
    form->Measurement.TAvg = 1000;
    form->CursorValue = 30.3f;
    form->RefreshMeasure();
    EXPECT_EQ(FontColour(form->MeasureTMaxPanel), QColor(255, 0, 0));
    EXPECT_EQ(FontColour(form->MeasureTMinPanel), QColor(0, 0, 128));
    EXPECT_EQ(FontColour(form->MeasureTCursPanel), QApplication::palette().color(QPalette::WindowText));
    EXPECT_EQ(form->MeasureTCursPanel->text(), "30.3");
    // The decimal is dropped for a value as large as 1000, while 30.3 keeps its own.
    EXPECT_EQ(form->MeasureTAvgPanel->text(), "1000");
    SetFrame(5, 7, fdmRaw);
    form->CursorValue = 4321.9f;
    form->RefreshMeasure();
    // Raw counts are cut, not rounded: 4321.9 shows as 4321. They are navy although the number is
    // far above TMax, since the calibration's range does not apply to counts.
    EXPECT_EQ(form->MeasureTCursPanel->text(), "4321");
    EXPECT_EQ(FontColour(form->MeasureTCursPanel), QColor(0, 0, 128));
}

// The output is a guarded pointer to a project window, and UpdateOutputList brings the box and the
// pointer in line with the open projects. A choice once made holds when further projects open.
TEST_F(CameraWindowTest, OutputFollowsTheOpenProjects)
{
    form->UpdateOutputList();
    EXPECT_EQ(form->RecOutputCB->count(), 0);
    EXPECT_FALSE(form->OutputWindow);
    TMDIChild* a = NewProject("a.vpr");
    form->UpdateOutputList();
    EXPECT_EQ(form->OutputWindow.data(), a);
    TMDIChild* b = NewProject("b.vpr");
    form->UpdateOutputList();
    EXPECT_EQ(form->OutputWindow.data(), a);
    ASSERT_EQ(form->RecOutputCB->count(), 2);
    EXPECT_EQ(form->RecOutputCB->itemText(1).toStdString(), b->FileName);
    // Closing the chosen project clears the output at the next update, and
    // the update after chooses the first remaining project.
    delete a;
    form->UpdateOutputList();
    // One project is still listed at this point, yet nothing is selected. Code that runs between
    // the two updates must cope with a filled list and a null output.
    EXPECT_FALSE(form->OutputWindow);
    EXPECT_EQ(form->RecOutputCB->currentIndex(), -1);
    EXPECT_EQ(form->RecOutputCB->count(), 1);
    form->UpdateOutputList();
    EXPECT_EQ(form->OutputWindow.data(), b);
    EXPECT_EQ(form->RecOutputCB->currentIndex(), 0);
}

// The texts come from ApplyLanguage in SetUp, so they are in place before the window is first
// shown. The address fields share one hint, and so do the labels of the two lamps.
TEST_F(CameraWindowTest, ShowingSizingAndTexts)
{
    EXPECT_EQ(form->Caption(), "Camera");
    EXPECT_EQ(form->ConnOpenBtn->text(), "Connect");
    EXPECT_EQ(form->RecMakeNUCCB->text(), "Make NUC before record");
    EXPECT_EQ(form->ConnAddr3Edit->toolTip(), form->ConnAddr1Edit->toolTip());
    EXPECT_FALSE(form->ConnAddr3Edit->toolTip().isEmpty());
    EXPECT_EQ(form->Lamp1BLabel->text(), form->Lamp1ALabel->text());
    form->Show();
    // Showing the window with a closed link sets the status for a closed link; the end of the test
    // shows that this happens only in that state.
    EXPECT_EQ(form->StatusId, 5510019);
    EXPECT_EQ(form->focusWidget(), form->ConnOpenBtn);
    EXPECT_TRUE(form->LampsGroupBox->isVisible());
    EXPECT_EQ(form->width(), 958);
    EXPECT_EQ(form->height(), 688);
    form->ConnServiceBtn->click();
    // The service column adds 1162 - 958 = 204 pixels to the width and leaves the height alone.
    // The same button takes them away again.
    EXPECT_EQ(form->width(), 1162);
    EXPECT_EQ(form->height(), 688);
    EXPECT_EQ(form->ConnServiceBtn->text(), "<<");
    form->ConnServiceBtn->click();
    EXPECT_EQ(form->width(), 958);
    // A link that is open keeps its status text when the window shows again.
    form->Hide();
    form->SetLinkState(lsReady, 5510059, StatusGreen);
    form->Show();
    EXPECT_EQ(form->StatusId, 5510059);
}

// On a screen narrower than the service view the window takes the work
// area's width, and a scroll bar under the panel shows the service column;
// the narrow view fits and has no bar.
TEST_F(CameraWindowTest, ServiceViewFitsANarrowScreen)
{
    // The bar is looked up by its object name, so renaming it in the window breaks this test and
    // the one for 1024 x 768.
    auto* bar = form->findChild<QScrollBar*>("PanelScrollBar");
    ASSERT_NE(bar, nullptr);
    const struct {
        TPoint screen;
        bool narrowFits, wideFits;
    } cases[] = {{{1920, 1080}, true, true}, {{1024, 768}, true, false}, {{800, 600}, false, false}};
    for (const auto& c : cases) {
        // The screen is set before Show, because the window is fitted to the work area when it is
        // shown or its service view is switched.
        services.Screen = c.screen;
        form->Show();
        for (bool service : {false, true}) {
            SCOPED_TRACE(std::to_string(c.screen.x) + (service ? " service view" : " narrow view"));
            if (service) form->ConnServiceBtn->click();
            const int full = service ? 1162 : 958;
            // The width of a window leaves out its frame, but the frame has to fit on the screen
            // too. On a screen of 1024 the service view is therefore 1024 less the frame, not
            // 1024.
            const int frame = form->frameGeometry().width() - form->width();
            EXPECT_EQ(form->width(), (service ? c.wideFits : c.narrowFits) ? full : c.screen.x - frame);
            EXPECT_EQ(bar->isVisible(), form->width() < full);
            // The window grows by the bar's height, so the bar takes nothing from the panel's 688
            // pixels.
            EXPECT_EQ(form->height(), 688 + (bar->isVisible() ? bar->height() : 0));
            if (service) {
                // The service column shows; scrolled back, the palette bar.
                const QWidget* column = form->ServiceStateGroupBox;
                const QRect seen(column->mapTo(form, QPoint(0, 0)), column->size());
                EXPECT_TRUE(form->rect().contains(seen)) << seen.x() << "," << seen.y();
                // Opening the service view scrolls to its column. Back at 0 the palette panel must
                // stand at its unscrolled place, which the check after this block compares for
                // both views.
                bar->setValue(0);
            }
            EXPECT_EQ(form->PalettePanel->mapTo(form, QPoint(0, 0)), form->PalettePanel->pos());
        }
        // The inner loop ends with the service view open; this click closes it, so that the next
        // screen starts from the narrow view.
        form->ConnServiceBtn->click();
        form->Hide();
    }
}
TEST_F(CameraWindowTest, EveryStatusTextFitsTheStatusLine)
{
    form->Show();
    // QLabel reports an indent of -1 when none is set. Without the max that would count as one
    // pixel of extra room.
    const int room = form->StatusLabel->contentsRect().width() - std::max(0, form->StatusLabel->indent());
    for (const int id : {5510019, 5510029, 5510049, 5510059, 5510069, 5510079, 5510089, 5510119, 5510129, 5510139,
                         5510149, 5510159, 5510169, 5510179, 5510189, 5510219, 5510229, 5510239, 5510249, 5510259,
                         5510269, 5510279, 5510309, 5511019, 5511029, 5511039, 5511049, 5511059, 5511069, 5511089,
                         5511099, 5511109, 5511119, 5511399, 5511409, 5511419, 5511429, 5511439, 5511459}) {
        form->ShowStatusText(id, StatusGreen);
        const QString text = form->StatusLabel->text();
        // An id without a text would pass the width check with a width of 0, so it has to fail
        // here.
        ASSERT_FALSE(text.isEmpty()) << id;
        EXPECT_LE(form->StatusLabel->fontMetrics().horizontalAdvance(text), room) << id << ": " << text.toStdString();
    }
}

// Every caption shows whole, with the service column shown and hidden.
TEST_F(CameraWindowTest, EveryCaptionShowsWhole)
{
    form->Show();
    // The narrow view has to come first, as the click in the second pass switches from it. Each
    // cut caption is added as a failure of its own, so one run lists them all.
    for (const bool service : {false, true}) {
        if (service) form->ConnServiceBtn->click();
        for (const std::string& line : CaptionCheck::CutCaptions(*form)) ADD_FAILURE() << line;
    }
}

// On a screen of 1024 x 768, in English and in the long language, before
// and after a link to the simulator, with the service column hidden and
// shown: every caption whole, disabled ones too (they are enabled as the
// camera connects), each with room to its button's frame and no control on
// its group's frame; the narrow view without a scroll bar, every group in
// the window. A picture of the connected window in the long language is
// kept in the build folder.
TEST_F(CameraWindowTest, EveryCaptionShowsWholeAt1024x768InEitherLanguage)
{
    // Text that touches a frame reads as cut.
    constexpr int kRoom = 2;
    // Set before the first Show, so that both languages are laid out for this screen.
    services.Screen = TPoint(1024, 768);
    auto* bar = form->findChild<QScrollBar*>("PanelScrollBar");
    ASSERT_NE(bar, nullptr);
    LoadLongLanguage();
    for (const int language : {0, LongLanguage}) {
        // The language chosen as the Options menu chooses it: texts, then
        // the captions' fit, then the window fitted to its screen.
        Preferences.Language = language;
        // The name tables are rebuilt before the windows take their texts, so that lists filled
        // from those tables do not keep the earlier language.
        ApplyLanguageToNameTables();
        WindowRegistry.ApplyLanguageWindows();
        form->Show();
        Pump(20);
        VCamSim sim(VCamSimOptions{.Fps = 10});
        // The link opened in the second pass stays up for both views of that pass. The simulator
        // belongs to this round of the language loop and outlives the link, which is closed before
        // the round ends.
        for (const bool connected : {false, true}) {
            if (connected) ASSERT_TRUE(ConnectToCamSim(form, sim, services));
            for (const bool service : {false, true}) {
                SCOPED_TRACE(std::string(language ? "long language" : "English") +
                             (connected ? ", connected" : ", not connected") +
                             (service ? ", service column" : ", narrow view"));
                if (service) form->ConnServiceBtn->click();
                Pump(20);
                if (!service) {
                    EXPECT_FALSE(bar->isVisible()) << "the window scrolls " << bar->maximum() << " pixels";
                    // Direct children only, so a group nested in another is not tested by itself.
                    // Groups that start at or right of the service column are left out, since the
                    // narrow view does not show them.
                    for (const QGroupBox* g : form->MainPanel->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
                        if (g->isVisibleTo(form) && g->x() < form->ServiceStateGroupBox->x())
                            EXPECT_TRUE(form->rect().contains(QRect(g->mapTo(form, QPoint()), g->size())))
                                << g->objectName().toStdString() << " past the window's edge";
                }
                for (const std::string& line : CaptionCheck::CrampedCaptions(*form, kRoom)) ADD_FAILURE() << line;
                if (language == LongLanguage && connected && !service) {
                    const std::string file = std::string(QuirnBuildDir()) + "/camera-window-long-1024x768.png";
                    EXPECT_TRUE(form->grab().toImage().save(QString::fromStdString(file)));
                    std::printf("camera window in the long language on 1024 x 768: %s\n", file.c_str());
                }
                // Closes the column again, so that each pass starts from the narrow view.
                if (service) form->ConnServiceBtn->click();
            }
        }
        form->ConnCloseBtnClick();
        ASSERT_TRUE(LinkReaches(form, lsClosed));
        form->Hide();
    }
    // The language and the name tables are global; left in the long language they would change the
    // texts that later tests expect.
    Preferences.Language = 0;
    ApplyLanguageToNameTables();
}

TEST_F(CameraWindowTest, AnotherCameraShowsNoCursorOfTheEarlierOne)
{
    form->Show();
    VCamSim first(VCamSimOptions{.Model = 71, .Fps = 10, .Width = 64, .Height = 48});
    ASSERT_TRUE(ConnectToCamSim(form, first, services));
    TPaintBox* image = form->PreviewPaintBox;
    // Three pixels from the lower right corner of the larger image. A position kept from here
    // could lie outside the next camera's 32 x 24 pixels.
    const QPointF nearEnd(image->width() - 3, image->height() - 3);
    QMouseEvent move(QEvent::MouseMove, nearEnd, image->mapToGlobal(nearEnd), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent handles the move before it returns, so the cursor panels can be checked at once.
    // The two asserts make sure there was a cursor to lose.
    QCoreApplication::sendEvent(image, &move);
    ASSERT_FALSE(form->MeasureXCursPanel->text().isEmpty());
    ASSERT_FALSE(form->MeasureTCursPanel->text().isEmpty());
    form->ConnCloseBtnClick();
    ASSERT_TRUE(LinkReaches(form, lsClosed));

    // A smaller image from the next camera: no cursor until the mouse is
    // over it again.
    VCamSim second(VCamSimOptions{.Model = 71, .Fps = 10, .Width = 32, .Height = 24});
    ASSERT_TRUE(ConnectToCamSim(form, second, services));
    // Waits for a measurement of the second camera; before that, empty panels would prove nothing
    // about the cursor.
    ASSERT_TRUE(WaitUntil([&] { return form->Measurement.Valid; }));
    EXPECT_TRUE(form->MeasureXCursPanel->text().isEmpty());
    EXPECT_TRUE(form->MeasureYCursPanel->text().isEmpty());
    EXPECT_TRUE(form->MeasureTCursPanel->text().isEmpty());
    // -1 stands for no cursor.
    EXPECT_EQ(form->CursorX, -1);
    EXPECT_EQ(form->CursorY, -1);
}

// The click handler takes no position: it uses CursorX and CursorY, which mouse moves normally set
// and the test writes itself.
TEST_F(CameraWindowTest, ClickOnTheLiveImageAddsAPointOnlyWhenReady)
{
    SetFrame(5, 7);
    form->CursorX = 2;
    form->CursorY = 1;
    form->SetLinkState(lsRecFrames);
    form->PreviewPaintBoxClick();
    EXPECT_EQ(form->LiveRecord.Areas.Count, 0);
    form->SetLinkState(lsReady);
    // One click more than the list holds. The last one, at x = MaxAreas, must be ignored, so the
    // selected point is still the one from x = MaxAreas - 1.
    for (int i = 0; i < VAreasList::MaxAreas + 1; ++i) {
        form->CursorX = i;
        form->PreviewPaintBoxClick();
    }
    EXPECT_EQ(form->LiveRecord.Areas.Count, VAreasList::MaxAreas);
    const VArea* last = form->LiveRecord.Areas.GetSelected();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Kind, AREA_POINT);
    EXPECT_EQ(last->Values[0], VAreasList::MaxAreas - 1);
    EXPECT_EQ(last->Values[1], 1);
}

TEST_F(CameraWindowTest, ScreenshotsOnTheSimulator)
{
    // An open project gives the recording an output; the record button is expected to be enabled
    // at the end.
    NewProject("inspection.vpr");
    VCamSimOptions o;
    o.Fps = 10;
    VCamSim sim(o);
    form->Show();
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    form->CursorX = 100;
    form->CursorY = 80;
    form->ExtSensorValues[0] = 23.4f;
    // The cursor and sensor values were written straight into the fields. Waiting for more than
    // two further reads gives the window the chance to show them before the pictures are taken.
    const std::uint32_t seen = form->ReceivedCounter;
    ASSERT_TRUE(WaitUntil([&] { return form->ReceivedCounter > seen + 2; }));
    for (bool service : {false, true}) {
        if (service) form->ConnServiceBtn->click();
        Pump(50);
        EXPECT_EQ(form->width(), service ? 1162 : 958);
        if (service) {
            EXPECT_EQ(form->ServicePanel("TypePanel")->text().toStdString(), GetCameraModelName(cmQM4));
            EXPECT_FALSE(form->ServicePanel("VOprPanel")->text().isEmpty());
            EXPECT_FALSE(form->ServicePanel("TFpaPanel")->text().isEmpty());
        }
        const QImage shot = form->grab().toImage();
        const std::string file =
            std::string(QuirnBuildDir()) + (service ? "/camera-window-service.png" : "/camera-window.png");
        // The pictures are for looking at: the test requires that they can be saved but compares
        // them with nothing.
        EXPECT_TRUE(shot.save(QString::fromStdString(file)));
        std::printf("camera window on the simulator: %s\n", file.c_str());
    }
    EXPECT_TRUE(form->RecStartBtn->isEnabled());
    EXPECT_EQ(form->ExternalTExtAPanel->text(), "23.4");
    form->ConnCloseBtnClick();
    ASSERT_TRUE(LinkReaches(form, lsClosed));
}

// The user's walk on the simulator: Alarms, High limit 50, Application
// ticked, OK; then >> and RAW, and the camera sends raw codes, thousands of
// them. The Measure group shows them without a temperature unit and says
// that the alarms wait; the limit in degrees is never compared with them,
// and back in the normal mode it raises the alarm again.
TEST_F(CameraWindowTest, RawCodesShowNoUnitAndRaiseNoTemperatureAlarm)
{
    Application->CreateForm(AlarmsForm);
    VCamSim sim;
    form->Show();
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    // The click on the alarms button returns only when the dialog has closed, so the user's input
    // is queued beforehand and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        AlarmsForm->AlarmsHighLimitEdit->setText("50");
        // Setting the text does not move the focus, so the handler that takes over the edited
        // value is called by hand.
        AlarmsForm->AlarmsAnyEditExit(AlarmsForm->AlarmsHighLimitEdit);
        // Clicked only when not ticked, as a click on a ticked box would clear it.
        if (!AlarmsForm->AlarmsHighLimitApplicationCB->isChecked()) AlarmsForm->AlarmsHighLimitApplicationCB->click();
        AlarmsForm->OkBtn->click();
    });
    form->DeviceAlarmsBtn->click();
    ASSERT_FLOAT_EQ(Preferences.AlarmLimits.High, 50.0f);
    ASSERT_NE(Preferences.AlarmLimits.HighType, 0);
    // The simulator's hot spot is above 90 °C: the limit holds on temperatures.
    ASSERT_TRUE(WaitUntil([] { return AlarmMessageForm->AlarmOn; }));
    EXPECT_EQ(AlarmMessageForm->Info2Label->text().toStdString().substr(0, 7), "Tmax = ");
    EXPECT_EQ(form->MeasureUnitLabels[2]->text().toStdString(), "°C");
    EXPECT_TRUE(form->MeasureNoteLabel->text().isEmpty());

    form->ConnServiceBtn->click();
    form->ModeRAWBtn->click();
    // Gives -1 while there is no frame, which equals no data mode, so the waits below simply go
    // on.
    auto mode = [this] {
        const VFrame* frame = form->LiveRecord.GetCurrentFrame();
        return frame ? int(frame->DataMode) : -1;
    };
    // The button only asks for the mode; frames of the old one may still arrive, so the test waits
    // until a raw frame is the current one.
    ASSERT_TRUE(WaitUntil([&] { return mode() == fdmRaw; }));
    // The alarm of the temperatures stays until CLOSE; the codes raise none.
    EXPECT_TRUE(AlarmMessageForm->AlarmOn);
    AlarmMessageForm->CloseBitBtn->click();
    const std::uint32_t seen = form->ReceivedCounter;
    // Several reads after the alarm was closed, so that raw codes have been measured with the
    // limit still set.
    ASSERT_TRUE(WaitUntil([&] { return form->ReceivedCounter > seen + 5; }));
    ASSERT_EQ(mode(), fdmRaw);
    ASSERT_TRUE(form->Measurement.Valid);
    // Codes above 1000 are far over the limit of 50. Were they compared with it, the alarm would
    // be on, which gives the next checks their meaning.
    ASSERT_GT(form->Measurement.TMax, 1000.0f);
    EXPECT_FALSE(AlarmMessageForm->AlarmOn);
    EXPECT_FALSE(AlarmMessageForm->Visible());
    EXPECT_TRUE(AlarmMessageForm->Info2Label->text().isEmpty());
    EXPECT_EQ(form->MeasureTMaxPanel->text(), QString::number(std::trunc(double(form->Measurement.TMax)), 'f', 0));
    for (const QLabel* unit : form->MeasureUnitLabels) EXPECT_TRUE(unit->text().isEmpty());
    EXPECT_EQ(form->MeasureNoteLabel->text().toStdString(), LanguageText(5503115));
    EXPECT_TRUE(form->MeasureNoteLabel->isVisibleTo(form));
    std::vector<std::string> cut;
    CaptionCheck::CheckLabel(form->MeasureNoteLabel, cut);
    for (const std::string& line : cut) ADD_FAILURE() << line;
    const std::string file = std::string(QuirnBuildDir()) + "/camera-raw-codes.png";
    EXPECT_TRUE(form->grab().toImage().save(QString::fromStdString(file)));
    std::printf("camera window in the RAW data mode: %s\n", file.c_str());

    // The normal mode again: temperatures, and the same limit raises the alarm.
    form->ModeN2PBtn->click();
    // Both conditions are waited for together, because the alarm can follow the first normal frame
    // a little later.
    ASSERT_TRUE(WaitUntil([&] { return mode() == fdmNormal && AlarmMessageForm->AlarmOn; }));
    EXPECT_EQ(form->MeasureUnitLabels[2]->text().toStdString(), "°C");
    EXPECT_TRUE(form->MeasureNoteLabel->text().isEmpty());
    form->ConnCloseBtnClick();
    ASSERT_TRUE(LinkReaches(form, lsClosed));
}

}  // namespace
