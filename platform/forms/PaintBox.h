#pragma once
// A paint box whose canvas is a back buffer: code may draw on it at any
// time, not only while painting (rubber bands drawn with the xor pen mode and
// drawn again to erase them), and the drawing shows at the next paint.
// OnPaint redraws the whole box; it runs only when the box was invalidated
// or resized, so drawing done outside it survives plain repaints.
#include <QWidget>

#include <functional>

#include "platform/gfx/Bitmap.h"

class TPaintBox : public QWidget {
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    // The canvas of the back buffer, sized like the box. Drawing on it
    // outside OnPaint is shown at the next paint, which this schedules.
    TCanvas* Canvas();
    int Width() const { return width(); }
    int Height() const { return height(); }
    // The next paint runs OnPaint first.
    void Invalidate();
    // Paints now, without returning to the event loop.
    void Repaint();
    // What the box shows, as last drawn.
    const TBitmap& Buffer() const { return buffer_; }

    // Paint events the box has handled.
    int PaintCount() const { return paints_; }

    // Draws the whole box on Canvas(); runs guarded.
    std::function<void()> OnPaint;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Render();
    void FitBuffer();
    TBitmap buffer_;
    int paints_ = 0;
    bool dirty_ = true;
    bool painting_ = false;
};
