// The area commands in a project window on the sample project, run through
// their menu items with the record choice, the answers and the dialogs
// scripted; and their arithmetic as tables.
#include <QApplication>
#include <QMenu>

#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "tests/view/ProjectWindowSupport.h"
#include "view/AreaCommandMath.h"

namespace {

// The values go into Values in the order given, and Count, reset first, ends as their number. The
// tests give a rectangle or a line as x1, y1, x2, y2 and a point as x, y.
VArea MakeArea(VAreaKind kind, std::initializer_list<int> values)
{
    VArea area(static_cast<byte>(kind));
    area.Count = 0;
    for (int v : values) area.Values[area.Count++] = v;
    return area;
}

}  // namespace

// A rectangle must keep at least 3 pixels each way after it has been cut to the frame: 100 to 103
// passes, 100 to 102 gives 9920649. At the right edge 380 to 500 becomes 380 to 384 and passes
// with 4, while 382 to 500 leaves 2 and is refused. Corners given in reverse are put in order. An
// ellipse or a line gets the other error, 9920639.
TEST(AreaCommandMath, ReducedWindowCutsToTheFrameAndRefusesSmallOrOtherAreas)
{
    const TRect frame(0, 0, 384, 288);
    struct Case {
        VArea area;
        int error;
        TRect window;
    } cases[] = {
        {MakeArea(AREA_RECTANGLE, {100, 50, 103, 53}), 0, {100, 50, 103, 53}},
        {MakeArea(AREA_RECTANGLE, {103, 53, 100, 50}), 0, {100, 50, 103, 53}},
        {MakeArea(AREA_RECTANGLE, {100, 50, 102, 60}), 9920649, {}},
        {MakeArea(AREA_RECTANGLE, {100, 50, 110, 52}), 9920649, {}},
        // Partly outside: cut first, then measured.
        {MakeArea(AREA_RECTANGLE, {-20, -20, 5, 5}), 0, {0, 0, 5, 5}},
        {MakeArea(AREA_RECTANGLE, {380, 100, 500, 200}), 0, {380, 100, 384, 200}},
        {MakeArea(AREA_RECTANGLE, {382, 100, 500, 200}), 9920649, {}},
        {MakeArea(AREA_RECTANGLE, {500, 500, 600, 600}), 9920649, {}},
        {MakeArea(AREA_ELLIPSE, {100, 50, 10, 10}), 9920639, {}},
        {MakeArea(AREA_LINE, {100, 50, 110, 60}), 9920639, {}},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a match can only come from the call having written
        // it. After an error the window is not compared.
        TRect window(-1, -1, -1, -1);
        EXPECT_EQ(ReducedWindow(c.area, frame, window), c.error) << c.area.GetDescription();
        if (!c.error) {
            EXPECT_EQ(window, c.window) << c.area.GetDescription();
        }
    }
}

// Sample (x, y) of the 8 wide frame holds y * 8 + x, so a window from (2, 1) begins with 10 and
// steps by 8 from row to row. Its right and bottom edges are excluded, which makes 3 x 3 samples.
// The reference samples are 1000 higher, so a mix-up of the two planes would show.
TEST(AreaCommandMath, ReducedRecordHoldsTheWindowsSamples)
{
    VQuirnRecord source;
    VFrame frame;
    ASSERT_TRUE(frame.SetGeometry(8, 6, TRect(0, 0, 8, 6)));
    frame.RefSamples.assign(frame.Samples.size(), 0);
    for (int i = 0; i < 48; ++i)
        frame.Samples[std::size_t(i)] = std::uint16_t(i), frame.RefSamples[std::size_t(i)] = std::uint16_t(1000 + i);
    source.Frames.Add(frame);
    source.Frames.Add(frame);
    VArea area = MakeArea(AREA_RECTANGLE, {1, 1, 4, 4});
    source.Areas.Add(area, true);

    const std::unique_ptr<VQuirnRecord> reduced = MakeReducedRecord(source, TRect(2, 1, 5, 4));
    ASSERT_TRUE(reduced);
    const VFrame* to = reduced->GetCurrentFrame();
    EXPECT_EQ(to->GetWindow(), TRect(2, 1, 5, 4));
    EXPECT_EQ(to->Width, 8);
    EXPECT_EQ(to->Samples, (VSamplePlane{10, 11, 12, 18, 19, 20, 26, 27, 28}));
    EXPECT_EQ(to->RefSamples[0], 1010);
    // The other frame and the areas keep what they had.
    EXPECT_EQ(reduced->Frames.GetCount(), 2);
    EXPECT_EQ(reduced->Areas.Count, 1);
    // The window's right edge 9 lies past the width of 8, and the result is no record rather than
    // a cut one. A record to which no frame was added gives none either.
    EXPECT_FALSE(MakeReducedRecord(source, TRect(6, 0, 9, 3)));
    EXPECT_FALSE(MakeReducedRecord(VQuirnRecord(), TRect(0, 0, 3, 3)));
}

