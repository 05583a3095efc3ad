// The project window's thermogram page on the sample project: the refresh
// protocol seen through the diagnostic log, playback driven by a hand-moved
// clock, the mouse read-out, and a thermogram without frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <memory>

#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/thermal/TempBuffer.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/ScriptedServices.h"
#include "platform/gfx/Graphics.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tests/view/DrawTestSupport.h"
#include "tests/view/LogLines.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "tests/support/WaitBound.h"

namespace {

using Lines = std::vector<std::string>;

// Opens the sample project in a real window and checks its thermogram page through the diagnostic
// log, the window's public state and the pixels of its screen buffer. SetUp writes the file and
// shows the window, Select picks a record through the tree, and Tick moves the scripted clock and
// runs one playback step, so frame changes do not hang on real time. StartLog comes right before
// the action whose refresh steps are compared. The playback test is one long sequence in which
// each part starts from the frame and state the previous one left.
class ProjectWindowView : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        // Preferences is shared between tests, so the list is emptied before the built-in palettes
        // are added, and again in TearDown.
        Preferences.Palettes.clear();
        AddBuiltinPalettes(Preferences);
        services.Clock.now = EncodeDateTime(2026, 3, 14, 9, 26, 53, 0);
        file = dir.File("sample.vpr");
        ASSERT_TRUE(SampleProject::Write(file));
        // Makes the main window's menu refresh visible in the log; it is the last line of
        // FullRefresh.
        WindowRegistry.Main.RefreshMenu = [] { WriteLog("MainForm->RefreshMenu()"); };
        window = new TMDIChild(false, file);
        window->Create();
        window->resize(900, 600);
        window->Show();
        // The first show loads the file; the tests rely on the window being idle again after that.
        QApplication::processEvents();
        ASSERT_EQ(window->WindowState, wsIdle);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early; the pointer is then still null and deleting
        // it does nothing.
        delete window;
        WindowRegistry.Clear();
        Preferences.Palettes.clear();
        CloseLog();
    }

    // Compares the record's name, not the node's text, and skips nodes without a record. Null if
    // nothing matches.
    TTreeNode* Node(const std::string& name) const
    {
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            if (n->Record() && n->Record()->Info.Name.Text() == name) return n;
        return nullptr;
    }
    // Goes through the tree, so the window reacts as it does to a user's choice. Null if the name
    // is missing or the item is no thermogram.
    VQuirnRecord* Select(const std::string& name)
    {
        TTreeNode* node = Node(name);
        if (!node) return nullptr;
        window->TreeView->setCurrentItem(node);
        QApplication::processEvents();
        return window->GetSelectedRecord();
    }
    void Tick(int ms)
    {
        // The clock moves first, because the step decides by the time that has passed whether a
        // new frame is due.
        services.Clock.Advance(ms);
        window->PlaySequenceStep();
    }
    // A thermogram must be selected, since the record is used without a null check.
    int Frame() const { return window->GetSelectedRecord()->Frames.GetCurrentIndex(); }

    ScriptedServices services;
    TempDir dir;
    std::string file;
    TMDIChild* window = nullptr;
};

// The log of a refresh with every flag set. The first seven lines are the window's own, the next
// two appear only when those tool windows have installed a handler, and the last comes from the
// hook in SetUp. Tests cut the list after the seventh line, so a new step among them means
// changing those cuts too.
const Lines FullRefresh = {
    "MDIChild->RefreshTempBuffer()", "MDIChild->RefreshImageBitmap()",  "MDIChild->RefreshImageBitmap()",
    "MDIChild->RefreshView()",       "MDIChild->RefreshPage()",         "MDIChild->RefreshThermogram()",
    "MDIChild->RefreshMenu()",       "ShowParamsForm->RefreshRecord()", "FilterBrowserForm->RefreshRecord()",
    "MainForm->RefreshMenu()",
};

}  // namespace

