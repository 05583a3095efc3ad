/*
 * Draws with a pen and a brush into a QImage of 32-bit words or, for a canvas made on a QPainter,
 * through the Device methods. On an image, thin lines, spans and pictures write the words
 * directly, while wide lines, polygon fills and wide outlines use a QPainter between BeginPainter
 * and EndPainter. The image paths tell Touch which rectangle they changed, and TakeDamage hands
 * the collected areas to whoever shows the picture. penPos_ and patternPos_ carry over from one
 * line to the next, so the order of MoveTo and LineTo calls matters.
 */
#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <QPainter>
#include <QPolygon>

#include "platform/gfx/Bitmap.h"

namespace {

// On and off runs of the styled pens of width 1, in pixels.
struct PenPattern {
    // Even entries are drawn, odd ones are gaps. length must be the sum of the count runs in use,
    // as in 9 + 6 + 3 + 6 = 24, because PatternOn wraps its position there.
    int runs[6];
    int count;
    int length;
};

const PenPattern* PatternOf(TPenStyle style)
{
    static const PenPattern dash{{18, 6}, 2, 24};
    static const PenPattern dot{{3, 3}, 2, 6};
    static const PenPattern dashDot{{9, 6, 3, 6}, 4, 24};
    static const PenPattern dashDotDot{{9, 3, 3, 3, 3, 3}, 6, 24};
    switch (style) {
    case psDash: return &dash;
    case psDot: return &dot;
    case psDashDot: return &dashDot;
    case psDashDotDot: return &dashDotDot;
    // Null stands for a line without gaps; callers test for it before using length.
    default: return nullptr;
    }
}

// The pen is the source and the pixel the destination, and the results have to agree with
// ApplyPenMode, which the direct pixel paths use. Negated pairs are written out by De Morgan's
// rule: pmNotMerge, not (S or D), becomes not S and not D. Modes without a case, pmCopy among
// them, overwrite the pixel.
QPainter::CompositionMode CompositionOf(TPenMode mode)
{
    switch (mode) {
    case pmBlack: return QPainter::RasterOp_ClearDestination;
    case pmWhite: return QPainter::RasterOp_SetDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_Source;
    }
}

QColor QtColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// i * d / n rounded half away from zero, n > 0; wide enough for any int
// coordinates.
long long StepOffset(long long i, long long d, long long n)
{
    // Level and steep lines (outlines of rectangles and labels) need no division.
    if (d == 0) return 0;
    if (d == n) return i;
    if (d == -n) return -i;
    // i and d can each come near 2^32, so their product may not fit 64 bits. Negative products are
    // rounded as positive ones and negated, which keeps mirrored lines symmetrical: 5 * 3 / 10 =
    // 1.5 gives 2, and 5 * -3 / 10 gives -2.
    const __int128 a = static_cast<__int128>(i) * d;
    return static_cast<long long>(a >= 0 ? (2 * a + n) / (2 * n) : -((-2 * a + n) / (2 * n)));
}

TRect Normalised(int l, int t, int r, int b)
{
    return TRect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
}

TRect Intersect(const TRect& a, const TRect& b)
{
    // Rectangles that do not meet give right <= left or bottom <= top, so loops over the result do
    // not run.
    return TRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
}

// Whether pixel (x, y) of the w x h box at the origin lies in the box's
// inscribed ellipse (pixel centres tested against the ellipse through the
// box's outer edges).
bool InEllipse(int x, int y, int w, int h)
{
    // This also catches a box without width or height, before the divisions by a and b.
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const double a = w * 0.5, b = h * 0.5;
    const double dx = (x + 0.5 - a) / a, dy = (y + 0.5 - b) / b;
    // The small allowance keeps centres that lie exactly on the curve inside despite rounding. In
    // a 4 x 4 box the corner pixel gives 0.75² + 0.75² = 1.125 and is out; its neighbour in the
    // top row gives 0.0625 + 0.5625 and is in.
    return dx * dx + dy * dy <= 1.0 + 1e-9;
}

}  // namespace