// The scale is the real length divided by the length in pixels: 50 over the 100 pixels from x = 40
// to 140 gives 0.5. A line of length 0 leaves nothing to divide by and returns false, as does a
// rectangle.
TEST(AreaCommandMath, LineLengthGivesTheScaleAndACoincidentLineNone)
{
    float scale = 7;
    EXPECT_TRUE(ScaleForLineLength(MakeArea(AREA_LINE, {40, 144, 140, 144}), 50, scale));
    EXPECT_FLOAT_EQ(scale, 0.5f);
    EXPECT_DOUBLE_EQ(LineLength(MakeArea(AREA_LINE, {0, 0, 3, 4})), 5);
    // Set back to 7 to show that both refusals leave the caller's scale alone.
    scale = 7;
    EXPECT_FALSE(ScaleForLineLength(MakeArea(AREA_LINE, {40, 144, 40, 144}), 50, scale));
    EXPECT_FALSE(ScaleForLineLength(MakeArea(AREA_RECTANGLE, {0, 0, 3, 4}), 50, scale));
    EXPECT_EQ(scale, 7);
    // Prefix, space and a 300 character name are cut to one less than RecordNameSize; a short name
    // is kept whole.
    EXPECT_EQ(PrefixedRecordName(9921029, std::string(300, 'x')).size(), std::size_t(RecordNameSize - 1));
    EXPECT_EQ(PrefixedRecordName(9921029, "IR1"), LanguageText(9921029) + " IR1");
}

