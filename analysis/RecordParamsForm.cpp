/*
 * Lists a record's parameters in a two-column grid and lets the user add, edit, remove or replace
 * them. Everything works on Info, a copy that Execute takes from the caller and hands back only
 * after OK. The button handlers change Info and then rebuild the grid from it, while a value typed
 * in a cell goes straight to Info. The updating_ flag marks the form's own writes to the grid, so
 * that they are not taken for user input.
 */
#include "analysis/RecordParamsForm.h"

#include <QEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "analysis/RecordParamEditForm.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "view/WindowRegistry.h"

TRecordParamsForm* RecordParamsForm = nullptr;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The parameters the report templates look for.
constexpr const char* kDataSet1[] = {"Miejsce", "Nazwa_urządzenia", "Informacje", "Obciążenie"};

// A change the parameter text has no room for: refused, with a beep.
void Refused() { Services().System().Beep(); }

}  // namespace

TRecordParamsForm::TRecordParamsForm()
{
    setWindowFlags(Qt::Dialog);
    ClientPanel = new QWidget(this);
    ClientPanel->setObjectName("ClientPanel");
    ParamsStringGrid = new QTableWidget(1, 2, ClientPanel);
    ParamsStringGrid->setObjectName("ParamsStringGrid");
    ParamsStringGrid->setHorizontalHeaderLabels({"Name", "Value"});
    ParamsStringGrid->verticalHeader()->setVisible(false);
    ParamsStringGrid->verticalHeader()->setDefaultSectionSize(18);
    ParamsStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ParamsStringGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed);
    ButtonPanel = new QWidget(ClientPanel);
    ButtonPanel->setObjectName("ButtonPanel");
    ButtonPanel->setFixedWidth(91);
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(text, ButtonPanel);
        b->setObjectName(name);
        b->setFixedSize(83, 25);
        return b;
    };
    AddBtn = button("AddBtn", "Add...");
    EditBtn = button("EditBtn", "Edit...");
    RemoveBtn = button("RemoveBtn", "Remove");
    ClearBtn = button("ClearBtn", "Clear");
    DataSet1Btn = button("DataSet1Btn", "Data Set 1");
    OkBtn = button("OkBtn", "OK");
    CancelBtn = button("CancelBtn", "Cancel");
    auto* buttons = new QVBoxLayout(ButtonPanel);
    buttons->setContentsMargins(8, 0, 0, 0);
    for (QPushButton* b : {AddBtn, EditBtn, RemoveBtn, ClearBtn, DataSet1Btn}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* client = new QHBoxLayout(ClientPanel);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    client->addWidget(ParamsStringGrid, 1);
    client->addWidget(ButtonPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(ClientPanel);
    resize(460, 300);
    SetCaption("Record parameters");
    // Installed once the grid and the button panel exist, because the resize handler uses both.
    ClientPanel->installEventFilter(this);

    Bind(AddBtn, &QPushButton::clicked, this, [this](bool) { AddBtnClick(); });
    Bind(EditBtn, &QPushButton::clicked, this, [this](bool) { EditBtnClick(); });
    Bind(RemoveBtn, &QPushButton::clicked, this, [this](bool) { RemoveBtnClick(); });
    Bind(ClearBtn, &QPushButton::clicked, this, [this](bool) { ClearBtnClick(); });
    Bind(DataSet1Btn, &QPushButton::clicked, this, [this](bool) { DataSet1BtnClick(); });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrOk); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
    Bind(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, [this] { SetModalResult(mrCancel); });
    Bind(ParamsStringGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        // The value cell edits in place; the name cell opens the dialog.
        if (column == 0) EditBtnClick();
    });
    Bind(ParamsStringGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Without the updating_ test, cell text set by the form would be stored as if the user had
        // typed it. Column 0 is ignored because names are not edited in place.
        if (!updating_ && item->column() == 1) ParamsStringGridSetEditText(item->row(), item->text().toStdString());
    });
    Bind(ParamsStringGrid, &QTableWidget::currentCellChanged, this,
         [this](int, int, int, int) { RefreshButtons(); });
}

// Puts Execute into the window registry, so the main window can open this dialog through
// WindowRegistry.Main without using the form directly.
void TRecordParamsForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::RecordParams, this, [this] { ApplyLanguage(); });
    WindowRegistry.Main.RecordParams = [this](VRecordInfo& info) { return Execute(info); };
    RefreshGrid();
}

// On cancel the function returns before info is assigned, so the caller's record keeps its
// parameters whatever was done in the grid.
bool TRecordParamsForm::Execute(VRecordInfo& info)
{
    Info = info;
    if (ShowModal() != mrOk) return false;
    info = Info;
    return true;
}

void TRecordParamsForm::ApplyLanguage()
{
    SetCaption(LanguageText(6700005));
    const std::pair<QPushButton*, int> buttons[] = {
        {AddBtn, 6701003}, {RemoveBtn, 6701103}, {EditBtn, 6701203}, {ClearBtn, 6701303}};
    // Each tooltip's text id is the caption's id plus one: AddBtn takes its caption from 6701003
    // and its tooltip from 6701004.
    for (const auto& [b, id] : buttons) {
        b->setText(Q(LanguageText(id)));
        b->setToolTip(Q(LanguageText(id + 1)));
    }
    ParamsStringGrid->setToolTip(Q(LanguageText(6702006)));
    ParamsStringGrid->setHorizontalHeaderLabels({Q(LanguageText(6702105)), Q(LanguageText(6702205))});
    OkBtn->setText(Q(LanguageText(6711003)));
    CancelBtn->setText(Q(LanguageText(6712004)));
}

