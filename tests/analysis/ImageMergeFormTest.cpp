// The image merge window over the sample project: adding thermograms,
// the calibration question, refused frames, the list commands, the timed
// repaint, and the record it creates; and its three dialogs.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <cfloat>
#include <optional>

#include "analysis/ImageAdjustForm.h"
#include "analysis/ImageMergeForm.h"
#include "analysis/RecordNameForm.h"
#include "analysis/WorkspaceSizeForm.h"
#include "tests/analysis/ToolWindowSupport.h"
#include "tests/support/FailingAllocations.h"
#include "view/ProjectMenus.h"

namespace {

// The forms are made once per test and the merge form's handlers are called directly, so input is
// synchronous. Message boxes are answered from services.Answers and collected in services.Boxes,
// so a test can check both what was asked and that nothing was asked.
class ImageMergeTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(ImageMergeForm);
        Application->CreateForm(RecordNameForm);
        Application->CreateForm(ImageAdjustForm);
        Application->CreateForm(WorkspaceSizeForm);
        form = ImageMergeForm;
        form->ApplyLanguage();
        form->resize(1100, 760);
        form->Show();
        QApplication::processEvents();
        // Stands in for the record picker: it keeps the flags it was called with and hands back
        // whatever chosen holds at that moment. Set chosen before each AddBtnClick, or the
        // previous choice is added again.
        WindowRegistry.Main.SelectRecords = [this](TMDIChild&, RecordChoiceFlags flags) {
            asked = flags;
            return std::optional<std::vector<VRecord*>>(chosen);
        };
    }

    // Walks the project tree and returns the first record with this name. The result is null when
    // no name matches, and also when the match is of another record type; callers use it
    // unchecked, so the names must exist in the sample.
    VQuirnRecord* Thermogram(const std::string& name)
    {
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            if (n->Record() && n->Record()->Info.Name.Text() == name) return dynamic_cast<VQuirnRecord*>(n->Record());
        return nullptr;
    }

    // Adds the sample's two thermograms, the still one chosen last.
    void AddBoth()
    {
        // The order matters to the tests: each added image goes on top, so IR000001 ends at
        // Images[0] and IR000002 at Images[1].
        chosen = {Thermogram("IR000002"), Thermogram("IR000001")};
        form->AddBtnClick();
    }

    TImageMergeForm* form = nullptr;
    // Plain pointers, not owned: the records belong to the open project or to the test that made
    // them.
    std::vector<VRecord*> chosen;
    RecordChoiceFlags asked;
};

}  // namespace

TEST_F(ImageMergeTest, AddedImagesGoOnTopTheLastChosenFirst)
{
    EXPECT_EQ(form->Caption(), "Image merge");
    // The result rectangle starts out covering the whole default workspace.
    EXPECT_EQ(form->Result, TRect(0, 0, 2560, 1920));
    AddBoth();
    EXPECT_TRUE(asked.First && asked.Second && asked.Third);
    ASSERT_EQ(form->Images.size(), 2u);
    EXPECT_EQ(form->Images[0].Name, "IR000001");
    EXPECT_EQ(form->Images[1].Name, "IR000002");
    EXPECT_EQ(form->ImagesListView->count(), 2);
    EXPECT_EQ(form->ImagesListView->item(0)->text().toStdString(), "IR000001");
    for (std::size_t i = 0; i < 2; ++i) {
        const VMergeData& d = *form->Images[i].Data;
        // Order repeats the image's position in Images, with 0 on top.
        EXPECT_EQ(d.Order, int(i));
        EXPECT_EQ(d.Width, SampleProject::ImageWidth);
        // Placed inside the workspace, upright and unscaled.
        const TPoint tl = d.Corners[mcTopLeft];
        // Right and bottom edges are exclusive, so a corner plus the size may equal 2560 or 1920.
        EXPECT_TRUE(tl.x >= 0 && tl.y >= 0 && tl.x + d.Width <= 2560 && tl.y + d.Height <= 1920);
        EXPECT_EQ(d.Corners[mcBottomRight], (TPoint{tl.x + d.Width, tl.y + d.Height}));
    }
    // The view takes palette 3 and the range of the images' values.
    EXPECT_EQ(form->View.PaletteId, 3);
    // The expected range is worked out from the same image values, so it can be compared exactly
    // rather than within a tolerance.
    float low = 0, high = 0;
    ASSERT_TRUE(FindMergeValueRange({form->Images[0].Data.get(), form->Images[1].Data.get()}, low, high));
    EXPECT_EQ(form->View.SubRangeMin, low);
    EXPECT_EQ(form->View.SubRangeMax, high);
    // Both images fit and their calibrations agree, so neither the refusal nor the calibration
    // question appears.
    EXPECT_TRUE(services.Boxes.empty());

    // A third add goes above both.
    chosen = {Thermogram("IR000002")};
    form->AddBtnClick();
    ASSERT_EQ(form->Images.size(), 3u);
    EXPECT_EQ(form->Images[0].Name, "IR000002");
    EXPECT_EQ(form->Images[1].Name, "IR000001");
    // The composite holds the top image where it lies.
    const VMergeData& top = *form->Images[0].Data;
    const TPoint at = top.Corners[mcTopLeft];
    // An upright, unscaled image maps one to one: workspace pixel (at.x + 10, at.y + 10) is pixel
    // (10, 10) of the image.
    EXPECT_EQ(form->Workspace.Row(at.y + 10)[at.x + 10], top.Row(10)[10]);
}