// Opens a freshly written sample project for each test and starts with IR000001 selected. The
// helpers find records by their text in the tree, run commands through the menu and script the
// record choice. The scripted answers, message boxes and beeps in services come from the base
// class.
class AreaCommands : public ProjectWindowTest {
protected:
    // The base goes first, and the file must be written before it can be opened. A failed ASSERT
    // here makes the test body be skipped, so the tests use w and still without checking them
    // again.
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        file = dir.File("sample.vpr");
        ASSERT_TRUE(SampleProject::Write(file));
        w = Open(file);
        w->resize(900, 600);
        // Lets Qt deliver the events of the resize before the first selection.
        QApplication::processEvents();
        still = Select("IR000001");
        ASSERT_TRUE(still);
        // Looked up without selecting it, so IR000001 stays the current record.
        sequence = Node("IR000002")->Record();
    }

    // Walks the tree from its first node and returns the first one with this text, or null. Choose
    // uses the result unchecked, so the names passed there must exist.
    TTreeNode* Node(const std::string& name) const
    {
        for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
            if (NodeText(n).toStdString() == name) return n;
        return nullptr;
    }
    // Returns the record the window reports after the change, not the node's own, so a window that
    // did not follow the tree would show up in the caller. An unknown name fails the expectation
    // and leaves the selection as it was.
    VQuirnRecord* Select(const std::string& name)
    {
        TTreeNode* node = Node(name);
        EXPECT_TRUE(node) << name;
        if (node) w->TreeView->setCurrentItem(node);
        return w->GetSelectedRecord();
    }
    // The menu is refreshed first because tests change areas and hooks directly, and the enabled
    // state must follow that. Triggering a disabled action does nothing in Qt, hence the check
    // before it. A failed ASSERT leaves only this helper; the test itself runs on.
    void Run(const std::string& item)
    {
        w->Refresh(rfMenu);
        QAction* action = w->MenuItem(item);
        ASSERT_TRUE(action) << item;
        ASSERT_TRUE(action->isEnabled()) << item;
        action->trigger();
    }
    bool Enabled(const std::string& item)
    {
        w->Refresh(rfMenu);
        return w->MenuItem(item)->isEnabled();
    }
    // The record choice answers with the named items; none: cancelled.
    void Choose(const std::vector<std::string>& names, bool cancel = false)
    {
        // The names are captured by copy, since the hook is called after Choose has returned, and
        // are looked up only when a command asks. A cancelled choice is an empty optional, which
        // differs from an accepted choice of no records.
        WindowRegistry.Main.SelectRecords = [this, names, cancel](TMDIChild&, RecordChoiceFlags flags) {
            // Noted before the cancel check, so a cancelled choice leaves an entry too.
            choiceFlags.push_back(flags);
            if (cancel) return std::optional<std::vector<VRecord*>>();
            std::vector<VRecord*> records;
            for (const std::string& name : names) records.push_back(Node(name)->Record());
            return std::optional<std::vector<VRecord*>>(records);
        };
    }
    // A thermogram added beside the others: a copy of the sequence with
    // count point areas.
    VQuirnRecord* AddThermogram(const std::string& name, int count)
    {
        auto record = std::make_unique<VQuirnRecord>(*static_cast<VQuirnRecord*>(sequence));
        record->Info.Name.Set(name);
        record->Areas.Clear();
        // The points (1, 1), (2, 2) and so on all differ, because a list refuses an area equal to
        // one it holds.
        for (int i = 0; i < count; ++i) {
            VArea point = MakeArea(AREA_POINT, {i + 1, i + 1});
            EXPECT_TRUE(record->Areas.Add(point, false));
        }
        // Taken before the move, as record is empty afterwards and the caller still needs the
        // pointer.
        VQuirnRecord* added = record.get();
        std::unique_ptr<VRecord> item = std::move(record);
        EXPECT_TRUE(w->AddItem(item, false));
        return added;
    }

    std::string file;
    TMDIChild* w = nullptr;
    VQuirnRecord* still = nullptr;
    VRecord* sequence = nullptr;
    // One entry per call of the scripted choice, the latest at the back.
    std::vector<RecordChoiceFlags> choiceFlags;
};

TEST_F(AreaCommands, SelectUnselectAndVisibility)
{
    ASSERT_GE(still->Areas.Count, 3);
    w->Refresh(rfMenu);
    QMenu* select = w->MenuItem("VAreasSelectItem")->menu();
    ASSERT_EQ(select->actions().size(), still->Areas.Count);
    // The submenu has one action per area in list order, so action 2 selects area 2. That is why
    // at least three areas are required above.
    select->actions()[2]->trigger();
    EXPECT_EQ(still->Areas.Selected, 2);
    Run("VAreasVisibleItem");
    EXPECT_FALSE(still->Areas.Areas[2].Visible);
    Run("VAreasShowAllItem");
    for (int i = 0; i < still->Areas.Count; ++i) EXPECT_TRUE(still->Areas.Areas[i].Visible);
    Run("VAreasHideAllItem");
    for (int i = 0; i < still->Areas.Count; ++i) EXPECT_FALSE(still->Areas.Areas[i].Visible);
    Run("VAreasUnselectItem");
    EXPECT_EQ(still->Areas.Selected, -1);
    EXPECT_FALSE(w->GetSelectedArea());
}

