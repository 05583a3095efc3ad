// The area editor: the bounds of every coordinate, the OK rule of each
// kind, the polygon list, the area's own emissivity, and the hook through
// which the project window's area commands show it.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <cfloat>

#include "analysis/EditAreaForm.h"
#include "core/records/QuirnRecord.h"
#include "tests/analysis/ToolWindowSupport.h"

// Drives the area editor directly for most of its cases: a test puts an area into the form, types
// into its edits through the exit handler, then checks the stored coordinates, the text shown and
// whether OK is enabled. The coordinates sit in one array, Area.Values, whose slots each kind
// reads in its own way, so a change of kind can reuse them. The last test goes through the project
// window's commands instead and answers the dialog from a timer.
class EditAreaFormTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(EditAreaForm);
        form = EditAreaForm;
        form->ApplyLanguage();
        // Mode 0 lets the kind be changed; mode 1 fixes it. The bounds are exclusive for
        // positions, so x ends at 639 and y at 479, while a size may reach the full 640 or 480.
        form->Mode = 0;
        form->Bounds = TRect(0, 0, 640, 480);
    }
    // Count grows with each value copied, so an empty list leaves an area without coordinates,
    // which is how the polygon test begins. The two refreshes then bring the edits, the OK button
    // and the polygon list in line with the area.
    void Start(VAreaKind kind, const std::vector<int>& values)
    {
        form->Area = VArea(static_cast<byte>(kind));
        form->Area.Count = 0;
        for (int v : values) form->Area.Values[form->Area.Count++] = v;
        form->RefreshParams();
        form->RefreshPolygon();
    }
    // Setting the text from code moves no focus, so the exit handler is called by hand; that call
    // is what reads, bounds and stores the value.
    void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        form->AnyEditExit(edit);
    }
    static std::string Text(QLineEdit* edit) { return edit->text().toStdString(); }
    TEditAreaForm* form = nullptr;
};

TEST_F(EditAreaFormTest, CoordinatesAndSizesAreBoundedByTheImage)
{
    // Each row edits one value of 10, 10, 20, 11. A value can be stored and still block OK: typing
    // 11 as the line's X1 leaves a line from 10,10 to 11,11, which is refused. Square sides and
    // ellipse axes are raised to 2, but a circle's diameter is only cut from above, so 1 and -3
    // stay with OK disabled. Squares and circles stop at 480, the shorter side of the image.
    struct Case {
        VAreaKind kind;
        QLineEdit* TEditAreaForm::*edit;
        const char* typed;
        int index;     // coordinate written
        int expected;  // its value after
        bool ok;       // OK enabled after
    } cases[] = {
        {AREA_POINT, &TEditAreaForm::PointXEdit, "3000", 0, 639, true},
        {AREA_POINT, &TEditAreaForm::PointXEdit, "-5", 0, 0, true},
        {AREA_POINT, &TEditAreaForm::PointYEdit, "480", 1, 479, true},
        {AREA_LINE, &TEditAreaForm::LineX1Edit, "11", 2, 11, false},
        {AREA_RECTANGLE, &TEditAreaForm::RectangleY1Edit, "1000", 3, 479, true},
        {AREA_SQUARE, &TEditAreaForm::SquareAEdit, "1", 2, 2, true},
        {AREA_SQUARE, &TEditAreaForm::SquareAEdit, "700", 2, 480, true},
        {AREA_ELLIPSE, &TEditAreaForm::EllipseDHEdit, "0", 2, 2, true},
        {AREA_ELLIPSE, &TEditAreaForm::EllipseDHEdit, "900", 2, 640, true},
        {AREA_ELLIPSE, &TEditAreaForm::EllipseDVEdit, "900", 3, 480, true},
        {AREA_CIRCLE, &TEditAreaForm::CircleDEdit, "1", 2, 1, false},
        {AREA_CIRCLE, &TEditAreaForm::CircleDEdit, "-3", 2, -3, false},
        {AREA_CIRCLE, &TEditAreaForm::CircleDEdit, "600", 2, 480, true},
    };
    for (const Case& c : cases) {
        Start(c.kind, {10, 10, 20, 11});
        // The table holds member pointers, which are resolved here against the form this test
        // created.
        QLineEdit* edit = form->*c.edit;
        Type(edit, c.typed);
        EXPECT_EQ(form->Area.Values[c.index], c.expected) << c.typed;
        EXPECT_EQ(Text(edit), std::to_string(c.expected)) << c.typed;
        EXPECT_EQ(form->OkBtn->isEnabled(), c.ok) << c.typed;
    }
    // Text that is no whole number changes nothing and stays, refused.
    Start(AREA_POINT, {7, 8});
    for (const char* typed : {"abc", "1.5", "", "+-3"}) {
        Type(form->PointXEdit, typed);
        EXPECT_EQ(form->Area.Values[0], 7) << typed;
        EXPECT_EQ(Text(form->PointXEdit), typed) << typed;
    }
}