// Creating, showing, painting and resizing the empty window leave the large
// workspace unmade; the first image makes it and composes into it at the
// size chosen meanwhile.
TEST_F(ImageMergeTest, TheWorkspaceValuesAreMadeOnlyWithTheFirstImage)
{
    form->RefreshView();
    form->ZoomFitClick();
    EXPECT_FALSE(form->Workspace.HasData());
    EXPECT_EQ(form->Workspace.Width, 2560);
    EXPECT_EQ(form->Workspace.Height, 1920);

    // The dialog runs its own event loop inside ChangeSizeBtnClick, so its input is queued
    // beforehand. The zero timer fires once that loop runs; without it the call would wait for a
    // person.
    QTimer::singleShot(0, [] {
        WorkspaceSizeForm->WCustomRadioButton->click();
        WorkspaceSizeForm->WidthEdit->setText("1000");
        WorkspaceSizeForm->HeightEdit->setText("800");
        WorkspaceSizeForm->OkBtn->click();
    });
    form->ChangeSizeBtnClick();
    EXPECT_EQ(form->Workspace.Width, 1000);
    // Changing the size of an empty workspace records the new dimensions but still allocates no
    // values.
    EXPECT_FALSE(form->Workspace.HasData());

    AddBoth();
    ASSERT_TRUE(form->Workspace.HasData());
    // One value per pixel at the size chosen before the first add: 1000 x 800 = 800,000, not the
    // default 2560 x 1920.
    EXPECT_EQ(form->Workspace.Buffer.size(), std::size_t(1000 * 800));
    const VMergeData& top = *form->Images[0].Data;
    const TPoint at = top.Corners[mcTopLeft];
    EXPECT_EQ(form->Workspace.Row(at.y + 3)[at.x + 7], top.Row(3)[7]);
    // FLT_MAX marks a workspace pixel that no image covers, as here in the corner.
    EXPECT_EQ(form->Workspace.Row(0)[0], FLT_MAX);
}

TEST_F(ImageMergeTest, CalibrationQuestionKeepsAUsableCalibration)
{
    VQuirnRecord* still = Thermogram("IR000001");
    VQuirnRecord* sequence = Thermogram("IR000002");
    chosen = {still};
    form->AddBtnClick();
    // The first image brings its calibration into the empty window without a question; the box
    // count after the second add confirms that.
    EXPECT_FALSE(VCalib::Differs(form->Calib, still->Calib));

    // Changing the record itself makes its calibration differ from the one the workspace took over
    // from the still image.
    sequence->Calib.TMax += 50.0f;
    // No keeps the workspace's calibration.
    services.Answers = {IDNO};
    chosen = {sequence};
    form->AddBtnClick();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, LanguageText(6361009));
    EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_FALSE(VCalib::Differs(form->Calib, still->Calib));
    // Yes takes the added record's; the question comes once per add.
    services.Answers = {IDYES};
    // The same record twice gives two differing images in one add, yet the box count rises just
    // from 1 to 2.
    chosen = {sequence, sequence};
    form->AddBtnClick();
    EXPECT_EQ(services.Boxes.size(), 2u);
    EXPECT_FALSE(VCalib::Differs(form->Calib, sequence->Calib));
    EXPECT_EQ(form->Images.size(), 4u);
}

