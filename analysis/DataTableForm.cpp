/*
 * Shows the pixels of a record's current frame in a table view and writes the same cells to a text
 * file. Reset takes the frame's window from the record, Refresh fixes the tab and unit to show and
 * prepares the temperatures, and Cell works out one text on demand. The view's model, the corner
 * painting and the export all read through Cell, so they agree with each other. Opening the window
 * or changing the tab just sets RefreshPending, and the timer tick then calls Refresh. Whoever
 * changes the window, tab or unit fields must reset the model afterwards, since the view keeps its
 * own idea of the table's size.
 */
#include "analysis/DataTableForm.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <new>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/Units.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/Files.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/Services.h"
#include "platform/gfx/Graphics.h"
#include "view/TextExportDialog.h"
#include "view/WindowRegistry.h"

TDataTableForm* DataTableForm = nullptr;

// The grid's cells as the form works them out, without the heading row and
// column, which the view's headers show.
class DataTableModel : public QAbstractTableModel {
public:
    explicit DataTableModel(const TDataTableForm& form) : form_(form) {}
    // The form counts its heading row and the model does not, hence the 1 taken off here and added
    // again in data() and headerData(). A valid parent means a cell, and cells of a flat table
    // have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : form_.RowCount() - 1; }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : form_.ColCount() - 1;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return QString::fromStdString(form_.Cell(index.column() + 1, index.row() + 1));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        return QString::fromStdString(orientation == Qt::Horizontal ? form_.Cell(section + 1, 0)
                                                                    : form_.Cell(0, section + 1));
    }
    // Nothing happens between the two calls because the data lives in the form, which must already
    // have changed its fields. The pair makes the view drop what it knows and ask for counts,
    // headings and visible cells again.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const TDataTableForm& form_;
};

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::string DataTableTemperature(float celsius, byte unit)
{
    // Tested before formatting, since FLT_MAX stands for a missing value and must not be converted
    // as a temperature.
    if (celsius == FLT_MAX) return "---";
    return TemperatureToText(celsius, unit, celsius >= 100.0f ? 1 : 2, false);
}

// The model receives the form while it is still being constructed, which works because its
// constructor just stores the reference. By the time setModel asks for counts, the member
// initializers have set rows_ and columns_ to 0.
TDataTableForm::TDataTableForm() : model_(new DataTableModel(*this))
{
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    StringGrid = new QTableView(this);
    StringGrid->setObjectName("StringGrid");
    // The grid owns the model and deletes it, so the form holds a plain pointer and has no delete
    // of its own.
    model_->setParent(StringGrid);
    StringGrid->setModel(model_);
    StringGrid->horizontalHeader()->setMinimumSectionSize(8);
    StringGrid->horizontalHeader()->setDefaultSectionSize(38);
    StringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid->verticalHeader()->setMinimumSectionSize(8);
    StringGrid->verticalHeader()->setDefaultSectionSize(17);
    StringGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setWordWrap(false);
    // The grid's small type, so that "100.00" fits the default column.
    QFont font(QString::fromStdString(MapFontName("MS Sans Serif")));
    font.setPixelSize(10);
    StringGrid->setFont(font);
    StringGrid->setTextElideMode(Qt::ElideNone);
    // The heading corner names the tab: drawn over Qt's corner button.
    corner_ = StringGrid->findChild<QAbstractButton*>();
    if (corner_) corner_->installEventFilter(this);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    TypeTabSet = new QTabBar(Panel1);
    TypeTabSet->setObjectName("TypeTabSet");
    TypeTabSet->setShape(QTabBar::RoundedSouth);
    TypeTabSet->addTab("Decimal");
    TypeTabSet->addTab("Hexadecimal");
    TypeTabSet->addTab("Temperature");
    ExportBtn = new QPushButton("Export...", Panel1);
    ExportBtn->setObjectName("ExportBtn");
    CloseBtn = new QPushButton("Close", Panel1);
    CloseBtn->setObjectName("CloseBtn");
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(4, 0, 4, 4);
    bottom->addWidget(TypeTabSet, 0, Qt::AlignTop);
    bottom->addStretch(1);
    bottom->addWidget(ExportBtn);
    bottom->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(StringGrid, 1);
    layout->addWidget(Panel1);
    SetCaption("Data table");

    Bind(TypeTabSet, &QTabBar::currentChanged, this, [this](int) { TypeTabSetChange(); });
    Bind(ExportBtn, &QPushButton::clicked, this, [this](bool) { ExportBtnClick(); });
    Bind(CloseBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
    Bind(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, [this] { SetModalResult(mrCancel); });
}

// Defined here because the header only declares VTempBuffer, and the unique_ptr needs the complete
// type to delete it.
TDataTableForm::~TDataTableForm() = default;

void TDataTableForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::DataTable, this, [this] { ApplyLanguage(); });
    WindowRegistry.SetTickOperation(TickWindow::DataTable, this, [this] { TimerTick(); });
    // Record is cleared before Reset, which reads it: with no record Reset leaves an empty table
    // and frees the temperature buffer. In the other order the table would keep the size of a
    // frame that may be gone.
    WindowRegistry.Main.DataTable = [this](VQuirnRecord& record) {
        Record = &record;
        ShowModal();
        // The record may go once the table is closed.
        Record = nullptr;
        Reset();
    };
    // Four fifths of the screen, centred: 1920 by 1080 gives a window of 1536 by 864 at 192, 108.
    const TPoint screen = Services().System().ScreenSize();
    const int width = screen.x * 4 / 5, height = screen.y * 4 / 5;
    move(screen.x / 2 - width / 2, screen.y / 2 - height / 2);
    resize(width, height);
}