TEST_F(ProjectWindowView, RefreshRunsTheChosenStepsInTheFixedOrder)
{
    // Installed in the wrong order on purpose: the refresh keeps its own.
    WindowRegistry.SetRecordRefresh(RecordWindow::FilterBrowser,
                                    [] { WriteLog("FilterBrowserForm->RefreshRecord()"); });
    WindowRegistry.SetRecordRefresh(RecordWindow::ShowParams, [] { WriteLog("ShowParamsForm->RefreshRecord()"); });
    VQuirnRecord* record = Select("IR000002");
    ASSERT_TRUE(record);
    EXPECT_EQ(window->Notebook->currentWidget(), window->ScanPage);

    // Flags combine freely: 0x1737 contains the bits of 0x0620 and 0x0100 but not 0x2000, so it
    // runs the window's seven steps and leaves the tool windows out.
    const struct {
        unsigned flags;
        Lines lines;
    } cases[] = {
        {0xFFFF, FullRefresh},
        {0, {}},
        {0x0100, {"MDIChild->RefreshPage()", "MDIChild->RefreshThermogram()"}},
        // Repaint and zoom: rescaled from the image as it is, no conversion.
        {0x0620, {"MDIChild->RefreshImageBitmap()", "MDIChild->RefreshView()"}},
        {0x1737, Lines(FullRefresh.begin(), FullRefresh.begin() + 7)},
        {0x2000, {"ShowParamsForm->RefreshRecord()", "FilterBrowserForm->RefreshRecord()"}},
    };
    for (const auto& c : cases) {
        StartLog();
        window->Refresh(c.flags);
        EXPECT_EQ(LogTexts(), c.lines) << std::hex << c.flags;
    }

    // 0x0620 after a zoom change: the temperatures stay as they were, the
    // view shows the existing image twice as large.
    window->TempBuffer->Values()[0] = -123.0f;
    window->ZoomState.Zoom = 200;
    window->Refresh(0x0620);
    EXPECT_EQ(window->TempBuffer->Values()[0], -123.0f);
    const TPoint o = window->GetImageOrigin();
    const TRect dest = window->Geometry(record).Dest;
    EXPECT_EQ(dest.right - dest.left, 2 * SampleProject::ImageWidth);
    // Compares one pixel 40 to the right of and below the image's visible corner. An enlarged
    // image can begin left of or above the paint box, so a negative origin is raised to 0 before
    // it is used as an index.
    EXPECT_EQ(window->ScanPaintBox->Buffer().ScanLine(std::max(o.y, 0) + 40)[std::max(o.x, 0) + 40],
              window->ViewBitmap->ScanLine(std::max(o.y, 0) + 40)[std::max(o.x, 0) + 40]);
    // The view bitmap has the width of the paint box, not that of the zoomed image.
    EXPECT_EQ(window->ViewBitmap->Width(), window->ScanPaintBox->Width());
}

TEST_F(ProjectWindowView, DisplayTypeButtons)
{
    VQuirnRecord* record = Select("IR000002");
    ASSERT_TRUE(record);
    // A temperature frame without reference plane: Temp and N2P.
    const bool enabled[6] = {true, false, true, false, false, false};
    for (int tag = 0; tag < 6; ++tag) EXPECT_EQ(window->ImageDisplayTypeRB[tag]->isEnabled(), enabled[tag]) << tag;
    EXPECT_TRUE(window->ImageDisplayTypeRB[0]->isChecked());

    // N2P shows the samples themselves.
    window->ImageDisplayTypeRBClick(2);
    EXPECT_EQ(window->DisplayType, 2);
    EXPECT_TRUE(window->ImageDisplayTypeRB[2]->isChecked());
    const VFrame* frame = record->GetCurrentFrame();
    // Samples are stored row by row, so column 7 of row 9 is at 9 * Width + 7.
    EXPECT_EQ(window->GetTemperature(7, 9), float(frame->Samples[9 * frame->Width + 7]));
    // RAW is not what this frame holds: the window goes back to Temp.
    window->ImageDisplayTypeRBClick(3);
    EXPECT_EQ(window->DisplayType, 0);
    EXPECT_TRUE(window->ImageDisplayTypeRB[0]->isChecked());
}