TEST_F(EditAreaFormTest, EveryPageShowsTheSameCoordinatesAndAKindChangeKeepsThem)
{
    // The last area edited is where a new one starts.
    Start(AREA_RECTANGLE, {100, 50, 40, 90});
    // The kind's number is also its page index and its row in the type box.
    EXPECT_EQ(form->Notebook->currentIndex(), AREA_RECTANGLE);
    EXPECT_EQ(Text(form->CircleX0Edit), "100");
    // Slot 3 holds 90 and appears on the ellipse page too, although the rectangle page is the one
    // open.
    EXPECT_EQ(Text(form->EllipseDVEdit), "90");
    form->AreaTypeCB->setCurrentIndex(AREA_CIRCLE);
    form->AreaTypeCBChange();
    EXPECT_EQ(form->Area.Kind, AREA_CIRCLE);
    EXPECT_EQ(form->Notebook->currentIndex(), AREA_CIRCLE);
    EXPECT_EQ(Text(form->CircleX0Edit), "100");
    EXPECT_EQ(Text(form->CircleY0Edit), "50");
    // Slot 2 was the rectangle's X1 and is now read as the diameter.
    EXPECT_EQ(Text(form->CircleDEdit), "40");
    EXPECT_EQ(form->height(), 140);

    // In edit mode the kind is fixed.
    form->Mode = 1;
    form->RefreshParams();
    EXPECT_FALSE(form->AreaTypeCB->isEnabled());
    // Code can still move a disabled box, so the handler itself has to ignore the change in mode
    // 1.
    form->AreaTypeCB->setCurrentIndex(AREA_POINT);
    form->AreaTypeCBChange();
    EXPECT_EQ(form->Area.Kind, AREA_CIRCLE);
}

TEST_F(EditAreaFormTest, PolygonListHoldsAtMost64VerticesAndNeedsThree)
{
    Start(AREA_POLYGON, {});
    EXPECT_EQ(form->height(), 230);
    EXPECT_FALSE(form->PolygonListBox->isEnabled());
    auto add = [this](int x, int y) {
        Type(form->PolygonXEdit, std::to_string(x).c_str());
        Type(form->PolygonYEdit, std::to_string(y).c_str());
        form->PolyPointAddBtnClick();
    };
    add(10, 10);
    add(5000, 20);
    EXPECT_EQ(form->PolygonListBox->count(), 2);
    // The 5000 was cut to 639 when the edit was left, before the vertex was added. List rows are
    // numbered from 1.
    EXPECT_EQ(form->PolygonListBox->item(1)->text().toStdString(), "2) 639,20");
    EXPECT_FALSE(form->OkBtn->isEnabled());
    add(30, 40);
    EXPECT_TRUE(form->OkBtn->isEnabled());

    // Removing vertex 1 of the triangle moves 2 and 3 down; two are too few.
    form->PolygonListBox->setCurrentRow(0);
    form->PolygonListBoxClick();
    EXPECT_TRUE(form->PolyPointRemBtn->isEnabled());
    form->PolyPointRemBtnClick();
    ASSERT_EQ(form->PolygonListBox->count(), 2);
    EXPECT_EQ(form->PolygonListBox->item(0)->text().toStdString(), "1) 639,20");
    EXPECT_EQ(form->PolygonListBox->item(1)->text().toStdString(), "2) 30,40");
    // Count is in coordinates, two to a vertex, so two vertices give 4.
    EXPECT_EQ(form->Area.Count, 4);
    EXPECT_FALSE(form->OkBtn->isEnabled());

    // Two vertices are present, and i from 2 to 62 adds 61 more, making 63, one below the limit.
    for (int i = 2; i < 63; ++i) add(i, i);
    EXPECT_EQ(form->Area.VertexCount(), 63);
    EXPECT_TRUE(form->PolyPointAddBtn->isEnabled());
    add(1, 2);
    EXPECT_EQ(form->Area.VertexCount(), 64);
    EXPECT_FALSE(form->PolyPointAddBtn->isEnabled());
    // Even a click that slips through adds nothing past the last slot.
    form->PolyPointAddBtnClick();
    EXPECT_EQ(form->Area.Count, 128);
}