void TDataTableForm::FormDestroy()
{
    WindowRegistry.SetTickOperation(TickWindow::DataTable, nullptr, {});
    WindowRegistry.Main.DataTable = nullptr;
}

void TDataTableForm::ApplyLanguage()
{
    SetCaption(LanguageText(4400005));
    StringGrid->setToolTip(Q(LanguageText(4400006)));
    for (int i = 0; i < 3; ++i) TypeTabSet->setTabText(i, Q(LanguageText(4401015 + 10 * i)));
    CloseBtn->setText(Q(LanguageText(4402013)));
    CloseBtn->setToolTip(Q(LanguageText(4402014)));
    ExportBtn->setText(Q(LanguageText(4402023)));
    ExportBtn->setToolTip(Q(LanguageText(4402024)));
}

void TDataTableForm::Reset()
{
    // With -1, Cell returns empty texts for the corner and the values but still gives row and
    // column headings, so the table has its final shape before the first fill.
    shownTab_ = -1;
    temperatures_.reset();
    left_ = top_ = firstRow_ = columns_ = rows_ = 0;
    if (const VFrame* frame = Record ? Record->GetCurrentFrame() : nullptr) {
        left_ = frame->Left;
        top_ = frame->Top;
        // Right and Bottom are exclusive: Left 10 and Right 330 give 320 columns headed 10 to 329.
        // An inverted window counts as empty.
        columns_ = std::max(0, frame->Right - frame->Left);
        // Only a thermogram with a full frame shows every row.
        const bool full = Record->Info.Type == rtQuirn;
        // Any other record type shows a single row, read from y = 0 of the frame but headed with
        // top_. That is why firstRow_ and top_ are kept apart.
        rows_ = full ? std::max(0, frame->Bottom - frame->Top) : 1;
        firstRow_ = full ? top_ : 0;
    }
    model_->Reset();
    FitCorner();
}

// The corner's text depends on the tab and unit shown, so this has to run after each change of
// shownTab_ or shownUnit_.
void TDataTableForm::FitCorner()
{
    if (!corner_) return;
    // The row headings are at least as wide as the corner's text.
    const int text = StringGrid->fontMetrics().horizontalAdvance(Q(Cell(0, 0)));
    StringGrid->verticalHeader()->setMinimumWidth(text + 10);
    corner_->update();
}

void TDataTableForm::FormShow()
{
    Reset();
    RefreshPending = true;
}

// The old values stay visible until the tick, because the cells follow shownTab_ and not the tab
// bar.
void TDataTableForm::TypeTabSetChange() { RefreshPending = true; }

void TDataTableForm::TimerTick()
{
    if (RefreshPending) Refresh();
}

