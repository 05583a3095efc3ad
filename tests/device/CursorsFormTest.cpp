// The cursors dialog: its buttons by the number of cursors and the choice,
// Clear and Remove keeping the main cursor, cursors added and edited in the
// area editor, and a caller's list changed only by OK.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>

#include "analysis/EditAreaForm.h"
#include "core/settings/Preferences.h"
#include "device/CursorsForm.h"
#include "device/DeviceSettingsForm.h"
#include "device/StringGrid.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/WhenModal.h"
#include "tests/support/TestApplication.h"
#include "view/WindowRegistry.h"

namespace {

// The tests build their cursors from this helper through Points(), give the list to the dialog,
// press its buttons and compare the list and the grid. A point area keeps x and y as its first two
// values, hence Count 2.
VArea Point(int x, int y)
{
    VArea a(AREA_POINT);
    a.Visible = true;
    a.Count = 2;
    a.Values[0] = x;
    a.Values[1] = y;
    return a;
}

// Cursor i sits at (10 + i, 20 + i), so after a removal the x of an entry tells which cursor it
// was: 13 is the one that started at index 3.
VAreasList Points(int count)
{
    VAreasList list;
    for (int i = 0; i < count; ++i) {
        VArea a = Point(10 + i, 20 + i);
        list.Add(a, false);
    }
    return list;
}

class CursorsFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        // The area editor and the settings window are created too, because Add and Edit open the
        // first and the second opens the cursors dialog.
        Application->CreateForm(EditAreaForm);
        Application->CreateForm(DeviceSettingsForm);
        Application->CreateForm(CursorsForm);
        form = CursorsForm;
    }
    void TearDown() override { Application->DestroyForms(); }

    void ShowWith(int count)
    {
        // The list is replaced directly, without a refresh call, so the dialog is hidden first and
        // filled again by Show.
        form->Hide();
        form->Cursors = Points(count);
        form->Show();
    }
    // The enabled state of Add, Edit, Remove and Clear.
    std::string Buttons() const
    {
        std::string s;
        for (QPushButton* b : {form->AddBtn, form->EditBtn, form->RemoveBtn, form->ClearBtn})
            s += b->isEnabled() ? '1' : '0';
        return s;
    }

    ScriptedServices services;
    TCursorsForm* form = nullptr;
};

TEST_F(CursorsFormTest, ButtonsFollowTheCountAndTheChosenRow)
{
    const struct {
        int count, row;
        // One digit for each button, 1 for enabled. Clear needs a cursor besides the main one,
        // Remove needs such a cursor chosen, and Add goes off at 32 cursors. Row -1 leaves the
        // choice as Show made it.
        const char* buttons;  // Add, Edit, Remove, Clear
    } cases[] = {
        {0, -1, "1000"}, {1, -1, "1100"}, {5, -1, "1101"}, {5, 3, "1111"}, {32, 31, "0111"},
    };
    for (const auto& c : cases) {
        ShowWith(c.count);
        if (c.row >= 0) SelectDataRow(form->CursorsStringGrid, c.row);
        EXPECT_EQ(Buttons(), c.buttons) << c.count << " " << c.row;
        // Row 0 holds the headings and at least one data row remains, so an empty list still has
        // two rows.
        EXPECT_EQ(form->CursorsStringGrid->rowCount(), c.count < 1 ? 2 : c.count + 1);
    }
    // The main cursor's row: Edit but no Remove.
    SelectDataRow(form->CursorsStringGrid, 0);
    EXPECT_EQ(form->Selected, 0);
    // The 32 cursors of the last case are still shown, which is why Add is off here.
    EXPECT_EQ(Buttons(), "0101");
    // An empty list shows one empty row.
    ShowWith(0);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Cell(form->CursorsStringGrid, c, 1), "");
}

TEST_F(CursorsFormTest, EveryColumnShowsWithinTheGrid)
{
    for (const int count : {1, 32}) {
        ShowWith(count);
        QTableWidget* grid = form->CursorsStringGrid;
        // Lets pending layout finish, since the viewport and column widths are measured right
        // after it.
        QCoreApplication::processEvents();
        const int room = grid->viewport()->width();
        for (int c = 0; c < 3; ++c) {
            const int right = grid->columnViewportPosition(c) + grid->columnWidth(c);
            EXPECT_LE(right, room) << "column " << c << " of " << count;
            const QTableWidgetItem* head = grid->item(0, c);
            // Headings are ordinary items of row 0, so their text is measured with the item's own
            // font, plus 6 pixels to spare.
            EXPECT_LE(QFontMetrics(head->font()).horizontalAdvance(head->text()) + 6, grid->columnWidth(c))
                << head->text().toStdString();
        }
    }
}