TEST_F(ImageMergeTest, FramesLargerThanTheWorkspaceAreRefusedTheOthersAdded)
{
    // The limits are tested on each side separately: 700 exceeds the width of 640, and 481 exceeds
    // the height of 480 by a single row.
    form->Workspace.Resize(640, 480, 0);
    std::unique_ptr<VQuirnRecord> wide = SampleProject::TiledStillThermogram(700, 200);
    wide->Info.Name.Set("Wide");
    std::unique_ptr<VQuirnRecord> tall = SampleProject::TiledStillThermogram(300, 481);
    tall->Info.Name.Set("Tall");
    chosen = {wide.get(), Thermogram("IR000001"), tall.get()};
    form->AddBtnClick();
    ASSERT_EQ(form->Images.size(), 1u);
    EXPECT_EQ(form->Images[0].Name, "IR000001");
    // One message per refused frame, in the order chosen; the frame between them is added all the
    // same.
    ASSERT_EQ(services.Boxes.size(), 2u);
    EXPECT_EQ(services.Boxes[0].text, "The thermogram \"Wide\" is larger than the workspace and was not added.");
    EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_NE(services.Boxes[1].text.find("\"Tall\""), std::string::npos);
}

TEST_F(ImageMergeTest, ListCommandsAskAndReorder)
{
    // Nothing to remove: no question.
    form->RemoveAllBtnClick();
    EXPECT_TRUE(services.Boxes.empty());

    AddBoth();
    chosen = {Thermogram("IR000002")};
    form->AddBtnClick();
    // The list now holds IR000002 twice, so names cannot tell the images apart. The data pointers
    // can, and they stay the same when entries are reordered.
    const VMergeData* names[3] = {form->Images[0].Data.get(), form->Images[1].Data.get(), form->Images[2].Data.get()};
    form->ImagesListView->setCurrentRow(2);
    ASSERT_EQ(form->Selected, 2);
    EXPECT_TRUE(form->FrontBtn->isEnabled());
    // Position 0 brings the selected image to the front: images 0, 1, 2 become 2, 0, 1. The
    // selection follows the image, so Selected goes from 2 to 0.
    form->OrderClick(0);
    EXPECT_EQ(form->Images[0].Data.get(), names[2]);
    EXPECT_EQ(form->Images[1].Data.get(), names[0]);
    EXPECT_EQ(form->Selected, 0);
    EXPECT_EQ(form->ImagesListView->currentRow(), 0);
    // Position 3 sends it to the back again, restoring 0, 1, 2; Order is renumbered to match.
    form->OrderClick(3);
    EXPECT_EQ(form->Images[2].Data.get(), names[2]);
    EXPECT_EQ(form->Images[2].Data->Order, 2);

    // Cancel keeps the image, OK removes it.
    services.Answers = {IDCANCEL};
    form->DeleteBtnClick();
    EXPECT_EQ(form->Images.size(), 3u);
    // The one scripted answer was used up by the first click, so this question gets the default
    // answer, which removes the image.
    form->DeleteBtnClick();
    EXPECT_EQ(form->Images.size(), 2u);
    // The selection is dropped rather than passed to a neighbour, and the order buttons are
    // disabled with it.
    EXPECT_EQ(form->Selected, -1);
    EXPECT_FALSE(form->FrontBtn->isEnabled());
    EXPECT_EQ(services.Boxes.back().text, LanguageText(6362009));

    form->RemoveAllBtnClick();
    EXPECT_EQ(services.Boxes.back().text, LanguageText(6363009));
    EXPECT_TRUE(form->Images.empty());
    EXPECT_EQ(form->ImagesListView->count(), 0);
    // Emptying the list also clears the composite, so no pixel keeps a value from a removed image.
    for (float v : form->Workspace.Buffer) ASSERT_EQ(v, FLT_MAX);
}