// Only the address is kept and the pixels are looked up at each call, so the owner may assign a
// new picture to the QImage but must not move or destroy it while the canvas is in use.
TCanvas::TCanvas(QImage* target) : target_(target) {}

TCanvas::TCanvas(QPainter* painter, int width, int height)
    : device_(painter), deviceWidth_(std::max(width, 0)), deviceHeight_(std::max(height, 0))
{
}

void TCanvas::Damage(const TRect& r)
{
    if (r.IsEmpty()) return;
    // OnDamage is called once for the first area after TakeDamage; later areas are only collected
    // until the next TakeDamage.
    const bool first = damage_.empty() && drawnBox_.IsEmpty();
    // A handful of parts; beyond that their bounds.
    if (damage_.size() >= 8) {
        TRect all = r;
        for (const TRect& d : damage_)
            all = TRect(std::min(all.left, d.left), std::min(all.top, d.top), std::max(all.right, d.right),
                        std::max(all.bottom, d.bottom));
        // The ninth area is merged with the eight stored ones into a single rectangle, and
        // collecting goes on from there. The result may cover pixels that did not change but
        // leaves out none that did.
        damage_.assign(1, all);
    } else {
        damage_.push_back(r);
    }
    if (first && OnDamage) OnDamage(r);
}

std::vector<TRect> TCanvas::TakeDamage()
{
    std::vector<TRect> d;
    // Emptying both stores here makes the next Damage count as the first again.
    d.swap(damage_);
    if (!drawnBox_.IsEmpty()) d.push_back(drawnBox_);
    drawnBox_ = TRect();
    return d;
}

void TCanvas::MoveTo(int x, int y)
{
    penPos_ = TPoint(x, y);
    // A new start begins the dash pattern afresh, while successive LineTo calls carry it on around
    // the corners.
    patternPos_ = 0;
}

// Tells whether the current step of the pattern is drawn and moves on by one, so it must be called
// exactly once for each step of a line. For psDash, position 20 passes the run of 18, leaves 2 in
// the gap of 6 and gives false.
bool TCanvas::PatternOn()
{
    const PenPattern* p = PatternOf(Pen.Style);
    if (!p) return true;
    int pos = patternPos_ % p->length;
    patternPos_ = (patternPos_ + 1) % p->length;
    for (int i = 0; i < p->count; ++i) {
        if (pos < p->runs[i]) return i % 2 == 0;
        pos -= p->runs[i];
    }
    return true;
}

void TCanvas::PlotPen(int x, int y, std::uint32_t color)
{
    if (x < 0 || y < 0 || x >= target_->width() || y >= target_->height()) return;
    Touch(TRect(x, y, x + 1, y + 1));
    auto* row = reinterpret_cast<std::uint32_t*>(target_->scanLine(y));
    // The old pixel goes into the result, so in modes such as pmXor a pixel plotted twice differs
    // from one plotted once.
    row[x] = ApplyPenMode(Pen.Mode, color, row[x]);
}

// Fills x0 up to but not including x1, cut to the surface. With penMode false the colour replaces
// the pixels whatever Pen.Mode says, as FillRect needs; Rectangle passes true.
void TCanvas::FillSpan(int y, int x0, int x1, std::uint32_t color, bool penMode)
{
    if (y < 0 || y >= target_->height()) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, target_->width());
    if (x0 >= x1) return;
    Touch(TRect(x0, y, x1, y + 1));
    auto* row = reinterpret_cast<std::uint32_t*>(target_->scanLine(y));
    if (!penMode || Pen.Mode == pmCopy) {
        std::fill(row + x0, row + x1, color);
        return;
    }
    for (int x = x0; x < x1; ++x) row[x] = ApplyPenMode(Pen.Mode, color, row[x]);
}

