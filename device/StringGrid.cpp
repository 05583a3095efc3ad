/*
 * Keeps a QTableWidget usable as a plain text grid through free functions. The number of header
 * rows travels with the widget as a dynamic property, which cell creation and the selection
 * functions read back. Cells get their items from one helper, and selection converts between grid
 * rows and data rows by that number.
 */
#include "device/StringGrid.h"

#include <QHeaderView>

namespace {

const char* kFixedRows = "fixedRows";

int FixedRows(const QTableWidget* grid) { return grid->property(kFixedRows).toInt(); }

// An item gets its flags and look only when it is made; later calls return it unchanged. The grid
// owns it after setItem.
QTableWidgetItem* Item(QTableWidget* grid, int column, int row)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        if (row >= FixedRows(grid)) flags |= Qt::ItemIsSelectable;
        item->setFlags(flags);
        if (row < FixedRows(grid)) {
            item->setBackground(grid->palette().button());
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        grid->setItem(row, column, item);
    }
    return item;
}

}  // namespace

QTableWidget* NewStringGrid(QWidget* parent, int columns, int rows, int fixedRows)
{
    auto* grid = new QTableWidget(rows, columns, parent);
    // Must precede the Item calls below: an unset property reads as 0, and header cells would
    // become selectable.
    grid->setProperty(kFixedRows, fixedRows);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) Item(grid, c, r);
    return grid;
}

void SetGridRows(QTableWidget* grid, int rows)
{
    const int before = grid->rowCount();
    grid->setRowCount(rows);
    // Runs only when the grid grows; on shrinking, Qt deletes the items of the dropped rows.
    for (int r = before; r < rows; ++r)
        for (int c = 0; c < grid->columnCount(); ++c) Item(grid, c, r);
}

void SetCell(QTableWidget* grid, int column, int row, const std::string& text)
{
    if (column < 0 || row < 0 || column >= grid->columnCount() || row >= grid->rowCount()) return;
    Item(grid, column, row)->setText(QString::fromStdString(text));
}

std::string Cell(const QTableWidget* grid, int column, int row)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

int SelectedDataRow(const QTableWidget* grid)
{
    const int row = grid->currentRow();
    // With 2 fixed rows, grid row 5 gives 3. No current row is -1, which also falls below the
    // fixed count.
    return row < FixedRows(grid) ? -1 : row - FixedRows(grid);
}

void SelectDataRow(QTableWidget* grid, int r)
{
    const int row = r + FixedRows(grid);
    // r is tested by itself because -1 with one fixed row would land on header row 0.
    if (r < 0 || row >= grid->rowCount()) return;
    grid->setCurrentCell(row, 0);
}

void FitGridHeight(QTableWidget* grid)
{
    int height = 2 * grid->frameWidth();
    for (int r = 0; r < grid->rowCount(); ++r) height += grid->rowHeight(r);
    grid->setFixedHeight(height);
}
