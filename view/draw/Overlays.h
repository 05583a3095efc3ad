#pragma once
// What is drawn over a thermogram once it is on the screen: measurement
// areas, the coldest and hottest pixel, the isotherm point and the shape of
// an area being dragged open. Every routine maps image pixels into the
// screen rectangle S where the image part I is shown.
#include "platform/base/Types.h"
#include "platform/gfx/Canvas.h"

class TImageList;
class VArea;
class VAreasList;
class VViewParams;
struct VStatistics;

// Image to screen: scale = S size / I size per axis in single precision,
// offset = trunc(S.left - I.left * scale); a point maps to
// trunc(x * scale + offset). An image rectangle without extent maps
// nothing (Valid false) instead of dividing by zero.
class ImageScreenMapping {
public:
    ImageScreenMapping(const TRect& screen, const TRect& image);

    bool Valid() const { return valid_; }
    float ScaleX() const { return sx_; }
    float ScaleY() const { return sy_; }
    int OffsetX() const { return ox_; }
    int OffsetY() const { return oy_; }

    int X(float x) const;
    int Y(float y) const;
    TPoint Map(float x, float y) const { return TPoint(X(x), Y(y)); }
    TPoint Map(TPoint p) const { return Map(float(p.x), float(p.y)); }
    // Lengths: trunc(a * scale).
    int LengthX(float a) const;
    int LengthY(float a) const;

private:
    float sx_ = 0, sy_ = 0;
    int ox_ = 0, oy_ = 0;
    bool valid_ = false;
};

// Every visible area of the list, labelled with its number in the list
// (hidden areas keep their numbers), the list's selected area highlighted,
// values in unit. False when the canvas, a rectangle or the list is missing.
bool DrawAreas(TCanvas* canvas, const TRect* S, const TRect* I, const VAreasList* areas, byte unit);

// One area: dotted outline clipped to S, its label (right and bottom edge at
// the label point, only when that point lies in S), the green box of its own
// value in unit (a shown unit: codes as they are), and its handle markers
// (activeHandle: the one being dragged, -1 none). The caller chooses the
// label font; the canvas is handed back with its pen, brush and font as
// they were. False when the canvas, a rectangle or the area is missing.
bool DrawArea(TCanvas* canvas, const TRect* S, const TRect* I, const VArea* area, const AnsiString& label,
              bool selected, int activeHandle, byte unit);

// which: 1 the minimum, 2 the maximum, 3 both. Icons 0 (minimum) and 1
// (maximum) of icons at a point inside S, each with its value box beside
// the point even when the point lies outside. Nothing for statistics that
// are missing or not valid; the values in unit (a shown unit: codes as they
// are). False when the canvas or the icons are missing.
bool DrawMinMaxMarkers(TCanvas* canvas, const TRect* S, const TRect* I, const VStatistics* statistics, byte which,
                       const TImageList* icons, byte unit);

// The point where the isotherm value was picked, with that value in unit (a
// shown unit: codes as they are), when the isotherm is on and has a centre
// and the point lies in S. False only when the canvas is missing.
bool DrawCursorMarker(TCanvas* canvas, const TRect* S, const TRect* I, const VViewParams* view, byte unit);

// The outline of an area of kind 1-6 being dragged from (x0, y0) to
// (x1, y1), screen pixels, with the canvas's pen; squares and circles are
// centred on (x0, y0). Points and other kinds draw nothing.
bool DrawNewAreaShape(TCanvas* canvas, byte kind, int x0, int y0, int x1, int y1);
