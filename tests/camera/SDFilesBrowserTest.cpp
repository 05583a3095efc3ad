// The SD-card browser on the camera simulator's card, opened as the camera
// window opens it after the SD-card command; every step runs inside the
// browser's modal loop.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "camera/AlarmMessageForm.h"
#include "camera/ChooseOutputForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "camera/SDFilesBrowserForm.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WhenModal.h"
#include "tests/view/ProjectWindowSupport.h"
#include "tools/camsim/CamSim.h"
#include "view/WindowRegistry.h"

namespace {

using namespace Tag;

// Runs act once form shows modally (polled from the event loop, a bounded
// number of times).

class SDFilesBrowserTest : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(SDFilesBrowserForm);
        Application->CreateForm(ChooseOutputForm);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        form = QM2ConnectForm;
        browser = SDFilesBrowserForm;
        window = Open(dir.File("sd.vpr"), true);
        WindowRegistry.Main.ProjectWindows = [this] {
            std::vector<TMDIChild*> list;
            if (window) list.push_back(window.data());
            return list;
        };
        ASSERT_TRUE(ConnectToCamSim(form, sim, services));
        form->HandOvers.ShowSDFilesBrowser = [this] { result = browser->Execute(); };
    }
    void TearDown() override
    {
        form->CloseLink();
        Pump(20);
        Application->DestroyForms();
        ProjectWindowTest::TearDown();
    }

    // Opens the browser through the SD-card command and runs steps inside it
    // once the card's list has arrived; closes it afterwards unless the
    // steps did. False when it did not open or close.
    bool InBrowser(const std::function<void()>& steps)
    {
        result = -1;
        WhenModal(browser, [this, steps] {
            if (WaitUntil([&] { return browser->State == sdIdle; })) steps();
            if (browser->Visible() && browser->CloseBtn->isEnabled()) browser->CloseBtnClick();
        });
        form->DeviceFilesBtnClick();
        return WaitUntil([&] { return result != -1; });
    }

    void Select(std::initializer_list<int> rows)
    {
        browser->FilesListView->clearSelection();
        for (int r : rows) browser->FilesListView->topLevelItem(r)->setSelected(true);
    }

    // The fetch, with the project window chosen in the output dialog.
    void Fetch()
    {
        WhenModal(ChooseOutputForm, [] {
            ChooseOutputForm->OutputComboBox->setCurrentIndex(0);
            ChooseOutputForm->OutputComboBoxChange();
            ChooseOutputForm->OkBtnClick();
        });
        browser->GetFileBtnClick();
    }

    // The thermograms of the project.
    std::vector<VQuirnRecord*> Thermograms() const
    {
        std::vector<VQuirnRecord*> records;
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            if (auto* r = dynamic_cast<VQuirnRecord*>(n->Record())) records.push_back(r);
        return records;
    }

    // Each thermogram's name with the whole degrees of its middle.
    std::vector<std::string> Records() const
    {
        std::vector<std::string> names;
        for (const VQuirnRecord* r : Thermograms()) {
            std::vector<float> temps(std::size_t(CamSDWidth) * CamSDHeight);
            const bool ok = r->GetTempArray(temps.data(), int(temps.size()));
            const float middle = temps[std::size_t(CamSDHeight / 2 * CamSDWidth + CamSDWidth / 2)];
            names.push_back(r->Info.Name.Text() + "=" + (ok ? std::to_string(std::lround(middle)) : "-"));
        }
        return names;
    }

    std::vector<std::string> RequestedFiles() const
    {
        std::vector<std::string> names;
        for (const CamBytes& e : sim.OrderElements(SD_ORD_GETFILE)) {
            VSDFileInfo info;
            info.ReadTag(TagFirstChild(e.data()));
            names.push_back(info.Name.Text());
        }
        return names;
    }

    VCamSim sim{VCamSimOptions{.Model = 71, .Fps = 5}};
    TQM2ConnectForm* form = nullptr;
    TSDFilesBrowserForm* browser = nullptr;
    QPointer<TMDIChild> window;
    int result = -1;
};

TEST_F(SDFilesBrowserTest, SelectedFilesAreFetchedInOrderAndUnreadableOnesSkipped)
{
    // File 4 holds a RECORD that is no thermogram.
    sim.WithCamera([](VCamCamera& c) { c.SDCard.Files[3].Record = {0x81, 0, 0, 0, 0, 0, 0, 8}; });
    ASSERT_TRUE(InBrowser([&] {
        ASSERT_EQ(browser->FilesListView->topLevelItemCount(), 5);
        EXPECT_EQ(browser->TotalLabel->text(), "5");
        EXPECT_EQ(browser->FilesListView->topLevelItem(0)->text(2), "2026-03-01 12:00:01");
        Select({0, 2, 3});
        EXPECT_TRUE(browser->GetFileBtn->isEnabled());
        Fetch();
        EXPECT_EQ(browser->State, sdFetching);
        EXPECT_FALSE(browser->CloseBtn->isEnabled());
        ASSERT_TRUE(WaitUntil([&] { return browser->State == sdIdle; }));
        EXPECT_EQ(browser->StatusId, 7190059);
        EXPECT_EQ(browser->StatusColour, StatusGreen);
    }));
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(RequestedFiles(), (std::vector<std::string>{"IMG00001.BQR", "IMG00003.BQR", "IMG00004.BQR"}));
    EXPECT_EQ(Records(), (std::vector<std::string>{"IMG00001.BQR=41", "IMG00003.BQR=43"}));
}

