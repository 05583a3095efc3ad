// The mouse on the thermogram view of the sample project: screen and image
// points, the handle hit test, areas drawn and edited with scripted mouse
// input, polygons with their pop-up commands, the frame slider and the
// details command.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>

#include <cfloat>

#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"

namespace {

// Each test gets a newly written sample project in a window of the same requested size, with the
// still image selected and its area list empty. Tests name image pixels; At adds the origin taken
// once in SetUp, so its points hold only at zoom 100 with the view unmoved. Events go straight to
// the paint box and have been handled when Send returns, so a test can check the window's state
// after each one.
class ViewMouse : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        // Preferences is global and outlives a test, so it is brought to the same state before
        // each window opens.
        Preferences.SetDefaults();
        Preferences.Palettes.clear();
        AddBuiltinPalettes(Preferences);
        file = dir.File("sample.vpr");
        ASSERT_TRUE(SampleProject::Write(file));
        window = OpenWindow(file);
        record = Select(window, "IR000001");
        ASSERT_TRUE(record);
        // With the list emptied, the first area a test adds has index 0, which the expected
        // indexes rely on.
        record->Areas.Clear();
        window->Refresh(rfAll);
        // Taken last, after the window has its size, its record and a full refresh.
        origin = window->GetImageOrigin();
    }
    // Also runs when an assertion stops SetUp early; window may still be null then, and deleting
    // null does nothing.
    void TearDown() override
    {
        delete window;
        WindowRegistry.Clear();
        Preferences.Palettes.clear();
    }

    // The caller owns the window and deletes it. Events are processed before it is returned, so
    // pending show and resize events are delivered before a test reads any geometry.
    static TMDIChild* OpenWindow(const std::string& name)
    {
        auto* w = new TMDIChild(false, name);
        w->Create();
        w->resize(900, 600);
        w->Show();
        QApplication::processEvents();
        return w;
    }
    // Selects through the tree, as a user would, and returns what the window then reports as
    // selected rather than the node's own record. Nodes without a record are skipped; the result
    // is null when no name matches.
    static VQuirnRecord* Select(TMDIChild* w, const std::string& name)
    {
        for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
            if (n->Record() && n->Record()->Info.Name.Text() == name) {
                w->TreeView->setCurrentItem(n);
                QApplication::processEvents();
                return w->GetSelectedRecord();
            }
        return nullptr;
    }

    // The view point of an image pixel at zoom 100.
    QPoint At(int x, int y) const { return QPoint(origin.x + x, origin.y + y); }
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // As Qt reports it, a release no longer lists its button as held, and a move has no button
        // of its own but still lists the held one. Move therefore reports the left button down
        // even when no Press came before it.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, at, window->ScanPaintBox->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
        QApplication::sendEvent(window->ScanPaintBox, &e);
    }
    void Press(QPoint at) { Send(QEvent::MouseButtonPress, at); }
    void Move(QPoint at) { Send(QEvent::MouseMove, at); }
    void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at); }
    void Click(QPoint at)
    {
        Press(at);
        Release(at);
    }
    // A drag from one image pixel to another with the rubber band between.
    void Drag(TPoint from, TPoint to)
    {
        // The points are image pixels. The stop at the midpoint makes the shape change twice
        // before the release; for a drag from a point to itself all four events fall on one pixel.
        Press(At(from.x, from.y));
        Move(At((from.x + to.x) / 2, (from.y + to.y) / 2));
        Move(At(to.x, to.y));
        Release(At(to.x, to.y));
    }
    // Returns a copy, which stays as it was when the area changes later. A missing area gives an
    // empty list, so a comparison fails instead of reading through null.
    std::vector<int> Values(int index)
    {
        const VArea* a = record->Areas.GetArea(index);
        return a ? std::vector<int>(a->Values, a->Values + a->ValueCount()) : std::vector<int>{};
    }

    // Beeps is not reset within a test, so the expected counts are running totals.
    ScriptedServices services;
    TempDir dir;
    std::string file;
    TMDIChild* window = nullptr;
    VQuirnRecord* record = nullptr;
    TPoint origin;
};

}  // namespace