// Walks one pixel per step along the longer axis and rounds the other coordinate. From (0, 0) to
// (4, 2), n is 4 and the pixels are (0, 0), (1, 1), (2, 1) and (3, 2); (4, 2) is added only with
// lastPixel. Leaving it out lets joined lines share a corner without painting it twice.
// patternPos_ ends as if every step had been walked, even when most of them lie outside.
void TCanvas::DrawThinLine(int x0, int y0, int x1, int y1, bool lastPixel)
{
    const long long dx = static_cast<long long>(x1) - x0, dy = static_cast<long long>(y1) - y0;
    const long long n = std::max(std::llabs(dx), std::llabs(dy));
    const std::uint32_t pen = ColorToPixel(Pen.Color);
    // With a solid brush the gaps of a styled pen are painted in the brush colour; otherwise the
    // pixels beneath them stay as they are.
    const bool gaps = PatternOf(Pen.Style) != nullptr && Brush.Style == bsSolid;
    const std::uint32_t gap = ColorToPixel(Brush.Color());
    const long long steps = lastPixel ? n + 1 : n;
    if (n == 0) {
        if (lastPixel && PatternOn()) PlotPen(x0, y0, pen);
        return;
    }
    // Only the steps that can land on the surface are walked, so that far
    // away end points cost nothing; the pattern keeps its phase.
    long long from = 0, to = steps;
    // Narrows from and to to the steps at which one coordinate lies on the surface. From x0 =
    // -1000 with dx = n = 2000 on a width of 100, a is 999 and b is 1100, so steps 998 to 1101
    // remain. The extra steps at both ends allow for rounding, which is why the loop still tests
    // each pixel. An axis that does not move keeps the whole range or empties it.
    auto limit = [&](long long d, long long p0, long long size) {
        if (d == 0) {
            if (p0 < 0 || p0 >= size) to = from;
            return;
        }
        double a = double(-1 - p0) * double(n) / double(d), b = double(size - p0) * double(n) / double(d);
        if (a > b) std::swap(a, b);
        from = std::max(from, static_cast<long long>(std::floor(a)) - 1);
        to = std::min(to, static_cast<long long>(std::ceil(b)) + 2);
    };
    limit(dx, x0, target_->width());
    limit(dy, y0, target_->height());
    const PenPattern* pattern = PatternOf(Pen.Style);
    if (from >= to) {
        // The unseen line still uses up its steps: 30 steps of psDash from position 0 leave
        // position 6, where the next line goes on.
        if (pattern) patternPos_ = int((patternPos_ + steps) % pattern->length);
        return;
    }
    // The steps skipped at the start count for the pattern; those after to are added at the end.
    if (pattern) patternPos_ = int((patternPos_ + from) % pattern->length);
    // The surface looked up once, not per pixel; the pixels' bounds reported
    // at the end.
    const long long w = target_->width(), h = target_->height();
    // bits detaches a shared image once, so the pointer holds for the whole loop.
    std::uint8_t* bits = target_->bits();
    const qsizetype stride = target_->bytesPerLine();
    // The bounds start inside out; right stays -1 when no pixel is written, and then nothing is
    // reported.
    long long left = w, top = h, right = -1, bottom = -1;
    for (long long i = from; i < to; ++i) {
        const long long x = x0 + StepOffset(i, dx, n), y = y0 + StepOffset(i, dy, n);
        // Asked before the pixel can be skipped, since PatternOn also advances the pattern.
        const bool on = !pattern || PatternOn();
        if ((!on && !gaps) || x < 0 || y < 0 || x >= w || y >= h) continue;
        auto* pixel = reinterpret_cast<std::uint32_t*>(bits + y * stride) + x;
        *pixel = ApplyPenMode(Pen.Mode, on ? pen : gap, *pixel);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    if (right >= 0) Touch(TRect(int(left), int(top), int(right) + 1, int(bottom) + 1));
    if (pattern) patternPos_ = int((patternPos_ + (steps - to)) % pattern->length);
}

// Opens a painter on the target that must be closed with EndPainter. Smoothing is off, so that
// edge pixels hold the exact colour or raster result and not a blend.
void TCanvas::BeginPainter(QPainter& painter, bool penMode)
{
    painter.begin(target_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(penMode ? CompositionOf(Pen.Mode) : QPainter::CompositionMode_Source);
}

// touched has to cover all that the painter drew: pixels outside it would keep Qt's top byte and
// go unreported. It may reach beyond the surface, as it is cut to ClipRect here.
void TCanvas::EndPainter(QPainter& painter, const TRect& touched)
{
    painter.end();
    // Qt writes 0xFF into the top byte; keep every word 0x00RRGGBB.
    const TRect r = Intersect(touched, ClipRect());
    Touch(r);
    for (int y = r.top; y < r.bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(target_->scanLine(y));
        for (int x = r.left; x < r.right; ++x) row[x] &= 0x00FFFFFFu;
    }
}

void TCanvas::DrawWideLine(int x0, int y0, int x1, int y1)
{
    // CompositionOf has no case for pmNop and would paint a plain copy, so the line has to stop
    // here.
    if (Pen.Mode == pmNop) return;
    QPainter painter;
    BeginPainter(painter, true);
    QPen pen(QtColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // The half pixel puts the line through the pixel centres.
    painter.drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x1 + 0.5, y1 + 0.5));
    // A full pen width on each side is more than the half that the stroke and its round caps reach
    // out.
    const int w = Pen.Width;
    EndPainter(painter,
               TRect(std::min(x0, x1) - w, std::min(y0, y1) - w, std::max(x0, x1) + w + 1, std::max(y0, y1) + w + 1));
}

void TCanvas::LineTo(int x, int y)
{
    // A clear pen draws nothing, yet the position below still moves, so the next line starts in
    // the right place.
    if (Pen.Style != psClear) {
        if (device_)
            DeviceLine(penPos_.x, penPos_.y, x, y);
        else if (Pen.Width > 1)
            DrawWideLine(penPos_.x, penPos_.y, x, y);
        else
            DrawThinLine(penPos_.x, penPos_.y, x, y, false);
    }
    penPos_ = TPoint(x, y);
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    if (points.empty()) return;
    // The outline must not disturb a MoveTo and LineTo sequence of the caller, so position and
    // pattern are put back afterwards. The last point itself is not painted with a thin pen, as
    // LineTo leaves out its end.
    const TPoint saved = penPos_;
    const int savedPattern = patternPos_;
    MoveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) LineTo(points[i].x, points[i].y);
    penPos_ = saved;
    patternPos_ = savedPattern;
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    if (points.size() < 2) return;
    if (device_) {
        DevicePolygon(points);
        return;
    }
    // The inside is filled first, so that the outline lies over its edge. Pen.Mode applies to the
    // fill too.
    if (Brush.Style == bsSolid && Pen.Mode != pmNop) {
        QPainter painter;
        BeginPainter(painter, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QtColor(Brush.Color()));
        QPolygon poly;
        TRect bounds(points[0].x, points[0].y, points[0].x, points[0].y);
        for (const TPoint& p : points) {
            poly << QPoint(p.x, p.y);
            bounds = TRect(std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
                           std::max(bounds.bottom, p.y));
        }
        // With the odd-even rule, areas that the outline encloses twice stay unfilled.
        painter.drawPolygon(poly, Qt::OddEvenFill);
        // The bounds hold the outermost points themselves, so one more is needed on the right and
        // at the bottom, where a TRect ends before its edge.
        EndPainter(painter, TRect(bounds.left - 1, bounds.top - 1, bounds.right + 1, bounds.bottom + 1));
    }
    std::vector<TPoint> closed = points;
    // The outline returns to its start, so the end pixel that LineTo leaves out is the one already
    // painted first.
    closed.push_back(points[0]);
    Polyline(closed);
}