TEST_F(CursorsFormTest, RemoveAndClearKeepTheMainCursor)
{
    ShowWith(5);
    // SelectDataRow counts cursors from 0, while Cell takes the grid row with the headings as row
    // 0. Cursor 2, with x 12, is therefore in grid row 3.
    EXPECT_EQ(Cell(form->CursorsStringGrid, 1, 3), "12");
    SelectDataRow(form->CursorsStringGrid, 2);
    form->RemoveBtnClick();
    ASSERT_EQ(form->Cursors.Count, 4);
    EXPECT_EQ(form->Cursors.Areas[2].Values[0], 13);
    // The index column is numbered again after the removal: the last of four cursors shows 3.
    EXPECT_EQ(Cell(form->CursorsStringGrid, 0, 4), "3");
    // Remove on the main cursor does nothing.
    SelectDataRow(form->CursorsStringGrid, 0);
    form->RemoveBtnClick();
    EXPECT_EQ(form->Cursors.Count, 4);

    form->ClearBtnClick();
    ASSERT_EQ(form->Cursors.Count, 1);
    EXPECT_EQ(form->Cursors.Areas[0].Values[0], 10);
    EXPECT_EQ(form->CursorsStringGrid->rowCount(), 2);
    EXPECT_EQ(Buttons(), "1100");
}

TEST_F(CursorsFormTest, AddAndEditGoThroughTheAreaEditorWithTheKindLockedInTheCameraImage)
{
    ShowWith(0);
    bool kindLocked = false;
    QString startX;
    // The new cursor starts in the middle; 700 lies beyond the 640-pixel image.
    WhenModal(EditAreaForm, [&] {
        // The values are only noted here and checked after the editor has closed. The action must
        // be set up before AddBtnClick, which does not return until the editor is done.
        kindLocked = !EditAreaForm->AreaTypeCB->isEnabled();
        startX = EditAreaForm->PointXEdit->text();
        EditAreaForm->PointXEdit->setText("700");
        // Setting the text from code does not move the focus, so the handler that reads and limits
        // the field is called by hand. It brings 700 down to 639, the last column.
        EditAreaForm->AnyEditExit(EditAreaForm->PointXEdit);
        EditAreaForm->OkBtn->click();
    });
    form->AddBtnClick();
    EXPECT_TRUE(kindLocked);
    EXPECT_EQ(startX, "320");
    ASSERT_EQ(form->Cursors.Count, 1);
    EXPECT_EQ(form->Cursors.Areas[0].Values[0], 639);
    EXPECT_EQ(form->Cursors.Areas[0].Values[1], 240);

    WhenModal(EditAreaForm, [&] {
        EditAreaForm->PointYEdit->setText("17");
        EditAreaForm->AnyEditExit(EditAreaForm->PointYEdit);
        EditAreaForm->OkBtn->click();
    });
    // With one cursor in the list Edit needs no selection step; it works on the cursor just added.
    form->EditBtnClick();
    EXPECT_EQ(form->Cursors.Areas[0].Values[1], 17);
    EXPECT_EQ(Cell(form->CursorsStringGrid, 2, 1), "17");

    // Cancel in the editor changes nothing.
    WhenModal(EditAreaForm, [&] { EditAreaForm->CancelBtn->click(); });
    form->AddBtnClick();
    EXPECT_EQ(form->Cursors.Count, 1);
}

TEST_F(CursorsFormTest, TheCallersCursorsChangeOnlyWithOk)
{
    TDeviceSettingsForm* settings = DeviceSettingsForm;
    // The button handler lends the dialog the settings' list and takes the result back only after
    // OK. The first round clears the list and cancels, so five cursors must remain.
    settings->Settings.AreasList = Points(5);
    WhenModal(form, [&] {
        form->ClearBtnClick();
        form->CancelBtn->click();
    });
    settings->OSDCursorsButtonClick();
    EXPECT_EQ(settings->Settings.AreasList.Count, 5);

    WhenModal(form, [&] {
        SelectDataRow(form->CursorsStringGrid, 4);
        form->RemoveBtnClick();
        form->OkBtn->click();
    });
    settings->OSDCursorsButtonClick();
    // Four cursors are left only if the second opening started again from the caller's five, not
    // from the list cleared before. The removed one was the last, so the list now ends with x 13.
    ASSERT_EQ(settings->Settings.AreasList.Count, 4);
    EXPECT_EQ(settings->Settings.AreasList.Areas[3].Values[0], 13);
}

}  // namespace