TEST_F(ViewMouse, ScreenAndImagePointsHitTestAndTemperatureLookup)
{
    // Zoom 200: the pixel left of the image starts half a pixel left of it.
    window->ZoomState.Zoom = 200;
    window->Refresh(rfAll);
    const TPoint o = window->GetImageOrigin();
    // At zoom 200 an image pixel is two screen points wide. One point left of the image is -1 / 2,
    // which has to round down to -1; cutting towards zero would give 0, a pixel inside. To the
    // right, 3 / 2 gives 1 and 4 / 2 gives 2. The way back returns the pixel's middle, hence
    // origin + 1.
    EXPECT_EQ(window->ScreenToImage(TPoint(o.x - 1, o.y)), TPoint(-1, 0));
    EXPECT_EQ(window->ScreenToImage(TPoint(o.x + 3, o.y + 4)), TPoint(1, 2));
    EXPECT_EQ(window->ImageToScreen(TPoint(0, 0)), TPoint(o.x + 1, o.y + 1));
    Move(QPoint(o.x - 1, o.y + 10));
    EXPECT_FALSE(window->Cursor.Valid);
    Move(QPoint(o.x + 1, o.y + 10));
    EXPECT_TRUE(window->Cursor.Valid);
    // Back to 100, where one image pixel is one screen point, so the offsets below count both.
    window->ZoomState.Zoom = 100;
    window->Refresh(rfAll);

    VArea right(AREA_POINT), left(AREA_POINT);
    // Two handles four pixels apart, the right one added first, so area 0 is at 104 and area 1 at
    // 100. Offset 2 is equally far from both and goes to area 0, the earlier one; offset 0 goes to
    // area 1, so the nearest wins over the first in reach. The reach is round: (-6, -6) has a
    // squared distance of 72 and hits, (-9, 0) with 81 and (-6, -7) with 85 miss.
    right.Values[0] = 104, right.Values[1] = 100;
    left.Values[0] = 100, left.Values[1] = 100;
    ASSERT_TRUE(record->Areas.Add(right, false));
    ASSERT_TRUE(record->Areas.Add(left, false));
    const TPoint s = window->ImageToScreen(TPoint(100, 100));
    EXPECT_EQ(s, TPoint(origin.x + 100, origin.y + 100));
    const struct {
        int dx, dy;
        int area;
    } cases[] = {
        {-8, 0, 1}, {-9, 0, -1}, {-6, -6, 1}, {-6, -7, -1}, {2, 0, 0}, {0, 0, 1}, {12, 0, 0}, {13, 0, -1},
    };
    for (const auto& c : cases) {
        // 7 is no expected result, so a miss that left the outputs untouched would show: both must
        // become -1.
        int area = 7, handle = 7;
        const bool hit = window->HitTestAreas(TPoint(s.x + c.dx, s.y + c.dy), area, handle);
        EXPECT_EQ(hit, c.area >= 0) << c.dx << "," << c.dy;
        EXPECT_EQ(area, c.area) << c.dx << "," << c.dy;
        EXPECT_EQ(handle, c.area >= 0 ? 0 : -1);
    }

    // FLT_MAX is the answer for a point with no temperature. Column ImageWidth is the first one
    // past the image.
    EXPECT_EQ(window->GetTemperature(2560, 0), FLT_MAX);
    EXPECT_EQ(window->GetTemperature(-1, 5), FLT_MAX);
    EXPECT_EQ(window->GetTemperature(SampleProject::ImageWidth, 0), FLT_MAX);
    EXPECT_NE(window->GetTemperature(10, 10), FLT_MAX);
}

TEST_F(ViewMouse, DraggingTheViewMovesItsPositionWithinItsRange)
{
    // The horizontal room the image can move in. XPos runs from 0 to 100 across it and starts at
    // 50, so a drag over half the room reaches 0; the extra pixel in that move makes up for the
    // halving of an odd width, as 101 / 2 gives 50.
    const int freeWidth = window->ViewBitmap->Width() - 64 - SampleProject::ImageWidth;
    ASSERT_GT(freeWidth, 10);
    ASSERT_EQ(window->ZoomState.XPos, 50);
    const QPoint start(5, 5);  // off the image: no handle there
    Press(start);
    EXPECT_EQ(window->WindowState, wsDragging);
    // Half the free space to the left: from the middle to the left margin.
    Move(QPoint(start.x() - freeWidth / 2 - 1, start.y()));
    EXPECT_EQ(window->ZoomState.XPos, 0);
    // Far past both ends, with y going against x so that the two axes meet opposite limits, then a
    // small step to see that the position is still in range after the extremes.
    for (int dx : {100000, -100000, 37}) {
        Move(QPoint(start.x() + dx, start.y() - dx));
        EXPECT_GE(window->ZoomState.XPos, 0);
        EXPECT_LE(window->ZoomState.XPos, 100);
        EXPECT_GE(window->ZoomState.YPos, 0);
        EXPECT_LE(window->ZoomState.YPos, 100);
    }
    Release(start);
    EXPECT_EQ(window->WindowState, wsIdle);
}

