/*
 * Draws measurement areas, markers for the extreme values, the picked isotherm point and the shape
 * of an area being dragged open. Except for that last shape, which is already in screen pixels,
 * the routines map image points through an ImageScreenMapping and draw nothing when it is not
 * valid. DrawAreas passes the visible list entries to DrawArea, which draws outline, label, value
 * and handles in that order, so the handles end up on top. Routines that change pen, brush or font
 * hold a SavedCanvas that undoes this on return.
 */
#include "view/draw/Overlays.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/records/Area.h"
#include "core/records/AreasList.h"
#include "core/records/ViewParams.h"
#include "core/text/Units.h"
#include "core/thermal/Statistics.h"
#include "platform/base/Numeric.h"
#include "platform/gfx/ImageList.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/Markers.h"
#include "view/draw/TemperatureIcons.h"

namespace {

// Colours are 0x00BBGGRR, so 0xFF9844 is a light blue and 0x7777FF a light red.
constexpr TColor LabelGrey = 0xC0C0C0;
constexpr TColor ValueGreen = 0x00FF00;
constexpr TColor MinimumBlue = 0xFF9844;
constexpr TColor MaximumRed = 0x7777FF;

// The pen, brush and font of a canvas, handed back as they were.
class SavedCanvas {
public:
    // Construct it before the first change to the canvas: state and font are taken here, and the
    // destructor puts both back on whichever return path follows.
    explicit SavedCanvas(TCanvas* canvas) : canvas_(canvas), state_(canvas), font_(canvas->Font) {}
    ~SavedCanvas()
    {
        state_.Restore(canvas_);
        canvas_->Font = font_;
    }
    SavedCanvas(const SavedCanvas&) = delete;
    SavedCanvas& operator=(const SavedCanvas&) = delete;

private:
    TCanvas* canvas_;
    CanvasState state_;
    TFont font_;
};

void MoveTo(TCanvas* c, TPoint p) { c->MoveTo(p.x, p.y); }

void LineTo(TCanvas* c, const TRect* clip, TPoint p) { ClippedLineTo(c, clip, p.x, p.y); }

// The meaning of Values depends on the kind: two end points for a line, two opposite corners for a
// rectangle, centre and size for squares, ellipses and circles, x, y pairs for a polygon. The
// caller sets the pen beforehand.
void DrawOutline(TCanvas* c, const TRect* S, const ImageScreenMapping& m, const VArea& a, int fh)
{
    const int* v = a.Values;
    switch (a.Kind) {
    case AREA_POINT: {
        const TPoint p = m.Map(float(v[0]), float(v[1]));
        // Four arms leave a gap around the measured pixel: with fh = 10 each arm runs between 10
        // and 2 screen pixels from the point, whatever the image scale.
        c->MoveTo(p.x - fh, p.y);
        ClippedLineTo(c, S, p.x - fh / 5, p.y);
        c->MoveTo(p.x + fh, p.y);
        ClippedLineTo(c, S, p.x + fh / 5, p.y);
        c->MoveTo(p.x, p.y - fh);
        ClippedLineTo(c, S, p.x, p.y - fh / 5);
        c->MoveTo(p.x, p.y + fh / 5);
        ClippedLineTo(c, S, p.x, p.y + fh);
        break;
    }
    case AREA_LINE:
        MoveTo(c, m.Map(float(v[0]), float(v[1])));
        LineTo(c, S, m.Map(float(v[2]), float(v[3])));
        break;
    case AREA_RECTANGLE:
        MoveTo(c, m.Map(float(v[0]), float(v[1])));
        LineTo(c, S, m.Map(float(v[2]), float(v[1])));
        LineTo(c, S, m.Map(float(v[2]), float(v[3])));
        LineTo(c, S, m.Map(float(v[0]), float(v[3])));
        LineTo(c, S, m.Map(float(v[0]), float(v[1])));
        break;
    case AREA_SQUARE: {
        // Values[2] is the side and is halved as an integer: centre 10 with side 5 gives the edges
        // 8 and 12.
        const float x0 = float(v[0] - v[2] / 2), x1 = float(v[0] + v[2] / 2);
        const float y0 = float(v[1] - v[2] / 2), y1 = float(v[1] + v[2] / 2);
        MoveTo(c, m.Map(x0, y0));
        LineTo(c, S, m.Map(x1, y0));
        LineTo(c, S, m.Map(x1, y1));
        LineTo(c, S, m.Map(x0, y1));
        LineTo(c, S, m.Map(x0, y0));
        break;
    }
    case AREA_ELLIPSE:
    case AREA_CIRCLE: {
        const TPoint p = m.Map(float(v[0]), float(v[1]));
        // A circle has one diameter for both directions, yet each is scaled by its own axis, so it
        // appears as an ellipse when the two scales differ.
        const float height = float(a.Kind == AREA_CIRCLE ? v[2] : v[3]);
        DrawClippedEllipse(c, S, p.x, p.y, m.LengthX(float(v[2])), m.LengthY(height));
        break;
    }
    case AREA_POLYGON: {
        const int n = a.VertexCount();
        // Without vertices there is no starting point; otherwise the last line returns to the
        // first vertex and closes the shape.
        if (n < 1) break;
        MoveTo(c, m.Map(float(v[0]), float(v[1])));
        for (int i = 1; i < n; ++i) LineTo(c, S, m.Map(float(v[2 * i]), float(v[2 * i + 1])));
        LineTo(c, S, m.Map(float(v[0]), float(v[1])));
        break;
    }
    default: break;
    }
}

// Where the label's right-bottom corner goes: beside the shape's top-left
// point, nudged by fractions of the font height. Polygons have their label
// at (0, 0).
TPoint LabelPoint(const ImageScreenMapping& m, const VArea& a, int fh)
{
    const int* v = a.Values;
    float x, y;
    int dx, dy;
    switch (a.Kind) {
    case AREA_POINT: x = float(v[0]), y = float(v[1]), dx = fh / 3, dy = fh / 4; break;
    case AREA_LINE:
        if (v[0] <= v[2])
            x = float(v[0]), y = float(v[1]);
        else
            x = float(v[2]), y = float(v[3]);
        dx = fh / 4, dy = fh / 6;
        break;
    case AREA_RECTANGLE: x = float(v[0]), y = float(v[1]), dx = fh / 4, dy = fh / 6; break;
    case AREA_SQUARE: x = float(v[0] - v[2] / 2), y = float(v[1] - v[2] / 2), dx = fh / 4, dy = fh / 4; break;
    case AREA_ELLIPSE: x = float(v[0] - v[2] / 2), y = float(v[1]), dx = fh / 4, dy = fh / 4; break;
    // 0.354 is about half of 0.707, so this is the circle's point at 45 degrees up and left: a
    // diameter of 100 moves 35.4 image pixels each way from the centre.
    case AREA_CIRCLE: x = float(v[0] - v[2] * 0.354), y = float(v[1] - v[2] * 0.354), dx = fh / 6, dy = fh / 6; break;
    default: return TPoint(0, 0);
    }
    return TPoint(TruncToInt(x * m.ScaleX() + float(m.OffsetX()) - float(dx)),
                  TruncToInt(y * m.ScaleY() + float(m.OffsetY()) - float(dy)));
}

}  // namespace

