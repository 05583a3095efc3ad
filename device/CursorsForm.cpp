/*
 * Lets the user add, edit and remove cursors in the dialog's own list. Each change follows the
 * same path: alter Cursors, rebuild the grid from it, then restore the selected row and the button
 * states. Selected is a list index, one less than the grid row, because row 0 holds the column
 * titles. The area editor is reached through a callback in WindowRegistry, which may be unset.
 */
#include "device/CursorsForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/text/LanguageList.h"
#include "device/StringGrid.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TCursorsForm* CursorsForm = nullptr;

namespace {

// The camera's image, right and bottom exclusive.
const TRect kImage(0, 0, 640, 480);

QString Text(int id) { return QString::fromStdString(LanguageText(id)); }

}  // namespace

TCursorsForm::TCursorsForm()
{
    setObjectName("CursorsForm");
    SetCaption("Cursors");
    CursorsStringGrid = NewStringGrid(this, 3, 2, 1);
    CursorsStringGrid->setObjectName("CursorsStringGrid");
    // The three columns share the grid's width, so Y shows beside X.
    CursorsStringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    AddBtn = new QPushButton("Add...", this);
    EditBtn = new QPushButton("Edit..", this);
    RemoveBtn = new QPushButton("Remove", this);
    ClearBtn = new QPushButton("Clear", this);
    OkBtn = new QPushButton("OK", this);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {AddBtn, EditBtn, RemoveBtn, ClearBtn}) side->addWidget(b);
    side->addStretch();
    side->addWidget(OkBtn);
    side->addWidget(CancelBtn);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(CursorsStringGrid);
    layout->addLayout(side);
    resize(360, 320);

    // The member pointer is captured by value, so the connection does not depend on this lambda's
    // arguments once the constructor has returned.
    auto click = [this](QPushButton* b, void (TCursorsForm::*handler)()) {
        QObject::connect(b, &QPushButton::clicked, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    };
    click(AddBtn, &TCursorsForm::AddBtnClick);
    click(EditBtn, &TCursorsForm::EditBtnClick);
    click(RemoveBtn, &TCursorsForm::RemoveBtnClick);
    click(ClearBtn, &TCursorsForm::ClearBtnClick);
    // Also reports moves made by the program, not just the user's; CursorsStringGridSelectCell
    // ignores a row that is already selected.
    QObject::connect(CursorsStringGrid, &QTableWidget::currentCellChanged, [this](int row, int, int, int) {
        RunGuarded([this, row] { CursorsStringGridSelectCell(row); });
    });
    QObject::connect(OkBtn, &QPushButton::clicked, [this] { SetModalResult(mrOk); });
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });
}

void TCursorsForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::Cursors, this, [this] { ApplyLanguage(); });
}

void TCursorsForm::FormShow()
{
    // Each showing starts at the main cursor. The grid must have its rows before UpdateButtons
    // selects one of them.
    Selected = 0;
    FillGrid();
    UpdateButtons();
}

void TCursorsForm::FillGrid()
{
    // Rows that go or come are no choice of the user's.
    const QSignalBlocker quiet(CursorsStringGrid);
    const int count = Cursors.InUse();
    // Three cursors need four rows. An empty list keeps one data row, which the next line blanks
    // because the loop would not overwrite its old text.
    SetGridRows(CursorsStringGrid, count < 1 ? 2 : count + 1);
    for (int c = 0; c < 3; ++c) SetCell(CursorsStringGrid, c, 1, "");
    for (int i = 0; i < count; ++i) {
        const VArea& area = Cursors.Areas[i];
        // An area of another kind, or one with fewer than two values, keeps its row but shows no
        // coordinates, so row and list index stay in step.
        const bool point = area.Kind == AREA_POINT && area.ValueCount() >= 2;
        SetCell(CursorsStringGrid, 0, i + 1, i == 0 ? LanguageText(7090049) : std::to_string(i));
        SetCell(CursorsStringGrid, 1, i + 1, point ? std::to_string(area.Values[0]) : "");
        SetCell(CursorsStringGrid, 2, i + 1, point ? std::to_string(area.Values[1]) : "");
    }
}

void TCursorsForm::UpdateButtons()
{
    const int count = Cursors.InUse();
    // An index outside the list puts the grid on the first data row instead.
    SelectDataRow(CursorsStringGrid, Selected >= 0 && Selected < count ? Selected : 0);
    AddBtn->setEnabled(count < VAreasList::MaxAreas);
    EditBtn->setEnabled(Selected >= 0 && Selected < count);
    // Starts at 1, since the main cursor at index 0 may be edited but not removed.
    RemoveBtn->setEnabled(Selected >= 1 && Selected < count);
    ClearBtn->setEnabled(count > 1);
}

void TCursorsForm::CursorsStringGridSelectCell(int row)
{
    // Skips the title row and Qt's -1 for no row. The second test ends the recursion when
    // UpdateButtons moves the current cell and so calls back here.
    if (row < 1 || row - 1 == Selected) return;
    Selected = row - 1;
    UpdateButtons();
}

void TCursorsForm::AddBtnClick()
{
    if (!WindowRegistry.Main.EditArea) return;
    VArea area(AREA_POINT);
    area.Visible = true;
    area.Count = 2;
    // A new cursor starts in the middle of the 640 x 480 image.
    area.Values[0] = 320;
    area.Values[1] = 240;
    // Opened as an edit: the editor takes this area and keeps its kind.
    if (WindowRegistry.Main.EditArea(area, kImage, true)) Cursors.Add(area, true);
    FillGrid();
    UpdateButtons();
}

void TCursorsForm::EditBtnClick()
{
    if (Selected < 0 || Selected >= Cursors.InUse() || !WindowRegistry.Main.EditArea) return;
    // The editor gets a copy, so a refused edit leaves the list entry as it was.
    VArea area = Cursors.Areas[Selected];
    if (WindowRegistry.Main.EditArea(area, kImage, true)) Cursors.Areas[Selected] = area;
    FillGrid();
    UpdateButtons();
}

void TCursorsForm::RemoveBtnClick()
{
    // Repeats the button's condition, which protects the main cursor even if the handler is called
    // another way.
    if (Selected < 1 || Selected >= Cursors.InUse()) return;
    Cursors.Delete(Selected);
    FillGrid();
    UpdateButtons();
}

void TCursorsForm::ClearBtnClick()
{
    // Goes from the end down, so a deletion does not shift entries still to be visited, and stops
    // before the main cursor.
    for (int i = Cursors.InUse() - 1; i >= 1; --i) Cursors.Delete(i);
    FillGrid();
    UpdateButtons();
}

void TCursorsForm::ApplyLanguage()
{
    SetCaption(LanguageText(7000005));
    OkBtn->setText(Text(7001013));
    CancelBtn->setText(Text(7001023));
    const std::pair<QPushButton*, int> buttons[] = {{AddBtn, 7002013}, {RemoveBtn, 7002023}, {ClearBtn, 7002033},
                                                    {EditBtn, 7002043}};
    for (const auto& [button, id] : buttons) {
        button->setText(Text(id));
        // A button's hint has the id after its caption's: 7002013 is the caption of Add and
        // 7002014 its hint.
        button->setToolTip(Text(id + 1));
    }
    CursorsStringGrid->setToolTip(Text(7003015));
    // The titles have the ids 7090019, 7090029 and 7090039.
    for (int c = 0; c < 3; ++c) SetCell(CursorsStringGrid, c, 0, LanguageText(7090019 + 10 * c));
    // The main cursor's row holds a translated name, so the rows must be written again too.
    FillGrid();
}