TEST_F(ViewMouse, AllSevenKindsDrawnWithTheMouseAreSavedWithTheProject)
{
    // The rows stand in the order of the kind values, because a kind also serves as the index of
    // its menu item and of its area in the list. The rectangle is dragged from bottom right to top
    // left and must come out sorted. Square and circle are centre and full size: the offset (3, 4)
    // has length 5, doubled to 10. The ellipse doubles each offset by itself, 10 and 5 to 20 and
    // 10.
    const struct {
        int kind;
        TPoint from, to;
        std::vector<int> values;
    } shapes[] = {
        {AREA_POINT, {30, 30}, {30, 30}, {30, 30}},
        {AREA_LINE, {40, 40}, {80, 60}, {40, 40, 80, 60}},
        {AREA_RECTANGLE, {140, 80}, {100, 40}, {100, 40, 140, 80}},
        {AREA_SQUARE, {200, 60}, {203, 64}, {200, 60, 10}},
        {AREA_ELLIPSE, {250, 60}, {260, 65}, {250, 60, 20, 10}},
        {AREA_CIRCLE, {10, 10}, {13, 14}, {10, 10, 10}},
    };
    for (const auto& s : shapes) {
        window
            ->MenuItem(std::string(std::vector<const char*>{"VAreasAddPointItem", "VAreasAddLineItem",
                                                            "VAreasAddRectangleItem", "VAreasAddSquareItem",
                                                            "VAreasAddEllipseItem", "VAreasAddCircleItem"}[s.kind]))
            ->trigger();
        EXPECT_EQ(window->WindowState, wsCreatingArea);
        Drag(s.from, s.to);
        EXPECT_EQ(window->WindowState, wsIdle);
        ASSERT_EQ(record->Areas.Count, s.kind + 1);
        EXPECT_EQ(record->Areas.GetArea(s.kind)->Kind, s.kind);
        EXPECT_EQ(Values(s.kind), s.values) << s.kind;
        EXPECT_EQ(record->Areas.Selected, s.kind);
    }
    EXPECT_EQ(services.Beeps, 0);
    EXPECT_TRUE(window->Modified);

    // A polygon closed by a click on its first vertex.
    window->MenuItem("VAreasAddPolygonItem")->trigger();
    EXPECT_TRUE(window->MenuItem("VAreasAddPolygonItem")->isChecked());
    Click(At(50, 150));
    EXPECT_TRUE(window->PolygonPopupActive());
    Move(At(80, 160));
    Click(At(90, 150));
    Click(At(70, 190));
    EXPECT_TRUE(window->MenuItem("ACompleteItem")->isEnabled());
    // One pixel off in both directions still counts as the first vertex. The click closes the
    // polygon and adds no vertex, so three remain.
    Click(At(51, 151));
    EXPECT_EQ(window->WindowState, wsIdle);
    EXPECT_FALSE(window->PolygonPopupActive());
    ASSERT_EQ(record->Areas.Count, 7);
    EXPECT_EQ(Values(6), (std::vector<int>{50, 150, 90, 150, 70, 190}));

    // A centre handle dragged moves the whole rectangle, relative to where it was.
    Move(At(120, 60));
    // (120, 60) is the middle of the rectangle from (100, 40) to (140, 80), and the centre is its
    // handle 0.
    EXPECT_EQ(window->HoverArea, 2);
    EXPECT_EQ(window->HoverHandle, 0);
    Press(At(120, 60));
    EXPECT_EQ(window->WindowState, wsEditingArea);
    Move(At(125, 63));
    // The same move again must change nothing: the shift of (5, 3) is taken from where the
    // rectangle was at the press. Added up per event it would end at 110 and 46 instead of 105 and
    // 43.
    Move(At(125, 63));
    Release(At(125, 63));
    EXPECT_EQ(Values(2), (std::vector<int>{105, 43, 145, 83}));
    EXPECT_EQ(record->Areas.Selected, 2);

    // Copied before saving, so the reopened project is compared with what was in memory, including
    // the moved rectangle.
    std::vector<std::vector<int>> drawn;
    for (int i = 0; i < record->Areas.Count; ++i) drawn.push_back(Values(i));
    ASSERT_TRUE(window->SaveProject(file));
    TMDIChild* reopened = OpenWindow(file);
    VQuirnRecord* again = Select(reopened, "IR000001");
    ASSERT_TRUE(again);
    ASSERT_EQ(again->Areas.Count, 7);
    for (int i = 0; i < 7; ++i) {
        const VArea* a = again->Areas.GetArea(i);
        EXPECT_EQ(a->Kind, i);
        EXPECT_EQ(std::vector<int>(a->Values, a->Values + a->ValueCount()), drawn[std::size_t(i)]);
    }
    // TearDown deletes only the fixture's own window.
    delete reopened;
}