ImageScreenMapping::ImageScreenMapping(const TRect& screen, const TRect& image)
{
    const int iw = image.right - image.left, ih = image.bottom - image.top;
    // The early return leaves scales and offsets at 0, which would map every point to (0, 0), so
    // callers must ask Valid before mapping.
    if (iw <= 0 || ih <= 0) return;
    // Example: image columns 40..200 shown at screen columns 100..420 give scale 2 and offset 100
    // - 80 = 20, so image x 40 lands on 100.
    sx_ = float(screen.right - screen.left) / float(iw);
    sy_ = float(screen.bottom - screen.top) / float(ih);
    ox_ = TruncToInt(float(screen.left) - float(image.left) * sx_);
    oy_ = TruncToInt(float(screen.top) - float(image.top) * sy_);
    valid_ = true;
}

int ImageScreenMapping::X(float x) const { return TruncToInt(x * sx_ + float(ox_)); }

int ImageScreenMapping::Y(float y) const { return TruncToInt(y * sy_ + float(oy_)); }

int ImageScreenMapping::LengthX(float a) const { return TruncToInt(a * sx_); }

int ImageScreenMapping::LengthY(float a) const { return TruncToInt(a * sy_); }

bool DrawAreas(TCanvas* canvas, const TRect* S, const TRect* I, const VAreasList* areas, byte unit)
{
    if (!canvas || !S || !I || !areas) return false;
    const int count = areas->Count < 0 ? 0 : std::min(areas->Count, int(VAreasList::MaxAreas));
    for (int i = 0; i < count; ++i) {
        const VArea* area = areas->GetArea(i);
        if (area && area->Visible) DrawArea(canvas, S, I, area, std::to_string(i + 1), i == areas->Selected, -1, unit);
    }
    return true;
}