TEST_F(ImageMergeTest, DraggingMovesAnImageAndReleasingRecomposes)
{
    chosen = {Thermogram("IR000001")};
    form->AddBtnClick();
    VMergeData& d = *form->Images[0].Data;
    d.PlaceAt(100, 100);
    // PlaceAt moves the corners; recomposing brings the workspace values in line before the test
    // reads them.
    form->Recompose();
    // Taken once and used for every conversion below, so nothing in this test may change zoom or
    // scroll position.
    const TRect ws = form->WorkspaceRectOnScreen();
    auto screen = [&](TPoint p) { return MergeToScreen(ws, form->Workspace.Width, form->Workspace.Height, p); };

    // A press on the image selects it; its centre handle then moves it.
    const TPoint inside = screen({150, 150});
    // Each press is preceded by a move, because the handle under the pointer is found while
    // moving: Handle is already mhCentre below before the button goes down.
    form->ViewMouseMove(inside.x, inside.y);
    form->ViewMouseDown(inside.x, inside.y);
    EXPECT_EQ(form->Selected, 0);
    form->ViewMouseUp();
    const TPoint centre = screen(MergeCentre(d.Corners));
    form->ViewMouseMove(centre.x, centre.y);
    EXPECT_EQ(form->Handle, mhCentre);
    form->ViewMouseDown(centre.x, centre.y);
    // MouseMode is 1 while an image is dragged, 2 while the result rectangle is dragged and 0
    // otherwise.
    EXPECT_EQ(form->MouseMode, 1);
    // The expected shift is the difference of two converted points, since 50 screen pixels are not
    // 50 workspace pixels at the fitted zoom. Converting both ends also gives the same rounding as
    // the form.
    const TPoint from = form->ToWorkspace(centre.x, centre.y);
    form->ViewMouseMove(centre.x + 50, centre.y + 20);
    const TPoint to = form->ToWorkspace(centre.x + 50, centre.y + 20);
    EXPECT_EQ(d.Corners[mcTopLeft], (TPoint{100 + to.x - from.x, 100 + to.y - from.y}));
    // Only outlines while dragging: the composite still has the old place.
    EXPECT_NE(form->Workspace.Row(101)[101], FLT_MAX);
    form->ViewMouseUp();
    EXPECT_EQ(form->MouseMode, 0);
    EXPECT_EQ(form->Workspace.Row(d.Corners[mcTopLeft].y + 1)[d.Corners[mcTopLeft].x + 1], d.Row(1)[1]);

    // A press where no image lies clears the selection: the result
    // rectangle's handles are active again.
    const TPoint empty = screen({2400, 1800});
    form->ViewMouseMove(empty.x, empty.y);
    form->ViewMouseDown(empty.x, empty.y);
    EXPECT_EQ(form->Selected, -1);
    form->ViewMouseUp();
    const TPoint corner = screen({0, 0});
    form->ViewMouseMove(corner.x, corner.y);
    // With no image selected, handle 1 is the top left corner of the result rectangle, which lies
    // at (0, 0).
    EXPECT_EQ(form->Handle, 1);
    form->ViewMouseDown(corner.x, corner.y);
    EXPECT_EQ(form->MouseMode, 2);
    // Following the pointer would leave 2560 - 2500 = 60 by 1920 - 1900 = 20 pixels; the rectangle
    // stops shrinking at 160 x 120.
    const TPoint far = screen({2500, 1900});
    form->ViewMouseMove(far.x, far.y);
    form->ViewMouseUp();
    EXPECT_EQ(form->Result.Width(), 160);
    EXPECT_EQ(form->Result.Height(), 120);
}