TEST_F(ProjectWindowView, MouseMoveReadsTheTemperatureWithoutConverting)
{
    VQuirnRecord* record = Select("IR000002");
    ASSERT_TRUE(record);
    // Brings everything up to date first, so the log below holds what the mouse move alone causes.
    window->Refresh(rfAll);
    const TRect dest = window->Geometry(record).Dest;
    // One image pixel covers one screen pixel here, so image coordinates can be added to the
    // corner of Dest as they are.
    const QPoint at(dest.left + SampleProject::ObjectCentreX, dest.top + SampleProject::ObjectCentreY);
    StartLog();
    QMouseEvent move(QEvent::MouseMove, at, window->ScanPaintBox->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window->ScanPaintBox, &move);
    // Only the view is drawn again; RefreshTempBuffer is missing, so the reading came from the
    // temperatures already converted.
    EXPECT_EQ(LogTexts(), Lines{"MDIChild->RefreshView()"});
    EXPECT_TRUE(window->Cursor.Valid);
    EXPECT_EQ(window->Cursor.Pos, TPoint(SampleProject::ObjectCentreX, SampleProject::ObjectCentreY));
    EXPECT_NEAR(window->Cursor.Value, SampleProject::SequenceStartTemperature, 0.5);

    // Off the image: no reading.
    QMouseEvent off(QEvent::MouseMove, QPoint(2, 2), window->ScanPaintBox->mapToGlobal(QPoint(2, 2)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->ScanPaintBox, &off);
    EXPECT_FALSE(window->Cursor.Valid);
}

TEST_F(ProjectWindowView, PlaybackWithAHandMovedClock)
{
    VQuirnRecord* record = Select("IR000002");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->Frames.GetCount(), SampleProject::SequenceFrames);

    // Nothing plays outside state 6.
    Tick(5000);
    EXPECT_EQ(Frame(), 0);

    // A slow rate from frame 5: 1 frame per second measured from Play.
    record->Frames.SetCurrentIndex(5);
    window->SeqSpeedFreqCB->setCurrentIndex(6);  // items 1.. are the rates from index 2: 6 -> 1 per second
    window->SeqSpeedFreqCBChange();
    // Item 0 of the box is real time. Item 6 therefore turns it off and gives rate index 6 + 1 =
    // 7.
    EXPECT_FALSE(window->PlayRealTime);
    EXPECT_EQ(window->PlaySpeedIndex, 7);
    window->VImageSequencePlayItemClick();
    EXPECT_EQ(window->WindowState, wsPlaying);
    EXPECT_EQ(window->PlayStartFrame, 5);
    EXPECT_FALSE(window->SeqPlayBtn->isEnabled());
    // 19 ticks of 50 ms make 950 ms, just short of the second one frame lasts, so frame 5 is still
    // showing.
    for (int i = 0; i < 19; ++i) Tick(50);
    EXPECT_EQ(Frame(), 5);
    StartLog();
    Tick(50);  // 1000 ms
    EXPECT_EQ(Frame(), 6);
    // No tool window has installed a handler in this test, so their two lines are left out of the
    // expected log.
    Lines withoutToolWindows(FullRefresh.begin(), FullRefresh.begin() + 7);
    withoutToolWindows.push_back("MainForm->RefreshMenu()");
    EXPECT_EQ(LogTexts(), withoutToolWindows) << "a frame change refreshes all";
    // 20 more ticks reach 2000 ms since Play, and 5 + 2 is frame 7.
    for (int i = 0; i < 20; ++i) Tick(50);
    EXPECT_EQ(Frame(), 7);
    // The panel counts from 1, so index 7 reads as 8. The stamps are one second apart, which puts
    // index 7 seven seconds after the first frame.
    EXPECT_EQ(window->SeqPosPanel->text().toStdString(), "8 / 36");
    EXPECT_EQ(window->SeqTimePanel->text().toStdString(), "10:41:07.00");
    EXPECT_TRUE(window->SeqButtonsPanel->isVisibleTo(window));
    EXPECT_FALSE(window->SeqSpeedFreqCB->isEnabled());
    // The rate box is tinted while playing, plain again once stopped.
    const QColor plain = QApplication::palette().color(QPalette::Base);
    const QColor tint = window->SeqSpeedFreqCB->palette().color(QPalette::Midlight);
    // Without a difference between the two colours the tint checks would prove nothing.
    ASSERT_NE(tint, plain);
    EXPECT_EQ(window->SeqSpeedFreqCB->palette().color(QPalette::Base), tint);

    // Esc redraws but does not stop playback.
    window->FormKeyDown(27);
    EXPECT_EQ(window->WindowState, wsPlaying);

    // A fast rate (25 per second) shows one frame per tick.
    window->SeqSpeedFreqCB->setCurrentIndex(1);  // 15 per second
    window->SeqSpeedFreqCBChange();
    // Index 0 cannot be chosen in the box, whose rates begin at index 2. It is set after the
    // change handler, which would otherwise replace it.
    window->PlaySpeedIndex = 0;  // 25, beyond the tick rate
    window->VImageSequenceStopItemClick();
    EXPECT_EQ(window->SeqSpeedFreqCB->palette().color(QPalette::Base), plain);
    window->VImageSequencePlayItemClick();
    EXPECT_EQ(window->SeqSpeedFreqCB->palette().color(QPalette::Base), tint);
    // At 25 per second a frame lasts 40 ms, less than a tick, yet each tick moves on by a single
    // frame: 8 to 12.
    for (int i = 1; i <= 5; ++i) {
        Tick(50);
        EXPECT_EQ(Frame(), 7 + i);
    }

    // Real time by the frame stamps, one second apart: frame 13 after 1 s.
    window->VImageSequenceStopItemClick();
    window->SeqSpeedFreqCB->setCurrentIndex(0);
    window->SeqSpeedFreqCBChange();
    EXPECT_TRUE(window->PlayRealTime);
    window->VImageSequencePlayItemClick();
    // Play starts again at frame 12, so 950 ms are not enough and the next 50 ms complete the
    // second.
    Tick(950);
    EXPECT_EQ(Frame(), 12);
    Tick(50);
    EXPECT_EQ(Frame(), 13);

    // Wrap-around: from the last frame the next step shows frame 0.
    record->Frames.SetCurrentIndex(SampleProject::SequenceFrames - 1);
    Tick(50);
    EXPECT_EQ(Frame(), 0);
    // Wrapping starts the timing afresh from frame 0: 950 ms later it is still showing, and at
    // 1000 ms frame 1 follows.
    EXPECT_EQ(window->PlayStartFrame, 0);
    Tick(950);
    EXPECT_EQ(Frame(), 0);
    Tick(50);
    EXPECT_EQ(Frame(), 1);

    // A change of selection stops playback.
    Select("IR000001");
    EXPECT_EQ(window->WindowState, wsIdle);
    Select("IR000002");
    Tick(5000);
    // Selecting the sequence again does not resume playback, and the record has kept its frame.
    EXPECT_EQ(Frame(), 1);

    // A press on the image during playback ends it in the drag state.
    window->VImageSequencePlayItemClick();
    const QPoint at(window->ScanPaintBox->Width() / 2, window->ScanPaintBox->Height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, window->ScanPaintBox->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->ScanPaintBox, &press);
    EXPECT_EQ(window->WindowState, wsDragging);
    QMouseEvent release(QEvent::MouseButtonRelease, at, window->ScanPaintBox->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->ScanPaintBox, &release);
    // Releasing the button leads to idle, not back to playing.
    EXPECT_EQ(window->WindowState, wsIdle);

    // Stop in another state leaves it but refreshes.
    window->WindowState = wsCreatingArea;
    StartLog();
    window->VImageSequenceStopItemClick();
    EXPECT_EQ(window->WindowState, wsCreatingArea);
    // The window's seven steps and the main window's menu.
    EXPECT_EQ(LogTexts().size(), 8u);
    // Here Esc does end the state, unlike during playback.
    window->FormKeyDown(27);
    EXPECT_EQ(window->WindowState, wsIdle);
}

