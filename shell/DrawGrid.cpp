/*
 * Draws the cells in view into a back-buffer image and copies that to the viewport. The scroll
 * bars hold the position: the vertical value counts rows, the horizontal one pixels, and Draw
 * reads both. Changes of the columns, the row count or the widget's size go through
 * UpdateScrollBars, so the ranges fit before the next paint.
 */
#include "shell/DrawGrid.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "platform/forms/Guard.h"

namespace {

// The grid line below and right of each cell.
constexpr int GridLine = 1;

}  // namespace

TDrawGrid::TDrawGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(DefaultColWidth / 4);
}

void TDrawGrid::SetColCount(int count)
{
    // Columns that remain keep their widths and added ones get DefaultColWidth. A negative count
    // gives a grid without columns.
    colWidths_.resize(std::size_t(std::max(0, count)), DefaultColWidth);
    UpdateScrollBars();
    Repaint();
}

int TDrawGrid::ColWidth(int column) const
{
    return column >= 0 && column < ColCount() ? colWidths_[std::size_t(column)] : 0;
}

void TDrawGrid::SetColWidth(int column, int width)
{
    if (column < 0 || column >= ColCount()) return;
    colWidths_[std::size_t(column)] = std::max(0, width);
    UpdateScrollBars();
    Repaint();
}

void TDrawGrid::SetRowCount(int count)
{
    rowCount_ = std::max(0, count);
    UpdateScrollBars();
    Repaint();
}

// Row 0 is the header and does not scroll, so a scroll value of 0 puts row 1 on top.
int TDrawGrid::TopRow() const { return 1 + verticalScrollBar()->value(); }

void TDrawGrid::SetTopRow(int row) { verticalScrollBar()->setValue(row - 1); }

int TDrawGrid::VisibleRows() const
{
    const int step = DefaultRowHeight + GridLine;
    // Whole rows below the header: a viewport 200 high with a step of 16 gives (200 - 16) / 16 =
    // 11. The minimum of 1 keeps the page step above zero.
    return std::max(1, (viewport()->height() - step) / step);
}

void TDrawGrid::UpdateScrollBars()
{
    QScrollBar* rows = verticalScrollBar();
    // With 100 rows and 11 in view the range ends at 88, which puts row 89 on top and row 99 last.
    rows->setRange(0, std::max(0, rowCount_ - 1 - VisibleRows()));
    rows->setPageStep(VisibleRows());
    int scrolled = 0;
    for (std::size_t c = 1; c < colWidths_.size(); ++c) scrolled += colWidths_[c] + GridLine;
    const int room = viewport()->width() - (colWidths_.empty() ? 0 : colWidths_[0] + GridLine);
    QScrollBar* columns = horizontalScrollBar();
    columns->setRange(0, std::max(0, scrolled - room));
    columns->setPageStep(std::max(1, room));
}

void TDrawGrid::Repaint() { viewport()->update(); }

void TDrawGrid::Draw()
{
    const QSize size = viewport()->size();
    // The buffer is made anew only when the viewport's size changed. An empty viewport gives a
    // null image, and nothing is drawn.
    if (picture_.size() != size) picture_ = QImage(size, QImage::Format_RGB32);
    if (picture_.isNull()) return;
    TCanvas canvas(&picture_);
    canvas.Brush.SetColor(clWindow);
    canvas.FillRect(canvas.ClipRect());
    if (colWidths_.empty() || rowCount_ == 0) return;

    const int step = DefaultRowHeight + GridLine;
    const int fixedWidth = colWidths_[0] + GridLine;
    const int scrolledX = horizontalScrollBar()->value();
    // The row band of each row in view: the header row, then the scrolling
    // rows from TopRow on.
    std::vector<std::pair<int, int>> rows{{0, 0}};
    for (int r = TopRow(), y = step; r < rowCount_ && y < size.height(); ++r, y += step) rows.push_back({r, y});
    auto drawCell = [&](int column, int row, int left, int top) {
        const bool fixed = row == 0 || column == 0;
        const TRect cell(left, top, left + colWidths_[std::size_t(column)], top + DefaultRowHeight);
        canvas.Brush.SetColor(fixed ? clBtnFace : clWindow);
        canvas.FillRect(cell);
        canvas.Brush.SetColor(fixed ? clBtnShadow : clSilver);
        canvas.FillRect(TRect(cell.right, cell.top, cell.right + GridLine, cell.bottom + GridLine));
        canvas.FillRect(TRect(cell.left, cell.bottom, cell.right, cell.bottom + GridLine));
        if (!OnDrawCell) return;
        canvas.Brush.SetColor(fixed ? clBtnFace : clWindow);
        // Brush and font are set again for each cell, so what OnDrawCell changed for one cell does
        // not carry over to the next.
        canvas.Font = TFont();
        canvas.Font.Color = fixed ? clBtnText : clWindowText;
        RunGuarded([&] { OnDrawCell(column, row, cell, canvas); });
    };
    for (auto [row, y] : rows) {
        int x = fixedWidth - scrolledX;
        for (int c = 1; c < ColCount() && x < size.width(); ++c) {
            const int width = colWidths_[std::size_t(c)] + GridLine;
            // Cells that lie wholly under the fixed column are skipped.
            if (x + width > fixedWidth) drawCell(c, row, x, y);
            x += width;
        }
        // The fixed column last: it covers what scrolled under it.
        drawCell(0, row, 0, y);
    }
}

const QImage& TDrawGrid::Picture()
{
    Draw();
    return picture_;
}

void TDrawGrid::paintEvent(QPaintEvent*)
{
    Draw();
    QPainter painter(viewport());
    painter.drawImage(0, 0, picture_);
}

void TDrawGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
}

// Shifting the old pixels would move the header and the fixed column too, so the whole view is
// redrawn.
void TDrawGrid::scrollContentsBy(int, int) { Repaint(); }
