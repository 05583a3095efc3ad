// The global timer plays the sequence of the active project window: one
// step per tick, paced by the clock.
#include <QApplication>
#include <QMdiArea>

#include "core/records/QuirnRecord.h"
#include "tests/shell/ShellFixture.h"
#include "tools/SampleProject.h"

TEST_F(ShellTest, GlobalTimerStepsTheActiveProjectWindowsPlayback)
{
    Start(12);
    const std::string name = files.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(name));
    MainForm->OpenFile(name, false);
    TMDIChild* w = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(w);
    TTreeNode* sequence = nullptr;
    for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == "IR000002") sequence = n;
    ASSERT_TRUE(sequence);
    w->TreeView->setCurrentItem(sequence);
    VQuirnRecord* record = w->GetSelectedRecord();
    ASSERT_TRUE(record);

    // 25 frames a second is beyond the timer: every tick shows the next frame.
    w->PlayRealTime = false;
    w->PlaySpeedIndex = 0;
    w->VImageSequencePlayItemClick();
    ASSERT_EQ(w->WindowState, wsPlaying);
    services.Clock.Advance(1000);
    services.Ticks.Run(3);
    EXPECT_EQ(record->Frames.GetCurrentIndex(), 3);

    // No due frame, no step; after Stop the timer leaves the frame alone.
    services.Ticks.Run(2);
    EXPECT_EQ(record->Frames.GetCurrentIndex(), 5) << "still due from the clock's second";
    w->VImageSequenceStopItemClick();
    services.Clock.Advance(5000);
    services.Ticks.Run(3);
    EXPECT_EQ(record->Frames.GetCurrentIndex(), 5);
}