TEST_F(ViewMouse, PolygonVertexRulesAndPopupCommands)
{
    // One vertex: a click beside it is a new vertex.
    window->VAreasAddAnyItemClick(AREA_POLYGON);
    Click(At(50, 50));
    Click(At(51, 51));
    // Count is the number of coordinates here, two to a vertex, so 4 means two vertices.
    EXPECT_EQ(window->WorkingArea.Count, 4);
    EXPECT_EQ(window->WindowState, wsCreatingArea);
    EXPECT_FALSE(window->MenuItem("ABackItem")->isEnabled());
    // Two vertices: the closing click ends the polygon without an area.
    Click(At(50, 51));
    EXPECT_EQ(window->WindowState, wsIdle);
    EXPECT_EQ(record->Areas.Count, 0);
    EXPECT_EQ(services.Beeps, 1);

    // Outside the image: refused, nothing added.
    window->VAreasAddAnyItemClick(AREA_POLYGON);
    Click(QPoint(origin.x - 5, origin.y + 5));
    EXPECT_EQ(services.Beeps, 2);
    // The command stays active after the refusal, so the clicks that follow start the polygon
    // without choosing it again.
    EXPECT_EQ(window->WorkingArea.Count, 0);

    // Back drops the last vertex; the commands follow the count.
    for (TPoint p : {TPoint(10, 10), TPoint(60, 10), TPoint(60, 60)}) Click(At(p.x, p.y));
    window->ABackItemClick();
    EXPECT_EQ(window->WorkingArea.Count, 4);
    // DownImagePoint follows the last vertex left: without (60, 60) it is (60, 10) again.
    EXPECT_EQ(window->DownImagePoint, TPoint(60, 10));
    EXPECT_FALSE(window->MenuItem("ACompleteItem")->isEnabled());
    EXPECT_TRUE(window->MenuItem("ABackItem")->isEnabled());
    window->ABackItemClick();
    EXPECT_EQ(window->WorkingArea.Count, 2);
    // The only vertex left cannot be dropped, so this beeps, and so does completing a polygon that
    // has just one.
    window->ABackItemClick();
    EXPECT_EQ(services.Beeps, 3);
    window->ACompleteItemClick();
    EXPECT_EQ(services.Beeps, 4);
    EXPECT_EQ(record->Areas.Count, 0);

    // Cancel drops the polygon; the 64th vertex completes it.
    window->VAreasAddAnyItemClick(AREA_POLYGON);
    Click(At(10, 10));
    window->ACancelItemClick();
    EXPECT_EQ(window->WindowState, wsIdle);
    window->VAreasAddAnyItemClick(AREA_POLYGON);
    // A zigzag between y 100 and 120 with x going up by 3. The third vertex, (26, 100), is six
    // pixels from the first and must not close the polygon. The last click completes it by itself,
    // without a click on the first vertex.
    for (int i = 0; i < VArea::MaxVertices; ++i) Click(At(20 + 3 * i, 100 + (i % 2) * 20));
    EXPECT_EQ(window->WindowState, wsIdle);
    ASSERT_EQ(record->Areas.Count, 1);
    EXPECT_EQ(record->Areas.GetArea(0)->VertexCount(), VArea::MaxVertices);
    EXPECT_EQ(services.Beeps, 4);
}

TEST_F(ViewMouse, RefusedShapesBeepAndLeaveTheList)
{
    // A rectangle narrower than two pixels cannot be fitted; an equal area
    // is refused by the list.
    window->VAreasAddAnyItemClick(AREA_RECTANGLE);
    Drag({10, 10}, {11, 40});
    EXPECT_EQ(services.Beeps, 1);
    // The first round adds the point, the second offers an equal one. Only that one beeps, which
    // makes two with the rectangle's.
    for (int round = 0; round < 2; ++round) {
        window->VAreasAddAnyItemClick(AREA_POINT);
        Click(At(5, 5));
    }
    EXPECT_EQ(services.Beeps, 2);
    EXPECT_EQ(record->Areas.Count, 1);
}