TEST_F(EditAreaFormTest, OwnEmissivityIsBoundedAndComesBackWhenCheckedAgain)
{
    Start(AREA_POINT, {1, 1});
    EXPECT_FALSE(form->EmisCB->isChecked());
    EXPECT_FALSE(form->EmisEdit->isEnabled());
    form->EmisCB->click();
    EXPECT_FLOAT_EQ(form->Area.Emissivity, 1.0f);
    EXPECT_EQ(Text(form->EmisEdit), "1.000");
    struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"1.5", "1.000"}, {"0.01", "0.050"}, {"0.8", "0.800"}, {"x", "x"}};
    for (const auto& c : cases) {
        form->EmisEdit->setText(c.typed);
        form->EmisEditExit();
        EXPECT_EQ(Text(form->EmisEdit), c.shown) << c.typed;
    }
    EXPECT_FLOAT_EQ(form->Area.Emissivity, 0.8f);
    form->EmisCB->click();
    // FLT_MAX marks an area without an emissivity of its own, hence the exact comparison.
    EXPECT_EQ(form->Area.Emissivity, FLT_MAX);
    EXPECT_EQ(Text(form->EmisEdit), "");
    EXPECT_FALSE(form->EmisEdit->isEnabled());
    form->EmisCB->click();
    // The area's field was overwritten by the marker, so 0.8 has to come back from a value the
    // form remembers. The refused "x" did not disturb it.
    EXPECT_FLOAT_EQ(form->Area.Emissivity, 0.8f);
    EXPECT_EQ(Text(form->EmisEdit), "0.800");
}

TEST_F(EditAreaFormTest, EnterAreaCommandAddsTheAreaWithAllItsCoordinates)
{
    VQuirnRecord* record = Select("IR000001");
    ASSERT_TRUE(record);
    const int before = record->Areas.Count;
    // A point left in the editor becomes a rectangle: the rectangle must go
    // back with its four coordinates, not the point's two.
    form->Area = VArea(AREA_POINT);
    // The command does not return until the dialog is closed, so the answers are queued first and
    // run inside the dialog's event loop. Queued after the call, they would never be reached.
    QTimer::singleShot(0, [this] {
        EXPECT_TRUE(form->AreaTypeCB->isEnabled());
        form->AreaTypeCB->setCurrentIndex(AREA_RECTANGLE);
        form->AreaTypeCBChange();
        Type(form->RectangleX0Edit, "20");
        Type(form->RectangleY0Edit, "30");
        Type(form->RectangleX1Edit, "500");  // beyond the 384-pixel frame
        Type(form->RectangleY1Edit, "60");
        form->OkBtn->click();
    });
    window->VAreasEnterAreaItemClick();
    ASSERT_EQ(record->Areas.Count, before + 1);
    // The added area is expected to become the selected one, which the edit command below relies
    // on.
    const VArea* added = record->Areas.GetSelected();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->Kind, AREA_RECTANGLE);
    EXPECT_EQ(added->Count, 4);
    EXPECT_EQ(std::vector<int>(added->Values, added->Values + 4), (std::vector<int>{20, 30, 383, 60}));
    EXPECT_TRUE(window->Modified);

    // Edit mode opens on the selected area; Cancel changes nothing.
    window->Modified = false;
    QTimer::singleShot(0, [this] {
        EXPECT_FALSE(form->AreaTypeCB->isEnabled());
        EXPECT_EQ(Text(form->RectangleX1Edit), "383");
        // The typed 100 reaches only the editor's own area; after Cancel the record must still
        // hold 383 and the window stay unmodified.
        Type(form->RectangleX1Edit, "100");
        form->CancelBtn->click();
    });
    window->VAreasEditSelectedItemClick();
    EXPECT_EQ(record->Areas.GetSelected()->Values[2], 383);
    EXPECT_FALSE(window->Modified);
}
