#pragma once
// The tool-bar area of the main window: bands in a fixed order, laid out
// left to right and wrapped into rows as the width allows; hidden bands take
// no room. A right click anywhere on it asks for the bands' pop-up menu.
#include <QToolBar>
#include <QWidget>

#include <functional>
#include <vector>

class TCoolBar : public QWidget {
public:
    explicit TCoolBar(QWidget* parent);
    void AddBand(QToolBar* band);
    int BandCount() const { return int(bands_.size()); }
    // Null outside 0..BandCount() - 1.
    QToolBar* BandAt(int position) const;
    // Places the bands again (after one was shown or hidden).
    void Relayout();
    std::function<void(const QPoint& globalPos)> OnContextMenu;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // Places the bands for a width; the height they take.
    int Place(int width, bool move) const;
    std::vector<QToolBar*> bands_;
};
