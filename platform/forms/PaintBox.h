#pragma once
// A paint box whose canvas is a back buffer: code may draw on it at any
// time, not only while painting (rubber bands drawn with the xor pen mode and
// drawn again to erase them), and the drawing shows at the next paint.
// OnPaint redraws the whole box; it runs only when the box was invalidated,
// repainted or resized, so drawing done outside it survives the paints the
// window system asks for.
// The mouse handlers take the left button (moves: any); a box without them
// leaves its mouse events to its parent, as a plain widget does.
#include <QWidget>

#include <functional>

#include "platform/gfx/Bitmap.h"

class TPaintBox : public QWidget {
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    // The canvas of the back buffer, sized like the box. Drawing on it
    // outside OnPaint is shown at a paint of what it changed, which the
    // drawing schedules.
    TCanvas* Canvas();
    int Width() const { return width(); }
    int Height() const { return height(); }
    // The next paint runs OnPaint first.
    void Invalidate();
    // Redraws the whole box (OnPaint) and shows it now, without returning
    // to the event loop.
    void Repaint();
    // What the box shows, as last drawn.
    const TBitmap& Buffer() const { return buffer_; }

    // Paint events the box has handled.
    int PaintCount() const { return paints_; }

    // Draws the whole box on Canvas(); runs guarded.
    std::function<void()> OnPaint;
    // Mouse handlers, run guarded. A release that ends a double click is no
    // click of its own. Moves without a button come with mouse tracking on.
    std::function<void(int x, int y)> OnMouseDown, OnMouseMove;
    std::function<void()> OnMouseUp, OnClick, OnDblClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void Render();
    void FitBuffer();
    void FlushDamage();
    void ScheduleFlush();
    bool HasMouseHandlers() const { return OnMouseDown || OnMouseMove || OnMouseUp || OnClick || OnDblClick; }
    TBitmap buffer_;
    int paints_ = 0;
    bool dirty_ = true;
    bool painting_ = false;
    bool clicked_ = false;
    bool flushQueued_ = false;
};