// Right and bottom are not part of the figure. For (0, 0, 10, 6) a pen of width 1 takes columns 0
// to 9 and rows 0 to 5, and the brush fills columns 1 to 8 and rows 1 to 4. Fill and thin outline
// do not overlap, which matters in modes that combine with the old pixel.
void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    const TRect r = Normalised(left, top, right, bottom);
    if (device_) {
        DeviceRectangle(r);
        return;
    }
    const bool outline = Pen.Style != psClear;
    const int inset = outline ? std::max(Pen.Width, 1) : 0;
    if (Brush.Style == bsSolid) {
        // Without a pen the fill also leaves out the last row and column.
        const TRect in = outline ? TRect(r.left + inset, r.top + inset, r.right - inset, r.bottom - inset)
                                 : TRect(r.left, r.top, r.right - 1, r.bottom - 1);
        const std::uint32_t c = ColorToPixel(Brush.Color());
        // The rows are cut to the surface here, so a huge rectangle does not cost a call for each
        // row outside it; FillSpan cuts the columns.
        for (int y = std::max(in.top, 0); y < std::min(in.bottom, Height()); ++y)
            FillSpan(y, in.left, in.right, c, true);
    }
    if (!outline || r.IsEmpty()) return;
    if (Pen.Width > 1) {
        QPainter painter;
        BeginPainter(painter, true);
        QPen pen(QtColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The stroke lies half on each side of its path, so the path is moved inwards by half a
        // width. Pen 4 on a box from 0 to 20 runs from 2 to 18 and covers 0 to 4 and 16 to 20.
        const double h = Pen.Width * 0.5;
        painter.drawRect(QRectF(r.left + h, r.top + h, r.Width() - Pen.Width, r.Height() - Pen.Width));
        EndPainter(painter, r);
        return;
    }
    const TPoint saved = penPos_;
    // The dashes start at the top left corner and run on clockwise through the four sides.
    patternPos_ = 0;
    // A box one pixel wide or high is a single line; going round it would pass the same pixels out
    // and back, and pmXor would undo them.
    if (r.Width() == 1 || r.Height() == 1) {
        DrawThinLine(r.left, r.top, r.right - 1, r.bottom - 1, true);
    } else {
        // Each side leaves its end to the next one, so every corner is painted once.
        DrawThinLine(r.left, r.top, r.right - 1, r.top, false);
        DrawThinLine(r.right - 1, r.top, r.right - 1, r.bottom - 1, false);
        DrawThinLine(r.right - 1, r.bottom - 1, r.left, r.bottom - 1, false);
        DrawThinLine(r.left, r.bottom - 1, r.left, r.top, false);
    }
    penPos_ = saved;
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    const TRect r = Normalised(left, top, right, bottom);
    if (r.IsEmpty()) return;
    if (device_) {
        DeviceEllipse(r);
        return;
    }
    const bool outline = Pen.Style != psClear;
    if (outline && Pen.Width > 1) {
        QPainter painter;
        BeginPainter(painter, true);
        const double h = Pen.Width * 0.5;
        painter.setPen(QPen(QtColor(Pen.Color), Pen.Width));
        if (Brush.Style == bsSolid)
            painter.setBrush(QtColor(Brush.Color()));
        else
            painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(r.left + h, r.top + h, r.Width() - Pen.Width, r.Height() - Pen.Width));
        EndPainter(painter, r);
        return;
    }
    // Without a pen the fill is the ellipse of a box one pixel smaller.
    const int w = outline ? r.Width() : r.Width() - 1;
    const int h = outline ? r.Height() : r.Height() - 1;
    const std::uint32_t pen = ColorToPixel(Pen.Color);
    const std::uint32_t brush = ColorToPixel(Brush.Color());
    // Each pixel is tested in box coordinates and plotted at most once, by the pen or by the
    // brush, and PlotPen applies Pen.Mode to both. This path draws the outline unbroken whatever
    // the pen's style.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!InEllipse(x, y, w, h)) continue;
            // A pixel inside is on the edge when one of its four neighbours is outside. In a 4 x 4
            // box the four corners are out, eight pixels form the edge and the middle four take
            // the brush.
            const bool edge = !InEllipse(x - 1, y, w, h) || !InEllipse(x + 1, y, w, h) || !InEllipse(x, y - 1, w, h) ||
                              !InEllipse(x, y + 1, w, h);
            if (outline && edge)
                PlotPen(r.left + x, r.top + y, pen);
            else if (Brush.Style == bsSolid)
                PlotPen(r.left + x, r.top + y, brush);
        }
    }
}

