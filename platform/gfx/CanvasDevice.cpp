// A canvas on a device that cannot be read back (a printer page): the
// image canvas's geometry drawn through the device's painter, so lines stay
// lines and text stays text in the printed document.
#include <algorithm>

#include <QPainter>
#include <QPolygon>

#include "platform/gfx/Canvas.h"

namespace {

QColor QtColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Styles not listed, psSolid among them, fall through to a solid line. psClear gives NoPen, so a
// caller that passes it on still strokes nothing.
Qt::PenStyle QtPenStyle(TPenStyle style)
{
    switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// Keeps the painter's state across one drawing call.
class Saved {
public:
    // The destructor restores what the constructor saved, so pens, brushes, fonts and clips set by
    // a drawing method don't leak into the next call, even on an early return. Both hints are off
    // so that edges stay unblended and stretched images take the nearest pixel.
    explicit Saved(QPainter* painter) : painter_(painter)
    {
        painter_->save();
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    ~Saved() { painter_->restore(); }
    // A copy would restore twice and unbalance the painter's stack of states.
    Saved(const Saved&) = delete;
    Saved& operator=(const Saved&) = delete;

private:
    QPainter* painter_;
};

}  // namespace

void TCanvas::DeviceLine(int x0, int y0, int x1, int y1)
{
    // Besides pmNop, a line with equal ends draws nothing: its only pixel would be the end point,
    // which is left out.
    if (Pen.Mode == pmNop || (x0 == x1 && y0 == y1)) return;
    Saved saved(device_);
    const int w = std::max(Pen.Width, 1);
    device_->setPen(QPen(QtColor(Pen.Color), w, QtPenStyle(Pen.Style), w > 1 ? Qt::RoundCap : Qt::FlatCap));
    // Wide pens are shifted by half a pixel so the stroke runs through pixel centres: with width
    // 3, a start at (2, 3) becomes (2.5, 3.5).
    const double h = w > 1 ? 0.5 : 0.0;
    device_->drawLine(QPointF(x0 + h, y0 + h), QPointF(x1 + h, y1 + h));
}

void TCanvas::DevicePolygon(const std::vector<TPoint>& points)
{
    if (Pen.Mode == pmNop) return;
    Saved saved(device_);
    QPolygon poly;
    for (const TPoint& p : points) poly << QPoint(p.x, p.y);
    if (Pen.Style == psClear)
        device_->setPen(Qt::NoPen);
    else
        device_->setPen(QPen(QtColor(Pen.Color), std::max(Pen.Width, 1), QtPenStyle(Pen.Style)));
    if (Brush.Style == bsSolid)
        device_->setBrush(QtColor(Brush.Color()));
    else
        device_->setBrush(Qt::NoBrush);
    // Odd-even filling leaves an area that the outline encloses twice unfilled. drawPolygon joins
    // the last point to the first, so callers needn't repeat it.
    device_->drawPolygon(poly, Qt::OddEvenFill);
}

void TCanvas::DeviceRectangle(const TRect& r)
{
    if (Pen.Mode == pmNop || r.IsEmpty()) return;
    const bool outline = Pen.Style != psClear;
    const int w = std::max(Pen.Width, 1);
    if (Brush.Style == bsSolid) {
        // The fill stays inside the outline: for 0,0,20,10 and width 2 it is 2,2,18,8. With a
        // clear pen it is 0,0,19,9. When the outline takes up the whole rectangle, nothing is left
        // to fill.
        const TRect in = outline ? TRect(r.left + w, r.top + w, r.right - w, r.bottom - w)
                                 : TRect(r.left, r.top, r.right - 1, r.bottom - 1);
        if (!in.IsEmpty()) DeviceFill(in, Brush.Color());
    }
    if (!outline) return;
    Saved saved(device_);
    QPen pen(QtColor(Pen.Color), w, QtPenStyle(Pen.Style), Qt::SquareCap, Qt::MiterJoin);
    device_->setPen(pen);
    device_->setBrush(Qt::NoBrush);
    // Qt centres a stroke on its path, so the path moves in by half the width. For 0,0,20,10 and
    // width 2 it runs from 1,1 to 19,9 and the ink ends exactly at the rectangle's edges.
    const double h = w * 0.5;
    device_->drawRect(QRectF(r.left + h, r.top + h, r.Width() - w, r.Height() - w));
}

void TCanvas::DeviceEllipse(const TRect& r)
{
    if (Pen.Mode == pmNop) return;
    Saved saved(device_);
    const bool outline = Pen.Style != psClear;
    const int w = outline ? std::max(Pen.Width, 1) : 0;
    if (outline)
        device_->setPen(QPen(QtColor(Pen.Color), w, QtPenStyle(Pen.Style)));
    else
        device_->setPen(Qt::NoPen);
    if (Brush.Style == bsSolid)
        device_->setBrush(QtColor(Brush.Color()));
    else
        device_->setBrush(Qt::NoBrush);
    // As in DeviceRectangle, moving the path in by half the pen width keeps the whole stroke
    // within r.
    const double h = w * 0.5;
    device_->drawEllipse(QRectF(r.left + h, r.top + h, r.Width() - w, r.Height() - w));
}

void TCanvas::DeviceFill(const TRect& r, TColor color)
{
    if (r.IsEmpty()) return;
    device_->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), QtColor(color));
}

void TCanvas::DeviceImage(const TRect& dest, const QImage& source, const TRect& src)
{
    // Swapped edges are put in order, so a dest from 10 to 2 is drawn as 2 to 10, without
    // mirroring.
    const TRect d(std::min(dest.left, dest.right), std::min(dest.top, dest.bottom), std::max(dest.left, dest.right),
                  std::max(dest.top, dest.bottom));
    if (d.IsEmpty() || src.IsEmpty() || source.isNull()) return;
    Saved saved(device_);
    // Pixels mostly transparent are left out, the rest drawn opaque, as on
    // an image canvas.
    QImage image = source.copy(src.left, src.top, src.Width(), src.Height());
    if (image.hasAlphaChannel()) {
        // The loop below needs plain ARGB words whose colour bytes aren't scaled by alpha. Alpha
        // 0x7F clears the pixel and 0x80 makes it opaque. It works on the copy, so source keeps
        // its pixels.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) row[x] = (row[x] >> 24) < 0x80 ? 0u : (row[x] | 0xFF000000u);
        }
    } else {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    device_->drawImage(QRect(d.left, d.top, d.Width(), d.Height()), image);
}

void TCanvas::DeviceText(const QString& text, int x, int y, int ascent, const TRect* clip)
{
    Saved saved(device_);
    device_->setFont(QtFont());
    device_->setPen(QtColor(Font.Color));
    if (clip) device_->setClipRect(QRect(clip->left, clip->top, clip->Width(), clip->Height()));
    // y is the top of the cell but Qt places text by its baseline, hence the ascent. The cell's
    // background was already filled by DrawTextLine.
    device_->drawText(QPoint(x, y + ascent), text);
}