TEST_F(ViewMouse, ShiftAtTheReleaseOpensTheEditorOfTheNewArea)
{
    std::vector<std::vector<int>> edited;
    // Takes the place of the editor dialog. It notes the values it is given before changing them,
    // and returning true accepts the change.
    WindowRegistry.Main.EditArea = [&edited](VArea& area, const TRect&, bool edit) {
        EXPECT_TRUE(edit);
        edited.emplace_back(area.Values, area.Values + area.ValueCount());
        area.Values[2] = 60;
        return true;
    };
    // Without Shift the area is only added.
    window->VAreasAddAnyItemClick(AREA_RECTANGLE);
    Drag({10, 10}, {40, 30});
    ASSERT_EQ(record->Areas.Count, 1);
    EXPECT_TRUE(edited.empty());

    // Shift held at the release: the editor opens on the new, selected area
    // and its change is kept.
    window->VAreasAddAnyItemClick(AREA_LINE);
    Press(At(50, 50));
    Move(At(70, 60));
    // Shift is down only in this event, so the modifier has to be read at the release, not at the
    // press.
    Send(QEvent::MouseButtonRelease, At(70, 60), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(record->Areas.Count, 2);
    EXPECT_EQ(record->Areas.Selected, 1);
    EXPECT_EQ(edited, (std::vector<std::vector<int>>{{50, 50, 70, 60}}));
    EXPECT_EQ(Values(1), (std::vector<int>{50, 50, 60, 60}));

    // A shape the list refuses opens nothing, Shift or not.
    window->VAreasAddAnyItemClick(AREA_LINE);
    Press(At(50, 50));
    // The editor has moved the line's end from x 70 to 60, so this line equals the stored one and
    // is refused. Had the change been lost, it would have been added.
    Send(QEvent::MouseButtonRelease, At(60, 60), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(services.Beeps, 1);
    EXPECT_EQ(edited.size(), 1u);
}

TEST_F(ViewMouse, FrameSliderScrubsTheSequence)
{
    VQuirnRecord* sequence = Select(window, "IR000002");
    ASSERT_TRUE(sequence);
    const int width = window->SeqPaintBox->Width();
    ASSERT_GT(width, 40);
    const int count = sequence->Frames.GetCount();
    // As Send, but for the slider's box and with a fixed height. Moves again report the left
    // button as held.
    auto send = [&](QEvent::Type type, int x) {
        const QPoint at(x, 5);
        QMouseEvent e(type, at, window->SeqPaintBox->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->SeqPaintBox, &e);
    };
    // The press is 3 plus half of width - 5, which has to select the middle frame.
    send(QEvent::MouseButtonPress, 3 + (width - 5) / 2);
    EXPECT_EQ(sequence->Frames.GetCurrentIndex(), count / 2);
    // Past either end of the box the drag stays on the last or the first frame.
    send(QEvent::MouseMove, width + 50);
    EXPECT_EQ(sequence->Frames.GetCurrentIndex(), count - 1);
    send(QEvent::MouseMove, -50);
    EXPECT_EQ(sequence->Frames.GetCurrentIndex(), 0);
    send(QEvent::MouseButtonRelease, -50);
    // The move still reports the left button down, so only the release before it can have ended
    // the drag.
    send(QEvent::MouseMove, width - 1);
    EXPECT_EQ(sequence->Frames.GetCurrentIndex(), 0);

    // While playing a click only beeps.
    window->VImageSequencePlayItemClick();
    ASSERT_EQ(window->WindowState, wsPlaying);
    window->SeqPaintBoxMouseDown(width - 1);
    EXPECT_EQ(services.Beeps, 1);
    EXPECT_EQ(sequence->Frames.GetCurrentIndex(), 0);
    EXPECT_FALSE(window->SliderDragging);
    window->VImageSequenceStopItemClick();

    // A box too narrow to divide gives the first frame.
    sequence->Frames.SetCurrentIndex(5);
    window->SeqPaintBox->resize(5, window->SeqPaintBox->height());
    window->SeqPaintBoxMouseDown(100);
    EXPECT_EQ(sequence->Frames.GetCurrentIndex(), 0);
}

TEST_F(ViewMouse, DetailsCommandWaitsForTheDialogAndHandsItTheSelectedThermogram)
{
    window->RefreshMenu();
    EXPECT_FALSE(window->MenuItem("VImageDetailsItem")->isEnabled());
    const VQuirnRecord* shown = nullptr;
    // Setting the handler does not enable the command by itself; the menu has to be refreshed
    // after it.
    WindowRegistry.Main.ShowScanDetails = [&](const VQuirnRecord& r) { shown = &r; };
    window->RefreshMenu();
    ASSERT_TRUE(window->MenuItem("VImageDetailsItem")->isEnabled());
    window->MenuItem("VImageDetailsItem")->trigger();
    // Compares addresses: the handler must get the selected record itself, not a copy.
    EXPECT_EQ(shown, record);
}