bool DrawArea(TCanvas* canvas, const TRect* S, const TRect* I, const VArea* area, const AnsiString& label,
              bool selected, int activeHandle, byte unit)
{
    if (!canvas || !S || !I || !area) return false;
    const ImageScreenMapping m(*S, *I);
    if (!m.Valid()) return true;
    TCanvas* c = canvas;
    // A width of 0 later skips the label and, with it, the value box.
    const int tw = c->TextWidth(label);
    const int fh = std::abs(c->Font.Height);
    const SavedCanvas saved(c);

    c->Pen.Style = psDot;
    c->Pen.Color = selected ? clWhite : clGray;
    c->Brush.Style = bsSolid;
    c->Brush.SetColor(selected ? clBlack : LabelGrey);
    DrawOutline(c, S, m, *area, fh);

    c->Pen.Style = psSolid;
    c->Brush.Style = bsClear;
    if (tw > 0) {
        const TPoint l = LabelPoint(m, *area, fh);
        if (S->Contains(l)) {
            const TFont font = c->Font;
            // A black copy one pixel to the right and below acts as a shadow that keeps the label
            // readable on bright images.
            c->Font.Color = clBlack;
            DrawAlignedText(c, l.x + 1, l.y + 1, label, 4, 2);
            c->Font.Color = selected ? clWhite : LabelGrey;
            DrawAlignedText(c, l.x, l.y, label, 4, 2);
            // FLT_MAX marks an area without a value. The box sits 4 screen pixels right of and
            // below the first two Values: a corner for a rectangle, the centre for a square or
            // circle.
            if (area->Value != FLT_MAX) {
                const TPoint p(TruncToInt(float(area->Values[0]) * m.ScaleX() + float(m.OffsetX()) + 4),
                               TruncToInt(float(area->Values[1]) * m.ScaleY() + float(m.OffsetY()) + 4));
                DrawLabelBox(c, ValueGreen, p.x, p.y, TemperatureToText(area->Value, unit, 1, false));
                c->Brush.Style = bsClear;
            }
            c->Font = font;
        }
    }

    TPoint handles[VArea::MaxHandles];
    const int n = area->GetHandlePoints(handles, VArea::MaxVertices);
    c->Pen.Style = psSolid;
    c->Brush.Style = bsSolid;
    // Handle 0 uses the marker kinds 5, 6 and 8, the others 1, 2 and 4, for plain, selected and
    // active; active wins over selected. DrawMarker gets no clip rectangle, so handles outside S
    // are skipped here.
    for (int i = 0; i < n; ++i) {
        const TPoint p = m.Map(handles[i]);
        if (!S->Contains(p)) continue;
        char kind;
        if (i == 0)
            kind = i == activeHandle ? 8 : selected ? 6 : 5;
        else
            kind = i == activeHandle ? 4 : selected ? 2 : 1;
        DrawMarker(c, p.x, p.y, kind);
    }
    return true;
}