TEST_F(ImageMergeTest, ResultEditsWorkspaceSizeAndZoom)
{
    // QLineEdit::setText clears the modified flag, so it is set again to make the text look typed
    // by a user.
    auto type = [](QLineEdit* edit, const char* text) {
        edit->setText(text);
        edit->setModified(true);
    };
    // A width of 641 is brought down to 640, and the edit is rewritten to show the value in use.
    type(form->ResultWidthEdit, "641");
    form->ResultWidthEditExit();
    EXPECT_EQ(form->Result.Width(), 640);
    EXPECT_EQ(form->ResultWidthEdit->text().toStdString(), "640");
    // Text that is no number leaves the width as it was.
    type(form->ResultWidthEdit, "abc");
    form->ResultWidthEditExit();
    EXPECT_EQ(form->Result.Width(), 640);
    // The height is limited to that of the workspace.
    type(form->ResultHeightEdit, "99999");
    form->ResultHeightEditExit();
    EXPECT_EQ(form->Result.Height(), 1920);

    // A 6400 x 4800 workspace starts with a centred 2560 x 1920 rectangle.
    QTimer::singleShot(0, [] {
        WorkspaceSizeForm->WCustomRadioButton->click();
        // The typed 9000 is limited to the largest width, 6400.
        WorkspaceSizeForm->WidthEdit->setText("9000");
        WorkspaceSizeForm->HeightEdit->setText("4800");
        WorkspaceSizeForm->OkBtn->click();
    });
    form->ChangeSizeBtnClick();
    EXPECT_EQ(form->Workspace.Width, 6400);
    EXPECT_EQ(form->Workspace.Height, 4800);
    // Centred: (6400 - 2560) / 2 = 1920 on the left and (4800 - 1920) / 2 = 1440 at the top;
    // adding the size gives 4480 and 3360.
    EXPECT_EQ(form->Result, TRect(1920, 1440, 4480, 3360));
    EXPECT_EQ(form->WorkspaceSizePanel->text().toStdString(), "6400 x  4800");
    // A new size goes back to the fitted zoom, where the whole workspace is visible and there is
    // nothing to scroll.
    EXPECT_FLOAT_EQ(form->Zoom, MergeFitZoom(form->ViewPaintBox->Width(), form->ViewPaintBox->Height(), 6400, 4800));
    EXPECT_FALSE(form->ViewHScrollBar->isEnabled());

    form->Zoom100Click();
    EXPECT_TRUE(form->ViewHScrollBar->isEnabled());
    EXPECT_EQ(form->ZoomScrollBar->value(), 100);
    form->ViewHScrollBar->setValue(form->ViewHScrollBar->value() + 30);
    EXPECT_EQ(form->OffsetX, 30);
    // More steps than the range needs, to show that zooming in stops at MergeMaxZoom.
    for (int i = 0; i < 30; ++i) form->ZoomInClick();
    EXPECT_FLOAT_EQ(form->Zoom, MergeMaxZoom);
    form->ZoomFitClick();
    EXPECT_EQ(form->OffsetX, 0);
    EXPECT_FALSE(form->ViewHScrollBar->isEnabled());
}

TEST_F(ImageMergeTest, RepaintsFiveHundredMillisecondsAfterTheLastPaintAcrossTheWrap)
{
    // Starts 200 ticks below the largest 32-bit value. After 499 ticks the counter reads 298,
    // after one more 299, yet the unsigned difference from LastPaint is 500. Comparing the raw
    // tick values would miss the repaint.
    services.Clock.ticks = 0xFFFFFFFFu - 200;
    chosen = {Thermogram("IR000001")};
    form->AddBtnClick();
    form->ImagesListView->setCurrentRow(0);
    // Selecting an image paints the view, which starts the 500 ms interval at the current tick.
    ASSERT_EQ(form->LastPaint, services.Clock.ticks);
    const bool blink = form->Blink;
    services.Clock.Advance(499);
    form->Tick();
    EXPECT_EQ(form->Blink, blink);
    services.Clock.Advance(1);
    ASSERT_LT(services.Clock.ticks, 1000u);  // the counter wrapped
    form->Tick();
    EXPECT_NE(form->Blink, blink);
    EXPECT_EQ(form->LastPaint, services.Clock.ticks);
    // Without a selected image the timer paints nothing.
    form->ImagesListView->setCurrentRow(-1);
    services.Clock.Advance(600);
    const std::uint32_t last = form->LastPaint;
    form->Tick();
    EXPECT_EQ(form->LastPaint, last);
}

