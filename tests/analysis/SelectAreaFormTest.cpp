// The selected-areas window over the sample project: its rows and marks,
// the mark clicks that show and hide areas, the details of the chosen row in
// the length and temperature units, and its empty state; the perimeter and
// surface texts of every kind of area as a table.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <cmath>
#include <string>

#include "analysis/SelectAreaForm.h"
#include "core/records/QuirnRecord.h"
#include "core/text/Units.h"
#include "platform/base/Numeric.h"
#include "tests/analysis/ToolWindowSupport.h"
#include "view/draw/BoxIcons.h"

namespace {

VArea MakeArea(VAreaKind kind, std::initializer_list<int> values)
{
    VArea area(static_cast<byte>(kind));
    area.Count = 0;
    for (int v : values) area.Values[area.Count++] = v;
    return area;
}

double Number(const std::string& text) { return text.empty() ? -1.0 : std::stod(text); }

}  // namespace

TEST(AreaDetailTexts, PerimeterAndSurfaceFollowTheScaleAndTheUnit)
{
    struct Case {
        VArea area;
        const char *perimeter, *surface;  // at 1 mm per pixel, in millimetres
    } cases[] = {
        {MakeArea(AREA_POINT, {5, 5}), "", ""},
        {MakeArea(AREA_LINE, {0, 0, 30, 40}), "50.00", ""},
        {MakeArea(AREA_RECTANGLE, {10, 10, 30, 20}), "60.00", "200.0"},
        {MakeArea(AREA_SQUARE, {50, 50, 10}), "40.00", "100.0"},
        {MakeArea(AREA_ELLIPSE, {50, 50, 20, 10}), "48.47", "157.1"},
        {MakeArea(AREA_CIRCLE, {50, 50, 20}), "62.83", "314.2"},
        {MakeArea(AREA_POLYGON, {0, 0, 40, 0, 0, 30}), "120.0", nullptr},
        {MakeArea(AREA_FULLFRAME, {}), "0.00000", "0.00000"},
    };
    for (const Case& c : cases) {
        const VArea& a = c.area;
        const std::string name = a.GetDescription();
        EXPECT_EQ(AreaPerimeterText(a, 1.0f, luMillimetre), c.perimeter) << name;
        if (c.surface) {
            EXPECT_EQ(AreaSurfaceText(a, 1.0f, luMillimetre), c.surface) << name;
        }
        // Half a millimetre per pixel: half the perimeter, a quarter of the surface.
        const double p = Number(AreaPerimeterText(a, 1.0f, luMillimetre));
        const double s = Number(AreaSurfaceText(a, 1.0f, luMillimetre));
        if (p > 0) {
            EXPECT_NEAR(Number(AreaPerimeterText(a, 0.5f, luMillimetre)), p / 2, 0.01) << name;
        }
        if (s > 0) {
            EXPECT_NEAR(Number(AreaSurfaceText(a, 0.5f, luMillimetre)), s / 4, 0.1) << name;
        }
        // Pixels count as pixels at any scale.
        EXPECT_EQ(AreaPerimeterText(a, 0.5f, luPixel), AreaPerimeterText(a, 1.0f, luMillimetre)) << name;
        EXPECT_EQ(AreaSurfaceText(a, 0.25f, luPixel), AreaSurfaceText(a, 1.0f, luMillimetre)) << name;
    }
    // Square units: 254 mm is 10 in., 254 x 254 mm^2 are 100 in.^2.
    const VArea square = MakeArea(AREA_SQUARE, {200, 200, 254});
    EXPECT_EQ(AreaPerimeterText(square, 1.0f, luInch), "40.00");
    EXPECT_EQ(AreaSurfaceText(square, 1.0f, luInch), "100.0");
    EXPECT_EQ(AreaSurfaceText(square, 10.0f, luCentimetre), "64516");
}

class SelectAreaFormTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        WindowRegistry.Main.Boxes = &boxes;
        AddBoxIcons(boxes);
        Application->CreateForm(SelectAreaForm);
        form = SelectAreaForm;
        form->ApplyLanguage();
    }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < form->AreasListBox->count(); ++i)
            rows.push_back(form->AreasListBox->item(i)->text().toStdString());
        return rows;
    }
    std::vector<int> Marks(const VQuirnRecord& record) const
    {
        std::vector<int> marks;
        for (int i = 0; i < form->AreasListBox->count(); ++i) marks.push_back(AreaRowMark(record, i));
        return marks;
    }
    void ClickRow(int row, int x)
    {
        form->AreasListBoxMouseDown(x);
        form->AreasListBox->setCurrentRow(row);
        form->AreasListBoxClick();
    }
    static std::string Text(const QLabel* label) { return label->text().toStdString(); }
    TImageList boxes{BoxIconSize, BoxIconSize};
    TSelectAreaForm* form = nullptr;
};

TEST_F(SelectAreaFormTest, RowsMarksAndTheWholeImageMark)
{
    VQuirnRecord* record = Select("IR000001");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->Areas.Count, 4);
    form->RefreshRecord();
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "Whole image");
    EXPECT_EQ(rows[1], "1) " + record->Areas.GetArea(0)->GetDescription());
    EXPECT_EQ(rows[4].substr(0, 3), "4) ");
    // The sample's areas are all visible, the first one selected.
    EXPECT_EQ(form->AreasListBox->currentRow(), 1);
    EXPECT_EQ(Marks(*record), (std::vector<int>{8, 2, 2, 2, 2}));

    // The mark of row 0: any visible hides all, then none visible shows all.
    ClickRow(0, 10);
    EXPECT_EQ(Marks(*record), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(record->Areas.GetSelected(), nullptr);
    EXPECT_TRUE(form->AreasListBox->currentRow() == 0);
    ClickRow(0, 10);
    EXPECT_EQ(Marks(*record), (std::vector<int>{8, 2, 2, 2, 2}));
    // The mark of a row toggles that area; a click on the text only chooses it.
    ClickRow(3, 3);
    EXPECT_EQ(Marks(*record), (std::vector<int>{9, 2, 2, 0, 2}));
    EXPECT_EQ(record->Areas.Selected, 2);
    ClickRow(2, 19);
    EXPECT_EQ(Marks(*record), (std::vector<int>{9, 2, 2, 0, 2}));
    EXPECT_EQ(record->Areas.Selected, 1);
    EXPECT_EQ(form->AreasListBox->currentRow(), 2);

    // A double click on the text opens the editor on the chosen area, on
    // the mark it toggles.
    int edits = 0;
    WindowRegistry.Main.EditArea = [&](VArea& area, const TRect&, bool edit) {
        ++edits;
        EXPECT_TRUE(edit);
        EXPECT_EQ(area, *record->Areas.GetArea(1));
        return false;
    };
    form->AreasListBoxMouseDown(40);
    form->AreasListBoxDblClick();
    EXPECT_EQ(edits, 1);
    form->AreasListBoxMouseDown(5);
    form->AreasListBoxDblClick();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(Marks(*record), (std::vector<int>{9, 2, 0, 0, 2}));

    // Rows follow the list: fewer areas, fewer rows; none, no marks.
    window->VAreasRemoveItemClick();
    EXPECT_EQ(Rows().size(), 4u);
    services.Answers.push_back(IDOK);
    window->VAreasRemoveAllItemClick();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Whole image"}));
    EXPECT_EQ(Marks(*record), (std::vector<int>{-1}));
    for (QPushButton* b : {form->RemAllBtn, form->EditBtn, form->RemoveBtn, form->UnselectBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(form->AddBtn->isEnabled());
}

TEST_F(SelectAreaFormTest, DetailsOfTheChosenRowInTheUnits)
{
    VQuirnRecord* record = Select("IR000001");
    ASSERT_TRUE(record);
    form->RefreshRecord();
    // The rectangle: its own statistics; the sample scale is 1 mm per pixel.
    EXPECT_EQ(Text(form->EmisPanel), "0.950");
    EXPECT_EQ(Text(form->PerimLabel), "Perimeter:");
    EXPECT_EQ(Text(form->PerimPanel), AreaPerimeterText(*record->Areas.GetArea(0), 1.0f, luMillimetre));
    EXPECT_FALSE(Text(form->AreaPanel).empty());
    EXPECT_EQ(Text(form->TMaxPanel), TemperatureToText(window->Statistics.Max, tuCelsius, -1, false));
    EXPECT_EQ(Text(form->PosMaxPanel),
              std::to_string(window->Statistics.MaxPos.x) + "," + std::to_string(window->Statistics.MaxPos.y));
    EXPECT_EQ(Text(form->TAvgUnitLabel), "°C");
    EXPECT_EQ(Text(form->PerimUnitLabel), "mm");
    EXPECT_EQ(Text(form->AreaUnitLabel), "mm^2");

    // The line: its length under its own label, no surface.
    form->AreasListBox->setCurrentRow(3);
    form->RefreshChild();
    ASSERT_EQ(record->Areas.GetSelected()->Kind, AREA_LINE);
    EXPECT_EQ(Text(form->PerimLabel), "Length:");
    EXPECT_EQ(Text(form->PerimPanel), "320.0");
    EXPECT_EQ(Text(form->AreaPanel), "");
    // The ellipse has an emissivity of its own.
    form->AreasListBox->setCurrentRow(4);
    form->RefreshChild();
    EXPECT_EQ(Text(form->EmisPanel), "0.900");
    // Row 0: the whole image, the record's emissivity, no geometry.
    form->UnselectBtnClick();
    EXPECT_EQ(form->AreasListBox->currentRow(), 0);
    EXPECT_EQ(Text(form->EmisPanel), "0.950");
    EXPECT_EQ(Text(form->PerimPanel), "");
    EXPECT_EQ(Text(form->AreaPanel), "");
    EXPECT_FALSE(Text(form->TMinPanel).empty());

    // Half a millimetre per pixel in inches.
    form->AreasListBox->setCurrentRow(3);
    form->RefreshChild();
    Preferences.GeneralPrefs.DistUnit = luInch;
    record->MeasureParams.Scale = 0.5f;
    form->RefreshRecord();
    EXPECT_EQ(Text(form->PerimUnitLabel), "in.");
    EXPECT_EQ(Text(form->AreaUnitLabel), "in.^2");
    EXPECT_EQ(Text(form->PerimPanel), "6.299");

    // A raw view: whole counts, no temperature unit.
    window->ImageDisplayTypeRBClick(2);
    ASSERT_NE(window->DisplayType, 0);
    form->RefreshRecord();
    ASSERT_TRUE(window->Statistics.Valid);
    EXPECT_EQ(Text(form->TMaxPanel), std::to_string(TruncToInt(window->Statistics.Max)));
    EXPECT_EQ(Text(form->TAvgUnitLabel), "");
}

TEST_F(SelectAreaFormTest, WithoutProjectWindowEverythingIsEmptyAndDisabled)
{
    ASSERT_TRUE(Select("IR000001"));
    form->RefreshRecord();
    ASSERT_EQ(form->AreasListBox->count(), 5);
    NoProjectWindow();
    form->RefreshRecord();
    EXPECT_EQ(form->AreasListBox->count(), 0);
    for (QLabel* l : {form->EmisPanel, form->PerimPanel, form->AreaPanel, form->TMinPanel, form->TMaxPanel,
                      form->TAvgPanel, form->PosMinPanel, form->PosMaxPanel, form->TMinUnitLabel})
        EXPECT_EQ(Text(l), "") << l->objectName().toStdString();
    for (QPushButton* b : {form->AddBtn, form->EditBtn, form->RemoveBtn, form->RemAllBtn, form->UnselectBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Handlers do nothing.
    form->AreasListBoxMouseDown(10);
    form->AreasListBoxClick();
    form->RefreshChild();
    EXPECT_TRUE(window->GetSelectedRecord()->Areas.GetArea(0)->Visible);
}