// The single queued IDCANCEL stops the first warning; later runs find no answer queued and go
// through. Full comes before Empty in the choice, so the area arriving in Empty proves that the
// refused copy did not end the loop.
TEST_F(AreaCommands, CopyingToAFullListBeepsAndGoesOn)
{
    VQuirnRecord* other = AddThermogram("Other", 2);
    AddThermogram("Full", VAreasList::MaxAreas);
    VQuirnRecord* empty = AddThermogram("Empty", 0);
    Select("IR000001");
    // A copy rather than the pointer, for comparing with the target's area later.
    const VArea area = *w->GetSelectedArea();

    // A cancelled choice asks nothing; Cancel in the warning copies nothing.
    Choose({}, true);
    Run("VAreasCopySelectedItem");
    EXPECT_TRUE(services.Boxes.empty());
    Choose({"Other", "Full", "Empty"});
    services.Answers.push_back(IDCANCEL);
    Run("VAreasCopySelectedItem");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920239)});
    EXPECT_EQ(empty->Areas.Count, 0);
    EXPECT_EQ(services.Beeps, 0);

    // Cleared after the set-up and the cancelled run, so that the flag seen below is this
    // command's doing.
    w->Modified = false;
    Run("VAreasCopySelectedItem");
    EXPECT_EQ(other->Areas.Count, 3);
    ASSERT_EQ(empty->Areas.Count, 1);
    EXPECT_TRUE(empty->Areas.Areas[0] == area);
    EXPECT_EQ(empty->Areas.Selected, 0);
    EXPECT_EQ(services.Beeps, 1);
    EXPECT_TRUE(w->Modified);
    EXPECT_TRUE(choiceFlags.back().Second);

    // All areas: the source itself only beeps, once per area.
    services.Beeps = 0;
    Choose({"IR000001", "Empty"});
    Run("VAreasCopyAllItem");
    EXPECT_EQ(services.Boxes.back().text, LanguageText(9920249));
    EXPECT_EQ(empty->Areas.Count, still->Areas.Count);
    // The source holds all of its areas already and refuses each of them, which gives Areas.Count
    // beeps. Empty still has the one area copied before and refuses that one, hence the 1 on top.
    EXPECT_EQ(services.Beeps, still->Areas.Count + 1);
}

TEST_F(AreaCommands, RemoveFromImagesDeletesTheFirstEqualAreaOnly)
{
    const VArea area = *w->GetSelectedArea();
    VQuirnRecord* twice = AddThermogram("Twice", 2);
    // Two equal areas, as a list can only hold when built by hand.
    twice->Areas.Areas[0] = area;
    // Slot 2 lies beyond the current Count of 2, so Count is raised after it is written. Writing
    // to the array directly goes round the check for equal areas in Add. The list is now area, (2,
    // 2), area.
    twice->Areas.Areas[2] = area;
    twice->Areas.Count = 3;
    const VArea second = twice->Areas.Areas[1];
    VQuirnRecord* none = AddThermogram("None", 2);
    // The command takes the area to remove from the selected record, so the source has to be
    // current again.
    Select("IR000001");
    const int stillAreas = still->Areas.Count;

    Choose({"IR000001", "Twice", "None"});
    Run("VAreasRemoveFromImagesItem");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920169)});
    EXPECT_EQ(still->Areas.Count, stillAreas - 1);
    ASSERT_EQ(twice->Areas.Count, 2);
    // Without the first area the rest moves down: (2, 2) comes to index 0 and the second equal
    // area to index 1.
    EXPECT_TRUE(twice->Areas.Areas[0] == second);
    EXPECT_TRUE(twice->Areas.Areas[1] == area);
    // None holds no area equal to the selected one, so being chosen costs it nothing.
    EXPECT_EQ(none->Areas.Count, 2);

    // Remove and remove all, each behind its warning.
    w->Refresh(rfAll);
    // Meant for the first removal only; the next one finds the queue empty and goes ahead.
    services.Answers.push_back(IDCANCEL);
    Run("VAreasRemoveItem");
    EXPECT_EQ(still->Areas.Count, stillAreas - 1);
    Run("VAreasRemoveItem");
    EXPECT_EQ(still->Areas.Count, stillAreas - 2);
    Run("VAreasRemoveAllItem");
    EXPECT_EQ(services.Boxes.back().text, LanguageText(9920179));
    EXPECT_EQ(still->Areas.Count, 0);
    Choose({"Twice", "None"});
    Run("VAreasRemoveAllFromImagesItem");
    EXPECT_EQ(twice->Areas.Count, 0);
    EXPECT_EQ(none->Areas.Count, 0);
}