TEST_F(ImageMergeTest, CreatedRecordHasTheWorkspaceCalibrationAndSurvivesSaveAndLoad)
{
    chosen = {Thermogram("IR000001")};
    form->AddBtnClick();
    VMergeData& d = *form->Images[0].Data;
    d.PlaceAt(0, 0);
    // The offset is a correction on top of the image's own values; it must show up in the created
    // frame, as checked below.
    d.Offset = 2.5f;
    form->Recompose();
    form->Result = TRect(0, 0, 640, 480);

    // A refused record leaves the window open with its images.
    RecordNameForm->Name = "Merged";
    // A project window that is loading takes no new record, which makes the creation fail after
    // the name was accepted. The flag is put back before the later, successful attempt.
    window->Loading = true;
    QTimer::singleShot(0, [] { RecordNameForm->OkBtn->click(); });
    form->CreateBtnClick();
    window->Loading = false;
    EXPECT_EQ(form->Images.size(), 1u);
    EXPECT_TRUE(form->isVisible());

    // Cancelling the name creates nothing.
    const int before = int(TreeShape(window).size());
    QTimer::singleShot(0, [] { RecordNameForm->CancelBtn->click(); });
    form->CreateBtnClick();
    EXPECT_EQ(int(TreeShape(window).size()), before);

    QTimer::singleShot(0, [] { RecordNameForm->OkBtn->click(); });
    form->CreateBtnClick();
    EXPECT_EQ(int(TreeShape(window).size()), before + 1);
    // The new record becomes the selected one in the project window.
    VQuirnRecord* made = window->GetSelectedRecord();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Info.Name.Text(), "Merged");
    EXPECT_FALSE(VCalib::Differs(made->Calib, form->Calib));
    EXPECT_FLOAT_EQ(made->MeasureParams.Emis, 1.0f);
    EXPECT_EQ(made->ViewParams.PaletteId, 3);
    const VFrame* frame = made->GetCurrentFrame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->Width, 640);
    ASSERT_EQ(frame->Height, 480);
    bool ok = false;
    // The result starts at the origin and so does the image, so (10, 10) is the same pixel in
    // both. Its value plus the offset of 2.5 goes through the workspace calibration and is cut to
    // a 16-bit raw code.
    EXPECT_EQ(frame->GetPixel(10, 10, ok), std::uint16_t(form->Calib.TempToRaw(d.Row(10)[10] + 2.5f)));
    // Pixels no image covers hold raw code 0.
    EXPECT_EQ(frame->GetPixel(500, 400, ok), 0);
    EXPECT_TRUE(window->Modified);

    const std::string file = dir.File("merged.vpr");
    ASSERT_TRUE(window->SaveProject(file));
    // Taken before the file is opened again, so the comparison needs no pointer into the first
    // window's record.
    const VSamplePlane samples = frame->Samples;
    const VCalib calib = made->Calib;
    TMDIChild* reopened = Open(file);
    QApplication::processEvents();
    ASSERT_EQ(reopened->WindowState, wsIdle);
    VQuirnRecord* loaded = nullptr;
    for (TTreeNode* n = reopened->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == "Merged") loaded = dynamic_cast<VQuirnRecord*>(n->Record());
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(VCalib::Differs(loaded->Calib, calib));
    ASSERT_TRUE(loaded->GetCurrentFrame());
    EXPECT_EQ(loaded->GetCurrentFrame()->Samples, samples);
}

TEST_F(ImageMergeTest, AFrameThatCannotBeKeptIsToldAndAddsNoRecord)
{
    chosen = {Thermogram("IR000001")};
    form->AddBtnClick();
    form->Images[0].Data->PlaceAt(0, 0);
    form->Recompose();
    form->Result = TRect(0, 0, 640, 480);
    RecordNameForm->Name = "Merged";
    const int before = int(TreeShape(window).size());
    // Cleared so that a failed creation marking the project as changed would be noticed.
    window->Modified = false;

    // The 640 x 480 frame is made; its copy into the new record is refused.
    std::optional<FailingAllocations> failing;
    QTimer::singleShot(0, [&] {
        // Armed from inside the name dialog, so that opening the dialog is not affected. At 16
        // bits per sample the frame needs 640 x 480 x 2 = 614,400 bytes, just above the 600,000
        // given here.
        failing.emplace(600000, 1);
        RecordNameForm->OkBtn->click();
    });
    form->CreateBtn->click();
    // Read before the reset, which ends the refusals so that the checks below can allocate freely;
    // -1 means the dialog's timer never ran.
    const int refused = failing ? failing->Refused() : -1;
    failing.reset();
    EXPECT_EQ(refused, 1);
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].flags & MB_ICONSTOP, unsigned(MB_ICONSTOP));
    EXPECT_EQ(int(TreeShape(window).size()), before) << "no thermogram without a frame";
    EXPECT_FALSE(window->Modified);
    EXPECT_EQ(form->Images.size(), 1u) << "the images stay for another try";
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ImageMergeTest, CloseAsksWithImagesAndEmptiesTheList)
{
    AddBoth();
    services.Answers = {IDCANCEL};
    form->CloseBtnClick();
    EXPECT_EQ(services.Boxes.back().text, LanguageText(6365009));
    EXPECT_EQ(form->Images.size(), 2u);
    // Closing the form itself drops the images and their list rows.
    form->Close();
    EXPECT_TRUE(form->Images.empty());
    EXPECT_EQ(form->ImagesListView->count(), 0);
}