bool DrawMinMaxMarkers(TCanvas* canvas, const TRect* S, const TRect* I, const VStatistics* statistics, byte which,
                       const TImageList* icons, byte unit)
{
    if (!canvas || !icons) return false;
    if (!S || !I || !statistics || !statistics->Valid || which == 0) return true;
    const ImageScreenMapping m(*S, *I);
    if (!m.Valid()) return true;
    const SavedCanvas saved(canvas);
    auto marker = [&](TPoint at, float value, int icon, TColor fill) {
        const TPoint p = m.Map(at);
        if (S->Contains(p)) icons->Draw(canvas, p.x - TemperatureIconTipX, p.y - TemperatureIconTipY, icon);
        DrawLabelBox(canvas, fill, p.x + 2, p.y + 2, TemperatureToText(value, unit, -1, false));
    };
    // The parameter is a bit mask, so 3 draws both; the maximum comes second and covers the
    // minimum where they overlap.
    if (which & 1) marker(statistics->MinPos, statistics->Min, 0, MinimumBlue);
    if (which & 2) marker(statistics->MaxPos, statistics->Max, 1, MaximumRed);
    return true;
}

bool DrawCursorMarker(TCanvas* canvas, const TRect* S, const TRect* I, const VViewParams* view, byte unit)
{
    if (!canvas) return false;
    if (!S || !I || !view || !view->IsoEnabled || view->IsoValue == FLT_MAX) return true;
    const ImageScreenMapping m(*S, *I);
    if (!m.Valid()) return true;
    const TPoint p = m.Map(view->IsoPoint);
    if (!S->Contains(p)) return true;
    TCanvas* c = canvas;
    const SavedCanvas saved(c);
    // Half the font height, so the cross grows with the text: a height of -12 gives d = 6.
    const int d = std::abs(c->Font.Height) / 2;
    c->Pen.Color = clGray;
    c->Pen.Style = psDot;
    c->Brush.Style = bsSolid;
    c->Brush.SetColor(LabelGrey);
    c->MoveTo(p.x - d, p.y);
    ClippedLineTo(c, S, p.x + d + 1, p.y);
    c->MoveTo(p.x, p.y - d);
    ClippedLineTo(c, S, p.x, p.y + d + 1);
    c->Pen.Style = psSolid;
    DrawLabelBox(c, LabelGrey, p.x + 5, p.y + 5, TemperatureToText(view->IsoValue, unit, 1, false));
    return true;
}

bool DrawNewAreaShape(TCanvas* canvas, byte kind, int x0, int y0, int x1, int y1)
{
    if (!canvas) return true;
    TCanvas* c = canvas;
    const double dx = double(x1) - x0, dy = double(y1) - y0;
    // The drag distance rounded down: a drag of (3, 4) gives 10 / 2 = 5. It is the circle's radius
    // and half the square's side, so that square is 10 pixels wide.
    const int r = TruncToInt(2 * std::sqrt(dx * dx + dy * dy)) / 2;
    const int ax = TruncToInt(std::fabs(dx)), ay = TruncToInt(std::fabs(dy));
    switch (kind) {
    case AREA_LINE:
    case AREA_POLYGON:
        c->MoveTo(x0, y0);
        c->LineTo(x1, y1);
        break;
    case AREA_RECTANGLE: c->Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}); break;
    case AREA_SQUARE:
        c->Polyline({{x0 - r, y0 - r}, {x0 + r, y0 - r}, {x0 + r, y0 + r}, {x0 - r, y0 + r}, {x0 - r, y0 - r}});
        break;
    case AREA_ELLIPSE: c->Ellipse(x0 - ax, y0 - ay, x0 + ax, y0 + ay); break;
    case AREA_CIRCLE: c->Ellipse(x0 - r, y0 - r, x0 + r, y0 + r); break;
    default: break;
    }
    return true;
}