// The card's files come with the camera's calibration, as a camera's do:
// every sample reads as the temperature of the scene it was taken of.
TEST_F(SDFilesBrowserTest, FetchedFilesCarryTheCamerasCalibration)
{
    ASSERT_TRUE(InBrowser([&] {
        Select({0, 1, 2, 3, 4});
        Fetch();
        ASSERT_TRUE(WaitUntil([&] { return browser->State == sdIdle; }));
    }));
    const std::vector<VQuirnRecord*> records = Thermograms();
    ASSERT_EQ(records.size(), 5u);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const VQuirnRecord& r = *records[std::size_t(n - 1)];
        std::vector<float> temps(std::size_t(CamSDWidth) * CamSDHeight);
        ASSERT_TRUE(r.GetTempArray(temps.data(), int(temps.size())));
        int wrong = 0;
        for (int y = 0; y < CamSDHeight; ++y)
            for (int x = 0; x < CamSDWidth; ++x)
                if (std::abs(temps[std::size_t(y * CamSDWidth + x)] - CamSDDegrees(n, x, y)) > 0.05) ++wrong;
        EXPECT_EQ(wrong, 0);
        EXPECT_NEAR(*std::max_element(temps.begin(), temps.end()), 40 + n, 0.05);
        EXPECT_NEAR(*std::min_element(temps.begin(), temps.end()), 15, 0.05);
    }
}

// Fetched into a project and clicked in its tree, each file shows its
// scene in the palette's colours, as the camera showed it: the slope from
// the left edge to the right in many colours, the disc in one of its own.
TEST_F(SDFilesBrowserTest, FetchedFilesShowTheirSceneInThePicture)
{
    AddBuiltinPalettes(Preferences);
    ASSERT_TRUE(InBrowser([&] {
        Select({0, 1, 2, 3, 4});
        Fetch();
        ASSERT_TRUE(WaitUntil([&] { return browser->State == sdIdle; }));
    }));
    window->resize(800, 600);
    window->show();
    QApplication::processEvents();
    int shown = 0;
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n)) {
        if (!dynamic_cast<VQuirnRecord*>(n->Record())) continue;
        SCOPED_TRACE(NodeText(n).toStdString());
        ++shown;
        TProjectTree* tree = window->TreeView;
        tree->scrollToItem(n);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(n).center());
        ASSERT_TRUE(WaitUntil([&] { return window->GetSelectedRecord() == n->Record(); }));
        QApplication::processEvents();
        const QImage picture = window->ScanPaintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
        auto at = [&](int x, int y) {
            const TPoint p = window->ImageToScreen(TPoint(x, y));
            return picture.pixel(p.x, p.y);
        };
        const QRgb left = at(0, 1), right = at(CamSDWidth - 1, 1), disc = at(CamSDWidth / 2, CamSDHeight / 2);
        EXPECT_NE(left, right);
        EXPECT_NE(disc, left);
        EXPECT_NE(disc, right);
        std::set<QRgb> slope;
        for (int x = 0; x < CamSDWidth; ++x) slope.insert(at(x, 1));
        EXPECT_GE(slope.size(), 40u) << "the slope shows in " << slope.size() << " colours";
    }
    EXPECT_EQ(shown, 5);
}

TEST_F(SDFilesBrowserTest, BreakDropsTheFileInFlight)
{
    sim.WithCamera([](VCamCamera& c) { c.SDCard.FileDelayMs = 300; });
    ASSERT_TRUE(InBrowser([&] {
        Select({0, 1});
        Fetch();
        EXPECT_TRUE(browser->BreakBtn->isEnabled());
        browser->BreakBtnClick();
        EXPECT_EQ(browser->State, sdBreaking);
        ASSERT_TRUE(WaitUntil([&] { return browser->State == sdIdle; }));
        EXPECT_EQ(browser->StatusId, 7190109);
        EXPECT_EQ(browser->StatusColour, StatusRed);
    }));
    EXPECT_EQ(RequestedFiles().size(), 1u);
    EXPECT_TRUE(Records().empty());
}

TEST_F(SDFilesBrowserTest, DeletionAskedFirstThenTheNewListShown)
{
    ASSERT_TRUE(InBrowser([&] {
        Select({1});
        services.Answers = {IDNO};
        browser->DeleteFilesBtnClick();
        EXPECT_EQ(browser->State, sdIdle);
        services.Answers = {IDYES};
        browser->DeleteFilesBtnClick();
        EXPECT_EQ(browser->State, sdDeleting);
        ASSERT_TRUE(WaitUntil([&] { return browser->State == sdIdle; }));
        ASSERT_EQ(browser->FilesListView->topLevelItemCount(), 4);
        EXPECT_EQ(browser->FilesListView->topLevelItem(1)->text(0), "IMG00003.BQR");
    }));
    EXPECT_EQ(sim.OrderElements(SD_ORD_DELETEFILES).size(), 1u);
    EXPECT_EQ(services.Boxes.size(), 2u);
    EXPECT_EQ(services.Boxes[0].text, LanguageText(7190129));
}