TEST_F(AreaCommands, ReduceImageToARectangle)
{
    // Points into the record's own list, so the assignments through it below change the selected
    // area itself.
    VArea* box = w->GetSelectedArea();
    ASSERT_EQ(box->Kind, AREA_RECTANGLE);
    const std::string name = still->Info.Name.Text();

    *box = MakeArea(AREA_RECTANGLE, {100, 50, 102, 60});
    Run("VAreasReduceImageItem");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920649)});
    EXPECT_EQ(w->GetSelectedRecord(), still);
    EXPECT_FALSE(w->Modified);

    *box = MakeArea(AREA_RECTANGLE, {100, 50, 103, 53});
    Run("VAreasReduceImageItem");
    // The reduced record is added and becomes the selected one, which is how the test gets hold of
    // it.
    VQuirnRecord* reduced = w->GetSelectedRecord();
    ASSERT_NE(reduced, still);
    EXPECT_EQ(reduced->Info.Name.Text(), LanguageText(9921029) + " " + name);
    const VFrame* frame = reduced->GetCurrentFrame();
    EXPECT_EQ(frame->GetWindow(), TRect(100, 50, 103, 53));
    ASSERT_EQ(frame->GetSampleCount(), 9);
    bool ok = false;
    // Sample 4 is the middle of the 3 x 3 window that starts at (100, 50), thus pixel (101, 51) of
    // the source.
    EXPECT_EQ(frame->Samples[4], still->GetCurrentFrame()->GetPixel(101, 51, ok));
    EXPECT_TRUE(w->Modified);

    // Not a rectangle: called directly, the item being disabled for it.
    Select("IR000001");
    still->Areas.Selected = 1;
    w->VAreasReduceImageItemClick();
    EXPECT_EQ(services.Boxes.back().text, LanguageText(9920639));
}

// The dialog is offered the length at the current scale: 100 pixels times 2 makes 200. No answer
// changes nothing; an answer of 50 makes the scale 50 / 100 = 0.5.
TEST_F(AreaCommands, SetLineLengthScalesByTheLine)
{
    still->Areas.Areas[0] = MakeArea(AREA_LINE, {40, 144, 140, 144});
    still->Areas.Selected = 0;
    still->MeasureParams.Scale = 2;
    // The set-up's own change of the shown thermogram is not the command's.
    w->Refresh(rfMenu);
    w->Modified = false;
    // Disabled until the dialog installs its hook.
    EXPECT_FALSE(Enabled("VAreasSampleItem"));
    std::vector<float> asked;
    std::optional<float> answer;
    // Captured by reference, so the test can change the answer between two runs without a new
    // hook.
    WindowRegistry.Main.LineLength = [&](float millimetres) {
        asked.push_back(millimetres);
        return answer;
    };
    Run("VAreasSampleItem");
    EXPECT_EQ(asked, std::vector<float>{200});
    EXPECT_FALSE(w->Modified);
    answer = 50;
    Run("VAreasSampleItem");
    EXPECT_FLOAT_EQ(still->MeasureParams.Scale, 0.5f);
    EXPECT_TRUE(w->Modified);

    // A line whose ends coincide is refused as no line, before the dialog.
    w->Modified = false;
    still->Areas.Areas[0] = MakeArea(AREA_LINE, {40, 144, 40, 144});
    const std::size_t boxes = services.Boxes.size();
    Run("VAreasSampleItem");
    // Still the two calls from before: the refusal came without asking for a length.
    EXPECT_EQ(asked.size(), 2u);
    ASSERT_EQ(services.Boxes.size(), boxes + 1);
    EXPECT_EQ(services.Boxes.back().text, LanguageText(9920299));
    EXPECT_FLOAT_EQ(still->MeasureParams.Scale, 0.5f);
    EXPECT_FALSE(w->Modified);

    // Area 1 is not a line and gets the same message as a line without length.
    still->Areas.Selected = 1;
    w->VAreasSampleItemClick();
    EXPECT_EQ(services.Boxes.back().text, LanguageText(9920299));
}

