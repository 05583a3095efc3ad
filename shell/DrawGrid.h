#pragma once
// An owner-drawn grid: one fixed header row and one fixed left column that
// stay in view while the rest scrolls (vertically by whole rows,
// horizontally by pixels). Before OnDrawCell each cell is filled (fixed
// cells in the button face, the others in the window colour) and the grid
// lines are drawn; OnDrawCell draws the cell's content on a canvas over the
// grid's back buffer. Only the rows in view are drawn, so a grid of
// millions of rows costs what one screen costs.
#include <QAbstractScrollArea>
#include <QImage>

#include <functional>
#include <vector>

#include "platform/base/Types.h"
#include "platform/gfx/Canvas.h"

class TDrawGrid : public QAbstractScrollArea {
public:
    explicit TDrawGrid(QWidget* parent = nullptr);

    int ColCount() const { return int(colWidths_.size()); }
    void SetColCount(int count);
    int ColWidth(int column) const;
    void SetColWidth(int column, int width);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int count);
    int DefaultColWidth = 64;
    int DefaultRowHeight = 15;
    // The first scrolling row in view.
    int TopRow() const;
    void SetTopRow(int row);

    // Column, row, the cell's rectangle (grid line excluded) and the canvas.
    std::function<void(int, int, const TRect&, TCanvas&)> OnDrawCell;

    // Redraws every cell in view.
    void Repaint();
    // The cells in view, drawn now into the back buffer.
    const QImage& Picture();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollBars();
    int VisibleRows() const;
    void Draw();
    std::vector<int> colWidths_;
    int rowCount_ = 0;
    QImage picture_;
};