void TDataTableForm::Refresh()
{
    WriteLog("DataTableForm->Refresh()");
    {
        THourglass hourglass(this);
        // Tab and unit are copied once, so cells painted later, the corner and an export stay
        // consistent even if the preference changes meanwhile.
        shownTab_ = TypeTabSet->currentIndex();
        shownUnit_ = Preferences.GeneralPrefs.TempUnit < 3 ? Preferences.GeneralPrefs.TempUnit : byte(tuCelsius);
        temperatures_.reset();
        if (shownTab_ == 2 && Record) {
            try {
                // Running out of memory is tolerated: temperatures_ stays null and DataCell shows
                // "---" for each value, as it does when the conversion fails.
                temperatures_ = std::make_unique<VTempBuffer>();
            } catch (const std::bad_alloc&) {
            }
            // Cells without a conversion show no value.
            if (temperatures_ && !Record->GetTempBuffer(temperatures_.get(), 0)) temperatures_.reset();
        }
        model_->Reset();
        FitCorner();
    }
    Services().System().Beep();
    RefreshPending = false;
}

std::string TDataTableForm::DataCell(int x, int y) const
{
    if (shownTab_ == 2) {
        return DataTableTemperature(temperatures_ ? temperatures_->Get(x, y) : FLT_MAX, shownUnit_);
    }
    // Starts false so that a missing frame takes the same "---" path as a pixel GetPixel does not
    // deliver.
    bool ok = false;
    const VFrame* frame = Record ? Record->GetCurrentFrame() : nullptr;
    const std::uint16_t code = frame ? frame->GetPixel(x, y, ok) : 0;
    if (!ok) return "---";
    if (shownTab_ == 0) return std::to_string(code);
    char hex[8];
    // Four digits hold any 16-bit code, so 255 becomes "00FF", and the buffer has room for the
    // terminator.
    std::snprintf(hex, sizeof hex, "%04X", unsigned(code));
    return hex;
}

// Column and row 0 are headings, so data column 1 stands for image x = left_. With left_ 10 and
// firstRow_ 20, cell (3, 2) reads pixel (12, 21). Positions outside the table give an empty text.
std::string TDataTableForm::Cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return {};
    if (col == 0 && row == 0) {
        switch (shownTab_) {
        case 0: return "DEC";
        case 1: return "HEX";
        case 2: return std::string("T[") + TemperatureUnitNames[shownUnit_] + "]";
        default: return {};
        }
    }
    if (row == 0) return std::to_string(left_ + col - 1);
    if (col == 0) return std::to_string((Record && Record->Info.Type == rtQuirn ? top_ + row - 1 : top_));
    if (shownTab_ < 0) return {};
    return DataCell(left_ + col - 1, firstRow_ + row - 1);
}

// Exports the cells as shown, with headings, "---" marks and the unit of the last fill. Rows end
// in CR LF, and the whole text is built in memory before the file is touched.
void TDataTableForm::ExportBtnClick()
{
    const FileDialogResult chosen = Services().Dialogs().SaveFile(TextExportDialog());
    if (!chosen.Accepted()) return;
    std::string text;
    for (int row = 0; row < RowCount(); ++row) {
        text += Cell(0, row);
        for (int col = 1; col < ColCount(); ++col) {
            text += '\t';
            text += Cell(col, row);
        }
        text += "\r\n";
    }
    // Replaced only when the whole table was written.
    const std::string& fileName = chosen.Files.front();
    // Asked before writing, since afterwards the file could exist because of this export. The
    // answer decides whether the failure message gets its extra line.
    const bool hadFile = FileExists(fileName);
    if (!WriteFileReplacing(fileName, text)) {
        // errno is read first, before logging or message calls can overwrite it.
        const std::string reason = SystemErrorText(errno);
        WriteLog("DataTableForm->ExportBtnClick(): " + fileName + ": " + reason);
        std::string message = LanguageText(4410029);
        if (hadFile) message.append("\n").append(LanguageText(6004069));
        if (!reason.empty()) message.append("\n").append(reason);
        Services().Messages().MessageBox(message, "QUIRN", MB_OK | MB_ICONSTOP);
        return;
    }
    Services().Messages().MessageBox(LanguageText(4410019), "QUIRN", MB_OK | MB_ICONINFORMATION);
}

// Returning true for the paint event keeps the button from painting over the heading drawn here.
// Other events and other objects go on to the base class.
bool TDataTableForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != corner_ || event->type() != QEvent::Paint) return TForm::eventFilter(watched, event);
    QPainter painter(corner_);
    QStyleOptionHeader option;
    option.initFrom(corner_);
    option.rect = corner_->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = Q(Cell(0, 0));
    option.textAlignment = Qt::AlignCenter;
    corner_->style()->drawControl(QStyle::CE_Header, &option, &painter, corner_);
    return true;
}