TEST_F(AreaCommands, AreaCalibrationShiftsTheCopyOrTheRecord)
{
    const std::string name = still->Info.Name.Text();
    // Close to both ends of the 16 bit range, so that a shift by 200 has to be limited rather than
    // wrap: 65400 + 200 stops at 65535 and 100 - 200 at 0.
    still->GetCurrentFrame()->Samples[0] = 65400;
    still->GetCurrentFrame()->Samples[1] = 100;
    std::optional<AreaCalibration> answer;
    std::vector<float> measured;
    WindowRegistry.Main.AreaCalibrate = [&](VQuirnRecord& record, float t) {
        // The hook must be given the original, so each run needs IR000001 selected.
        EXPECT_EQ(&record, still);
        measured.push_back(t);
        return answer;
    };
    // The samples were changed behind the window's back; a full refresh comes before the average
    // is read from its statistics.
    w->Refresh(rfAll);
    ASSERT_TRUE(w->Statistics.Valid);
    const float average = w->Statistics.Average;

    Run("VAreasCalibrateItem");
    EXPECT_EQ(measured, std::vector<float>{average});
    EXPECT_FALSE(w->Modified);

    answer = AreaCalibration{200, true};
    Run("VAreasCalibrateItem");
    VQuirnRecord* copy = w->GetSelectedRecord();
    ASSERT_NE(copy, still);
    EXPECT_EQ(copy->Info.Name.Text(), LanguageText(9920279) + " " + name);
    EXPECT_EQ(copy->GetCurrentFrame()->Samples[0], 65535);
    EXPECT_EQ(copy->GetCurrentFrame()->Samples[1], 300);
    EXPECT_EQ(still->GetCurrentFrame()->Samples[0], 65400);

    // When the copy cannot be added the selected record is corrected.
    Select("IR000001");
    answer = AreaCalibration{-200, true};
    const std::size_t items = TreeShape(w).size();
    // Loading keeps the window from taking a new item, which forces the case where the copy has
    // nowhere to go. The unchanged tree size shows that nothing was added.
    w->Loading = true;
    w->VAreasCalibrateItemClick();
    w->Loading = false;
    EXPECT_EQ(TreeShape(w).size(), items);
    EXPECT_EQ(still->GetCurrentFrame()->Samples[0], 65200);
    EXPECT_EQ(still->GetCurrentFrame()->Samples[1], 0);

    // Statistics without a value: the dialog is not even asked.
    measured.clear();
    w->Statistics.Valid = false;
    w->VAreasCalibrateItemClick();
    EXPECT_TRUE(measured.empty());
}

TEST_F(AreaCommands, DialogItemsWaitForTheirDialogs)
{
    EXPECT_FALSE(Enabled("VAreasEnterAreaItem"));
    EXPECT_FALSE(Enabled("VAreasEditSelectedItem"));
    std::vector<bool> edits;
    bool accept = false;
    // The hook notes whether it was called to edit or to enter an area, and writes to the area
    // only when it accepts.
    WindowRegistry.Main.EditArea = [&](VArea& area, const TRect& image, bool edit) {
        edits.push_back(edit);
        EXPECT_EQ(image, TRect(0, 0, SampleProject::ImageWidth, SampleProject::ImageHeight));
        if (accept) area = MakeArea(AREA_POINT, {7, 8});
        return accept;
    };
    const int count = still->Areas.Count;
    Run("VAreasEnterAreaItem");
    EXPECT_EQ(still->Areas.Count, count);
    accept = true;
    Run("VAreasEnterAreaItem");
    ASSERT_EQ(still->Areas.Count, count + 1);
    // The new area goes to the end of the list, at index count, and becomes the selected one.
    EXPECT_EQ(still->Areas.Selected, count);
    // The same area again is refused with a beep.
    Run("VAreasEnterAreaItem");
    EXPECT_EQ(services.Beeps, 1);
    still->Areas.Selected = 0;
    Run("VAreasEditSelectedItem");
    // The area entered before is (7, 8) as well; unlike entering, editing is not refused for an
    // equal area.
    EXPECT_TRUE(still->Areas.Areas[0] == MakeArea(AREA_POINT, {7, 8}));
    EXPECT_EQ(edits, (std::vector<bool>{false, false, false, true}));

    // Fire analysis: sequences only.
    int fires = 0;
    WindowRegistry.Main.FireAnalysis = [&](VQuirnRecord&) { ++fires; };
    // The selected IR000001 is no sequence, so the hook must not be reached even when the item is
    // bypassed.
    w->VToolsFireAnalysysItemClick();
    EXPECT_EQ(fires, 0);
    Select("IR000002");
    Run("VToolsFireAnalysysItem");
    EXPECT_EQ(fires, 1);
}