void TRecordParamsForm::FormShow()
{
    ParamsStringGrid->setFocus();
    RefreshGrid();
}

// Returns -1 when no row is current, and also for the blank row shown for an empty list: there the
// current row is 0, but the count is 0 too. Handlers can therefore use any result from 0 up as a
// parameter index.
int TRecordParamsForm::SelectedParam() const
{
    const int s = ParamsStringGrid->currentRow();
    return s >= 0 && s < Info.GetParamCount() ? s : -1;
}

void TRecordParamsForm::RefreshGrid()
{
    WriteLog("RecordParamsForm->RefreshGrid()");
    updating_ = true;
    const int n = Info.GetParamCount();
    // Read before the rows change, since shrinking the grid can move the current cell.
    const int s = ParamsStringGrid->currentRow();
    ParamsStringGrid->clearContents();
    // An empty list still gets one blank row, which cannot be edited and has no parameter behind
    // it.
    ParamsStringGrid->setRowCount(n == 0 ? 1 : n);
    for (int i = 0; i < std::max(n, 1); ++i) {
        auto* name = new QTableWidgetItem(n ? Q(Info.GetParamName(i)) : QString());
        // Names change only through the dialogs: in place only the value.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        ParamsStringGrid->setItem(i, 0, name);
        auto* value = new QTableWidgetItem(n ? Q(Info.GetParamValue(i)) : QString());
        if (!n) value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        ParamsStringGrid->setItem(i, 1, value);
    }
    // Keeps the selection near its old place. After the last of three rows is removed, s is 2 and
    // n is 2, so row 1 is selected; with no earlier selection, s is -1 and row 0 is taken.
    ParamsStringGrid->setCurrentCell(std::clamp(s, 0, std::max(n, 1) - 1), std::max(0, ParamsStringGrid->currentColumn()));
    ParamsStringGrid->setEnabled(n > 0);
    updating_ = false;
    // Called directly because currentCellChanged does not fire when the current cell stays the
    // same, although the parameter count may have changed.
    RefreshButtons();
}

void TRecordParamsForm::RefreshButtons()
{
    const int n = Info.GetParamCount();
    const bool selected = SelectedParam() >= 0;
    RemoveBtn->setEnabled(selected);
    EditBtn->setEnabled(selected);
    ClearBtn->setEnabled(n > 0);
}

void TRecordParamsForm::AddBtnClick()
{
    std::string name, value;
    // The edit dialog keeps OK disabled for an empty name; the test here makes sure that no
    // unnamed parameter reaches Info.
    if (!RecordParamEditForm || !RecordParamEditForm->Execute(name, value, true) || name.empty()) return;
    // The lookup returns a negative index for a name that is not in the list yet. AddParam
    // likewise reports failure with a negative result, while SetParamValue returns false.
    const int index = Info.IndexOfParam(name);
    // An existing name takes the new value rather than a second line.
    const bool stored = index >= 0 ? Info.SetParamValue(index, value) : Info.AddParam(name, value) >= 0;
    if (!stored) Refused();
    RefreshGrid();
}

void TRecordParamsForm::EditBtnClick()
{
    const int s = SelectedParam();
    if (s < 0 || !RecordParamEditForm) return;
    std::string name = Info.GetParamName(s), value = Info.GetParamValue(s);
    // The name is passed as locked, so only the value is stored afterwards, at the same index.
    if (!RecordParamEditForm->Execute(name, value, false)) return;
    if (!Info.SetParamValue(s, value)) Refused();
    RefreshGrid();
}

void TRecordParamsForm::RemoveBtnClick()
{
    const int s = SelectedParam();
    if (s < 0) return;
    Info.DeleteParam(s);
    RefreshGrid();
}

void TRecordParamsForm::ClearBtnClick()
{
    Info.ClearParams();
    RefreshGrid();
}

// Replaces the whole list, so existing values are lost even for names that belong to the set. This
// touches only Info, and Cancel still leaves the caller's record as it was.
void TRecordParamsForm::DataSet1BtnClick()
{
    Info.ClearParams();
    for (const char* name : kDataSet1) Info.AddParam(name, "");
    RefreshGrid();
}

// Stores a value typed in the grid. The row check also covers the blank row of an empty list. On
// success the cell already shows the new text, so the grid is not rebuilt.
void TRecordParamsForm::ParamsStringGridSetEditText(int row, const std::string& text)
{
    if (row < 0 || row >= Info.GetParamCount()) return;
    if (Info.SetParamValue(row, text)) return;
    Refused();
    // The refused text is replaced with the stored value. The flag is needed because setText emits
    // itemChanged, which would call this method again.
    updating_ = true;
    if (QTableWidgetItem* cell = ParamsStringGrid->item(row, 1)) cell->setText(Q(Info.GetParamValue(row)));
    updating_ = false;
}

void TRecordParamsForm::ClientPanelResize()
{
    // Shares the remaining width 4 to 6 between name and value. For a client panel 444 wide, w is
    // 444 - 91 - 28 = 325, giving columns of 130 and 195. Multiplying before dividing keeps the
    // integer arithmetic from giving 0.
    const int w = ClientPanel->width() - ButtonPanel->width() - 28;
    ParamsStringGrid->setColumnWidth(0, w * 4 / 10);
    ParamsStringGrid->setColumnWidth(1, w * 6 / 10);
}

bool TRecordParamsForm::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed to the base class, so the column update does not replace its
    // handling.
    if (watched == ClientPanel && event->type() == QEvent::Resize) ClientPanelResize();
    return TForm::eventFilter(watched, event);
}