void TCanvas::FillRect(const TRect& rect)
{
    if (Brush.Style != bsSolid) return;
    // Cut to the surface first, so the loop below walks only visible rows.
    const TRect r = Intersect(rect, ClipRect());
    if (device_) {
        DeviceFill(r, Brush.Color());
        return;
    }
    const std::uint32_t c = ColorToPixel(Brush.Color());
    for (int y = r.top; y < r.bottom; ++y) FillSpan(y, r.left, r.right, c, false);
}

void TCanvas::FrameRect(const TRect& r)
{
    if (Brush.Style != bsSolid || r.IsEmpty()) return;
    // Top and bottom take the full width, and the sides leave out those two rows. The frame is
    // drawn with the brush and is one pixel thick whatever the pen's width.
    FillRect(TRect(r.left, r.top, r.right, r.top + 1));
    FillRect(TRect(r.left, r.bottom - 1, r.right, r.bottom));
    FillRect(TRect(r.left, r.top + 1, r.left + 1, r.bottom - 1));
    FillRect(TRect(r.right - 1, r.top + 1, r.right, r.bottom - 1));
}

TColor TCanvas::Pixel(int x, int y) const
{
    // A painter cannot be read back, so a device canvas answers as for a point outside. The value
    // differs from white, which is 0x00FFFFFF.
    if (device_ || x < 0 || y < 0 || x >= Width() || y >= Height()) return TColor(0xFFFFFFFF);
    const auto* row = reinterpret_cast<const std::uint32_t*>(target_->constScanLine(y));
    return PixelToColor(row[x]);
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    if (device_) {
        DeviceFill(TRect(x, y, x + 1, y + 1), color);
        return;
    }
    Touch(TRect(x, y, x + 1, y + 1));
    // Replaces the pixel without regard to Pen.Mode, unlike PlotPen.
    reinterpret_cast<std::uint32_t*>(target_->scanLine(y))[x] = ColorToPixel(color);
}