TEST_F(ImageMergeTest, TheProjectWindowCommandOpensTheWindow)
{
    const MenuItemDef* item = FindMenuItem("VImageMergeItem");
    ASSERT_TRUE(item);
    EXPECT_TRUE(MenuCommandPresent(*item));
    // The fixture has already shown the form; it is hidden so that its visibility below can come
    // from the menu command alone.
    form->Hide();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        // Noted while the command is still running, because the form is closed by the time it
        // returns. With no images, the close button ends it without a question.
        shown = form->isVisible();
        form->CloseBtn->click();
    });
    window->VImageMergeItemClick();
    EXPECT_TRUE(shown);
    // The command is present as long as the merge form exists. After this call the fixture's form
    // pointer must not be used.
    Application->DestroyForms();
    EXPECT_FALSE(MenuCommandPresent(*item));
}

TEST_F(ImageMergeTest, AdjustPreviewsAndCancelRestores)
{
    chosen = {Thermogram("IR000001")};
    form->AddBtnClick();
    form->ImagesListView->setCurrentRow(0);
    VMergeData& d = *form->Images[0].Data;
    d.PlaceAt(200, 200);
    form->Recompose();
    const MergeCorners before = d.Corners;
    MergeCorners seen{};
    QTimer::singleShot(0, [&] {
        // Moving the scroll bar changes the image's corners at once, so they are read here, before
        // Cancel puts the old ones back.
        ImageAdjustForm->RotateScrollBar->setValue(90);
        seen = d.Corners;
        ImageAdjustForm->CancelBtn->click();
    });
    form->AdjustBtnClick();
    EXPECT_EQ(seen, AdjustCorners(before, 1.0f, 90.0f));
    EXPECT_EQ(d.Corners, before);

    QTimer::singleShot(0, [&] {
        // Setting the text does not apply it; the exit handler does, and limits -12 to -10.
        ImageAdjustForm->CorrectionEdit->setText("-12");
        ImageAdjustForm->CorrectionEditExit();
        ImageAdjustForm->MoveRightBtn->click();
        ImageAdjustForm->OkBtn->click();
    });
    form->AdjustBtnClick();
    EXPECT_EQ(d.Offset, -10.0f);
    EXPECT_EQ(d.Corners[mcTopLeft], (TPoint{201, 200}));
    // The image now starts at (201, 200), so workspace pixel (205, 205) is its column 4, row 5,
    // lowered by the correction of 10.
    EXPECT_EQ(form->Workspace.Row(205)[205], d.Row(5)[4] - 10.0f);
}

// Gives the dialog tests their own suite name; the fixture's SetUp already creates the three
// dialogs.
class MergeDialogTest : public ImageMergeTest {};

TEST_F(MergeDialogTest, RecordNameEnablesOkOnlyWithAName)
{
    // Starts without a name, since the dialog opens with whatever Name holds.
    RecordNameForm->Name.clear();
    QTimer::singleShot(0, [] {
        EXPECT_FALSE(RecordNameForm->OkBtn->isEnabled());
        RecordNameForm->NameEdit->setText("Roof");
        RecordNameForm->NameEditExit();
        EXPECT_TRUE(RecordNameForm->OkBtn->isEnabled());
        RecordNameForm->OkBtn->click();
    });
    EXPECT_EQ(RecordNameForm->ShowModal(), mrOk);
    EXPECT_EQ(RecordNameForm->Name, "Roof");
}