TEST_F(SDFilesBrowserTest, ErrorsAndSilenceFailTheBrowser)
{
    ASSERT_TRUE(InBrowser([&] {
        // A card error keeps the list; refreshing and closing stay possible.
        sim.WithCamera([](VCamCamera& c) { c.SDCard.Failing = true; });
        browser->GetFilesListBtnClick();
        ASSERT_TRUE(WaitUntil([&] { return browser->State == sdFailed; }));
        EXPECT_EQ(browser->StatusId, 7190119);
        EXPECT_EQ(browser->FilesListView->topLevelItemCount(), 5);
        EXPECT_TRUE(browser->GetFilesListBtn->isEnabled() && browser->CloseBtn->isEnabled());
        // Silence: the list after 300 s, a deletion after 120 s.
        sim.WithCamera([](VCamCamera& c) {
            c.SDCard.Failing = false;
            c.SilentOrders = {SD_ORD_GETFILESLIST, SD_ORD_DELETEFILES};
        });
        struct Case {
            std::function<void()> start;
            std::uint32_t limit;
        };
        const Case cases[] = {{[&] { browser->GetFilesListBtnClick(); }, 300000},
                              {[&] {
                                   services.Answers = {IDYES};
                                   browser->DeleteFilesBtnClick();
                               },
                               120000}};
        for (const Case& c : cases) {
            c.start();
            const TSDState busy = browser->State;
            services.Clock.Advance(c.limit);
            browser->TimerTick();
            EXPECT_EQ(browser->State, busy);
            services.Clock.Advance(1);
            browser->TimerTick();
            EXPECT_EQ(browser->State, sdFailed);
            EXPECT_EQ(browser->StatusId, 7190049);
            EXPECT_EQ(browser->FilesListView->topLevelItemCount(), 0);
        }
    }));
}

TEST_F(SDFilesBrowserTest, LinkClosingEndsTheBrowserWithResultThree)
{
    ASSERT_TRUE(InBrowser([&] {
        // As when the connection breaks.
        form->CloseLink();
        form->SetLinkState(lsClosed, 5511039, StatusRed);
    }));
    EXPECT_EQ(result, 3);
}

// The link lost in the middle of a fetch: the browser closes, the files
// fetched stay in the project and a message names those that were not (the
// one asked for and those after it), so they can be fetched again.
TEST_F(SDFilesBrowserTest, ALinkLostDuringAFetchNamesTheFilesNotFetched)
{
    // Each file comes a second after it was asked for, so the link goes while
    // the second is on its way.
    sim.WithCamera([](VCamCamera& c) { c.SDCard.FileDelayMs = 1000; });
    ASSERT_TRUE(InBrowser([&] {
        Select({0, 2, 4});
        Fetch();
        ASSERT_TRUE(WaitUntil([&] { return Thermograms().size() == 1; }));
        sim.CloseConnection();
        ASSERT_TRUE(WaitUntil([&] { return browser->ModalResult() == 3; }))
            << "link state " << int(form->LinkState) << ", browser state " << int(browser->State) << ", "
            << Thermograms().size() << " fetched, modal result " << browser->ModalResult();
    }));
    EXPECT_EQ(result, 3);
    ASSERT_TRUE(WaitUntil([&] { return !services.Boxes.empty(); }));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(7190139) + "\nIMG00003.BQR\nIMG00005.BQR"});
    EXPECT_EQ(Records(), std::vector<std::string>{"IMG00001.BQR=41"});
}

TEST(SDFilesBrowser, SizesInWholeKilobytes)
{
    EXPECT_EQ(TSDFilesBrowserForm::SizeText(1023), "0 KB");
    EXPECT_EQ(TSDFilesBrowserForm::SizeText(1024), "1 KB");
    EXPECT_EQ(TSDFilesBrowserForm::SizeText(0xFFFFFFFFu), "4194303 KB");
}

}  // namespace

TEST_F(SDFilesBrowserTest, ClosingRestartsTheStreamOnlyWithTheLiveOption)
{
    // The camera window's own follow-up, as the browser's close leads to it.
    form->HandOvers.ShowSDFilesBrowser = [this] {
        form->ShowSDFiles();
        result = 0;
    };
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live);
        Preferences.ConnectionPrefs.LiveAfterConnect = live;
        ASSERT_TRUE(InBrowser([] {}));
        EXPECT_EQ(form->LinkState, lsReady);
        if (live)
            EXPECT_TRUE(WaitUntil([&] { return form->Streaming; }));
        else
            EXPECT_FALSE(form->Streaming);
    }
}