void TCanvas::Draw(int x, int y, const TGraphic* graphic)
{
    if (!graphic) return;
    const TRect src(0, 0, graphic->Width(), graphic->Height());
    StretchImage(TRect(x, y, x + src.right, y + src.bottom), graphic->Image(), src);
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic* graphic)
{
    if (!graphic) return;
    StretchImage(rect, graphic->Image(), TRect(0, 0, graphic->Width(), graphic->Height()));
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas* source, const TRect& sourceRect)
{
    if (!source || !source->target_) return;
    // Copy first: the source may be this canvas.
    const QImage copy = *source->target_;
    StretchImage(dest, copy, sourceRect);
}

void TCanvas::DrawImage(const TRect& dest, const QImage& image, const TRect& src) { StretchImage(dest, image, src); }

// Maps each destination pixel's centre back into src and takes the pixel found there, without
// blending. Destination pixels that fall outside the source image stay as they are. Columns are
// worked out once for all rows, and the rows are then copied by one of three loops, for alpha, for
// unscaled and for scaled pictures.
void TCanvas::StretchImage(const TRect& dest, const QImage& source, const TRect& src)
{
    if (device_) {
        DeviceImage(dest, source, src);
        return;
    }
    // Nearest source pixel for each destination pixel; negative sizes mirror.
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0 || source.isNull()) return;
    // The loops read the source as 32-bit words, so other formats are converted first; ARGB32
    // keeps any transparency they have.
    const QImage img = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32);
    const bool alpha = img.hasAlphaChannel();
    // A mirrored dest has its edges swapped, so it is put in order for clipping, while dw and dh
    // keep their signs for the mapping.
    const TRect box = Intersect(Normalised(dest.left, dest.top, dest.right, dest.bottom), ClipRect());
    if (box.IsEmpty()) return;
    Touch(box);
    // Source column of each destination column, from the pixel's centre;
    // -1 outside the source. Worked out once: views are stretched per frame.
    std::vector<int> columns(std::size_t(box.right - box.left));
    for (int x = box.left; x < box.right; ++x) {
        // Two source columns on dest 0 to 4 give 0, 0, 1, 1: x = 1 yields 1.5 / 4 * 2 = 0.75,
        // rounded down to 0. With dest from 4 to 0 the same formula gives 1, 1, 0, 0.
        const double fx = (x + 0.5 - dest.left) / dw;
        const int sx = src.left + int(std::floor(fx * sw));
        columns[std::size_t(x - box.left)] = sx < 0 || sx >= img.width() ? -1 : sx;
    }
    // The columns run one way, so those on the source are one stretch of them.
    const int* col = columns.data();
    const int width = int(columns.size());
    int first = 0, last = width;
    while (first < last && col[first] < 0) ++first;
    while (last > first && col[last - 1] < 0) --last;
    // At 100 % the columns are one run of the source's, copied as a block.
    bool oneToOne = true;
    // A mirrored picture has falling columns and so does not count as one to one.
    for (int x = first + 1; x < last && oneToOne; ++x) oneToOne = col[x] == col[x - 1] + 1;
    // Source row from the destination pixel's centre.
    const auto sourceRow = [&](int y) { return src.top + int(std::floor((y + 0.5 - dest.top) / dh * sh)); };
    for (int y = box.top; y < box.bottom; ++y) {
        const int sy = sourceRow(y);
        // The next row's source pixels are asked for ahead: a large frame's
        // rows come from memory, a few rows apart.
        if (const int next = sourceRow(y + 1); y + 1 < box.bottom && next >= 0 && next < img.height() && first < last) {
            const auto* ahead = reinterpret_cast<const std::uint32_t*>(img.constScanLine(next));
            const int from = std::min(col[first], col[last - 1]), to = std::max(col[first], col[last - 1]);
            // 16 words are 64 bytes, a common cache line size. The prefetch is only a hint and
            // does not change the result.
            for (int c = from; c <= to; c += 16) __builtin_prefetch(ahead + c);
        }
        if (sy < 0 || sy >= img.height()) continue;
        const auto* in = reinterpret_cast<const std::uint32_t*>(img.constScanLine(sy));
        // Moved by box.left so that x indexes out and columns alike.
        auto* out = reinterpret_cast<std::uint32_t*>(target_->scanLine(y)) + box.left;
        if (alpha) {
            for (int x = first; x < last; ++x) {
                const std::uint32_t p = in[col[x]];
                // Alpha is a switch, not a blend: 0x80 and above copies the colour in full, 0x7F
                // and below leaves the target pixel.
                if ((p >> 24) >= 0x80) out[x] = p & 0x00FFFFFFu;
            }
        } else if (oneToOne) {
            const std::uint32_t* run = in + col[first];
            // The source may carry 0xFF in its top byte, so it is cleared here to keep the
            // canvas's words in their form.
            for (int x = 0; x < last - first; ++x) out[first + x] = run[x] & 0x00FFFFFFu;
        } else {
            // A view of a large frame: a tight loop of loads and stores.
            for (int x = first; x < last; ++x) out[x] = in[col[x]] & 0x00FFFFFFu;
        }
    }
}