TEST_F(MergeDialogTest, AdjustLimitsTypedValuesAndIgnoresNonNumbers)
{
    TImageAdjustForm* f = ImageAdjustForm;
    int handedOver = 0;
    // Counts how often the dialog hands its values to the owner, which shows whether an entry was
    // accepted.
    f->UpdateImage = [&](bool, float, const MergeCorners&) { ++handedOver; };
    // Order of the corners: top left, top right, bottom left, bottom right.
    f->Corners = {TPoint{0, 0}, TPoint{640, 0}, TPoint{0, 480}, TPoint{640, 480}};
    f->Show();
    const struct {
        QLineEdit* edit;
        void (TImageAdjustForm::*exit)();
        const char* typed;
        const char* shown;
    } cases[] = {
        {f->ScaleEdit, &TImageAdjustForm::ScaleEditExit, "3", "2.00"},
        {f->RotateEdit, &TImageAdjustForm::RotateEditExit, "200", "180.0"},
        {f->CorrectionEdit, &TImageAdjustForm::CorrectionEditExit, "-12", "-10.0"},
        {f->ScaleEdit, &TImageAdjustForm::ScaleEditExit, "0.1", "0.50"},
        // Text that is no number is refused where it was typed.
        {f->ScaleEdit, &TImageAdjustForm::ScaleEditExit, "x1", "x1"},
        {f->RotateEdit, &TImageAdjustForm::RotateEditExit, "", ""},
    };
    // The cases share one dialog and build on each other: the last accepted scale, 0.50, is what
    // the scroll bar must show afterwards.
    for (const auto& c : cases) {
        c.edit->setText(c.typed);
        (f->*c.exit)();
        EXPECT_EQ(c.edit->text().toStdString(), c.shown) << c.typed;
    }
    // Four of the six entries are numbers and are handed over, after limiting; the two refused
    // ones are not.
    EXPECT_EQ(handedOver, 4);
    // The scroll bars hold whole numbers: scale in hundredths (0.50 is 50), angle in degrees,
    // correction in tenths (-10.0 is -100).
    EXPECT_EQ(f->ScaleScrollBar->value(), 50);
    EXPECT_EQ(f->RotateScrollBar->value(), 180);
    EXPECT_EQ(f->CorrectionScrollBar->value(), -100);
    // Showing again starts from scale 1 and angle 0 with the corners handed in.
    f->Hide();
    f->Show();
    // Equal corners mean that scale and angle were reset; the correction, by contrast, keeps its
    // -10.0.
    EXPECT_EQ(f->Transformed(), f->Corners);
    EXPECT_EQ(f->CorrectionEdit->text().toStdString(), "-10.0");
    // Preview off: changes go over without recomposition.
    std::vector<bool> recompose;
    f->UpdateImage = [&](bool r, float, const MergeCorners&) { recompose.push_back(r); };
    // Switching the preview off hands nothing over. The scale change then goes over with false,
    // and switching the preview on again sends true, so the composite catches up.
    f->PreviewCB->click();
    f->ScaleScrollBar->setValue(150);
    f->PreviewCB->click();
    EXPECT_EQ(recompose, (std::vector<bool>{false, true}));
    f->Hide();
}

TEST_F(MergeDialogTest, WorkspaceSizePresetsAndCustomLimits)
{
    TWorkspaceSizeForm* f = WorkspaceSizeForm;
    f->WorkspaceWidth = 2560;
    f->WorkspaceHeight = 1920;
    f->Show();
    // The preset is found from the size: 2560 x 1920 is number 9, and the edits are disabled
    // because a preset decides the size.
    EXPECT_EQ(f->Preset, 9);
    EXPECT_TRUE(f->WRadioButtons[9]->isChecked());
    EXPECT_EQ(f->WRadioButtons[0]->text().toStdString(), "640 x 480");
    EXPECT_FALSE(f->WidthEdit->isEnabled());
    f->Hide();

    // No preset has this size, so the dialog falls back to the custom choice and enables the
    // edits.
    f->WorkspaceWidth = 1000;
    f->WorkspaceHeight = 1000;
    f->Show();
    EXPECT_EQ(f->Preset, WorkspaceCustom);
    EXPECT_TRUE(f->WCustomRadioButton->isChecked());
    EXPECT_TRUE(f->WidthEdit->isEnabled());
    // Below the smallest width, so it is raised to 640.
    f->WidthEdit->setText("100");
    f->WidthEditExit();
    EXPECT_EQ(f->WorkspaceWidth, 640);
    // Sizes are whole numbers; 12.5 is refused and the height stays at 1000.
    f->HeightEdit->setText("12.5");
    f->HeightEditExit();
    EXPECT_EQ(f->WorkspaceHeight, 1000);
    EXPECT_EQ(f->HeightEdit->text().toStdString(), "12.5") << "refused where it was typed";
    // Choosing a preset overwrites both custom values and disables the edits again.
    f->WRadioButtons[3]->click();
    EXPECT_EQ(f->WorkspaceWidth, 3840);
    EXPECT_EQ(f->WorkspaceHeight, 480);
    EXPECT_FALSE(f->WidthEdit->isEnabled());
    f->Hide();
}