TEST_F(ProjectWindowView, OneFrameRecordWrapsOnEveryTick)
{
    VQuirnRecord* still = Select("IR000001");
    ASSERT_TRUE(still);
    ASSERT_EQ(still->Frames.GetCount(), 1);
    // No sequence bar for a single image.
    EXPECT_FALSE(window->SeqButtonsPanel->isVisibleTo(window));
    EXPECT_FALSE(window->SeqFramePanel->isVisibleTo(window));
    window->VImageSequencePlayItemClick();
    ASSERT_EQ(window->WindowState, wsPlaying);
    // The index goes from 0 back to 0, so it cannot show that a step took place; the log can.
    for (int i = 0; i < 3; ++i) {
        StartLog();
        Tick(50);
        EXPECT_EQ(Frame(), 0);
        EXPECT_EQ(LogTexts().front(), "MDIChild->RefreshTempBuffer()") << "refreshed on every tick";
    }
}

TEST_F(ProjectWindowView, ThermogramWithoutFramesShowsAnEmptyView)
{
    // A thermogram with an image is shown first, so remains of it would be noticed if the empty
    // one did not clear the view.
    Select("IR000002");
    window->Refresh(rfAll);
    auto empty = std::make_unique<VQuirnRecord>();
    empty->Info.Name.Set("empty");
    // AddItem takes a reference to a pointer to the base class, which a pointer to the derived
    // class cannot bind to, so the record changes owner first.
    std::unique_ptr<VRecord> item(empty.release());
    ASSERT_TRUE(window->AddItem(item, true));
    QApplication::processEvents();
    VQuirnRecord* record = window->GetSelectedRecord();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->Frames.GetCount(), 0);
    window->Refresh(rfAll);
    // An empty rectangle means that no pixel differs from the button face colour.
    EXPECT_EQ(InkBox(window->ScanPaintBox->Buffer(), clBtnFace), TRect());
    EXPECT_FALSE(window->Statistics.Valid);
    VStatistics s;
    // Without a record or without frames there is nothing to calculate, and the result is false.
    EXPECT_FALSE(window->CalcStatistics(nullptr, nullptr, s));
    EXPECT_FALSE(window->CalcStatistics(record, nullptr, s));
    // With no frames Play does not start, and a step called directly afterwards has to cope with
    // the empty record as well.
    window->VImageSequencePlayItemClick();
    EXPECT_EQ(window->WindowState, wsIdle);
    window->PlaySequenceStep();
    const QPoint at(100, 100);
    QMouseEvent move(QEvent::MouseMove, at, window->ScanPaintBox->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window->ScanPaintBox, &move);
    EXPECT_FALSE(window->Cursor.Valid);
}

// A still thermogram on screen: one second of timer ticks with nothing
// changed paints nothing; a change is painted.
TEST_F(ProjectWindowView, NoRepaintWhileNothingChanges)
{
    ASSERT_TRUE(Select("IR000001"));
    QElapsedTimer clock;
    clock.start();
    // The first paint comes through the event loop; the time limit keeps a window that never
    // paints from hanging the test.
    while (window->ScanPaintBox->PaintCount() == 0 && clock.elapsed() < kEventWaitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_GT(window->ScanPaintBox->PaintCount(), 0);
    // Gives late paints of the opening 200 ms to arrive before the count is taken.
    clock.restart();
    while (clock.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 5);

    const int before = window->ScanPaintBox->PaintCount();
    clock.restart();
    // The scripted clock and real time advance together, 20 times 50 ms, so a repaint requested by
    // a tick would really be delivered and counted.
    for (int tick = 1; tick <= 20; ++tick) {
        Tick(50);
        while (clock.elapsed() < 50 * tick) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(window->ScanPaintBox->PaintCount(), before);

    window->Refresh(rfView | rfOverlays);
    QApplication::processEvents();
    // Shows that the counter does respond, so the equal counts above mean something.
    EXPECT_GT(window->ScanPaintBox->PaintCount(), before);
}

// The screen is brought up to date in part: what changed on the view and
// what was drawn over it since. After each change it shows what the view
// with the overlays drawn afresh shows.
TEST_F(ProjectWindowView, TheScreenFollowsEveryChangeOfViewAndOverlays)
{
    VQuirnRecord* record = Select("IR000002");
    ASSERT_TRUE(record);
    // The steps below delete the area at index 0, so the record needs at least one.
    ASSERT_GT(record->Areas.Count, 0);
    // Counts the pixels in which the screen buffer differs from a fresh picture: a copy of the
    // view bitmap with the overlays drawn on it. Zero means that the partial update left nothing
    // stale behind.
    const auto differing = [&] {
        TBitmap expected(window->ViewBitmap->Width(), window->ViewBitmap->Height());
        for (int y = 0; y < expected.Height(); ++y)
            std::copy_n(window->ViewBitmap->ScanLine(y), expected.Width(), expected.ScanLine(y));
        // The qualified name calls the base class version directly, even if the window overrides
        // it, and draws on the copy instead of the screen.
        window->TThermogramView::RefreshOverlays(record, expected.Canvas());
        const TBitmap& screen = window->ScanPaintBox->Buffer();
        int count = 0;
        // Compares the common part only, as bitmap and buffer may differ in size.
        for (int y = 0; y < std::min(expected.Height(), screen.Height()); ++y)
            for (int x = 0; x < std::min(expected.Width(), screen.Width()); ++x)
                count += expected.ScanLine(y)[x] != screen.ScanLine(y)[x];
        return count;
    };
    // The steps build on each other: areas stay deleted and the zoom of 50 still holds when the
    // window shrinks. The name tells which step failed.
    const struct {
        const char* what;
        std::function<void()> change;
        unsigned flags;
    } steps[] = {
        {"first", [] {}, rfAll},
        {"mouse move", [] {}, rfView | rfOverlays},
        {"an area less", [&] { record->Areas.Delete(0); }, rfView | rfOverlays},
        {"no areas", [&] { record->Areas.Clear(); }, rfAll},
        {"a line drawn over",
         [&] {
             // Drawn on the paint box alone, so the view bitmap knows nothing of it, and the next
             // refresh has to remove it all the same.
             TCanvas* c = window->ScanPaintBox->Canvas();
             c->Pen.Color = clRed;
             c->MoveTo(0, 0);
             c->LineTo(300, 200);
         },
         rfView | rfOverlays},
        {"label", [&] { record->GetCurrentFrame()->Sync = 12; }, rfAll},
        {"label gone", [&] { record->GetCurrentFrame()->Sync = FrameNoValue; }, rfAll},
        {"zoom", [&] { window->ZoomState.Zoom = 50; }, rfAll},
        {"smaller window",
         [&] {
             window->resize(700, 500);
             // Lets the resize reach the paint box before the refresh uses its size.
             QApplication::processEvents();
         },
         rfAll},
    };
    for (const auto& step : steps) {
        step.change();
        window->Refresh(step.flags);
        EXPECT_EQ(differing(), 0) << step.what;
    }
}
