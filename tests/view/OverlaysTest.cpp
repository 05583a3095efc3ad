// Overlays over an image drawn 2:1 into (10, 10)-(210, 160) of a bitmap.
#include <gtest/gtest.h>

#include <cfloat>

#include "core/records/Area.h"
#include "core/records/AreasList.h"
#include "core/records/ViewParams.h"
#include "core/text/Units.h"
#include "core/thermal/Statistics.h"
#include "platform/gfx/ImageList.h"
#include "tests/view/DrawTestSupport.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/Overlays.h"

namespace {

const TRect S(10, 10, 210, 160);
const TRect I(0, 0, 100, 75);

// Builds a visible area from its coordinates in image pixels, such as x and y pairs for a line.
// The list has to fit in Values.
VArea Make(signed char kind, std::initializer_list<int> values)
{
    VArea a(static_cast<byte>(kind));
    // Starts the list from nothing, whatever the constructor set up for this kind.
    a.Count = 0;
    for (int v : values) a.Values[a.Count++] = v;
    a.Visible = true;
    return a;
}

TBitmap Canvas()
{
    TBitmap b(240, 180);
    // Blue serves as the untouched ground: the tests look for ink as anything that is not blue.
    // Equal starting canvases also let whole images be compared.
    ClearBitmap(&b, clBlue);
    b.Canvas()->Font.Name = "Small Fonts";
    b.Canvas()->Font.SetSize(7);
    b.Canvas()->Font.Color = clWhite;
    return b;
}

// Icons: 0 all cyan, 1 all fuchsia, 9 x 16.
TImageList Icons()
{
    TImageList icons(9, 16);
    for (TColor colour : {clAqua, clFuchsia}) {
        TBitmap b(9, 16);
        ClearBitmap(&b, colour);
        icons.Add(&b);
    }
    return icons;
}

}  // namespace

TEST(ImageScreenMapping, ScalesOffsetsAndTruncation)
{
    const ImageScreenMapping m(TRect(10, 20, 210, 170), TRect(50, 25, 150, 100));
    EXPECT_FLOAT_EQ(m.ScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(m.ScaleY(), 2.0f);
    // The offset is screen left minus scaled image left: 10 - 50 * 2 = -90, and 20 - 25 * 2 = -30
    // for y. So X(50.7) is 101.4 - 90 = 11.4, cut to 11.
    EXPECT_EQ(m.OffsetX(), 10 - 100);
    EXPECT_EQ(m.OffsetY(), 20 - 50);
    EXPECT_EQ(m.Map(TPoint(50, 25)), TPoint(10, 20));
    EXPECT_EQ(m.X(50.7f), 11) << "truncated";
    // A length is scaled without the offset: 6.6, cut to 6.
    EXPECT_EQ(m.LengthX(3.3f), 6);
    const ImageScreenMapping third(TRect(0, 0, 100, 100), TRect(0, 0, 300, 300));
    EXPECT_EQ(third.X(2), 0);
    // -4 / 3 is -1.33; rounding down would give -2.
    EXPECT_EQ(third.X(-4), -1) << "toward zero, not down";
    EXPECT_FALSE(ImageScreenMapping(S, TRect(5, 5, 5, 50)).Valid()) << "no width, no division";
}

TEST(DrawAreas, HiddenAreaKeepsTheNumberingOfTheOthers)
{
    VAreasList list;
    VArea a = Make(AREA_RECTANGLE, {5, 5, 20, 20});
    VArea b = Make(AREA_RECTANGLE, {30, 5, 45, 20});
    VArea c = Make(AREA_RECTANGLE, {60, 5, 75, 20});
    list.Add(a, false);
    list.Add(b, false);
    list.Add(c, false);
    list.Areas[1].Visible = false;
    // Without a selection DrawAreas should match the DrawArea calls below, which pass false for
    // selected.
    list.Selected = -1;

    TBitmap withHidden = Canvas();
    EXPECT_TRUE(DrawAreas(withHidden.Canvas(), &S, &I, &list, tuCelsius));
    // The third area drawn alone with label "3" gives the same pixels.
    TBitmap alone = Canvas();
    DrawArea(alone.Canvas(), &S, &I, &list.Areas[0], "1", false, -1, tuCelsius);
    DrawArea(alone.Canvas(), &S, &I, &list.Areas[2], "3", false, -1, tuCelsius);
    EXPECT_TRUE(withHidden.Image() == alone.Image());
    TBitmap asTwo = Canvas();
    DrawArea(asTwo.Canvas(), &S, &I, &list.Areas[0], "1", false, -1, tuCelsius);
    DrawArea(asTwo.Canvas(), &S, &I, &list.Areas[2], "2", false, -1, tuCelsius);
    EXPECT_FALSE(withHidden.Image() == asTwo.Image()) << "the label differs from a renumbered one";
    // The hidden rectangle would span x 10 + 30 * 2 = 70 to 100 and y 20 to 50. The other two lie
    // clear of this strip, at x 20 to 50 and 130 to 160.
    EXPECT_EQ(InkBox(withHidden, clBlue, TRect(70, 10, 100, 60)), TRect()) << "hidden area not drawn";

    EXPECT_FALSE(DrawAreas(nullptr, &S, &I, &list, tuCelsius));
    EXPECT_FALSE(DrawAreas(withHidden.Canvas(), &S, &I, nullptr, tuCelsius));
}

TEST(DrawArea, LabelAndValueOnlyWhenTheLabelPointIsInside)
{
    struct Case {
        const char* what;
        VArea area;
        bool labelled;
    };
    const Case cases[] = {
        {"point inside", Make(AREA_POINT, {50, 40}), true},
        {"rectangle at the left edge: label point left of S", Make(AREA_RECTANGLE, {0, 30, 20, 50}), false},
        {"polygon: label point (0, 0) outside S", Make(AREA_POLYGON, {40, 30, 60, 30, 50, 50}), false},
        {"line labelled at its left end", Make(AREA_LINE, {80, 40, 30, 40}), true},
    };
    // Taken by value, since the table is const and the loop changes the area's Value.
    for (Case c : cases) {
        c.area.Value = 23.5f;
        TBitmap plain = Canvas(), labelled = Canvas();
        // FLT_MAX means no value. Together with the empty label this draws shape and handles
        // alone, the reference that an unlabelled case must equal.
        c.area.Value = FLT_MAX;
        DrawArea(plain.Canvas(), &S, &I, &c.area, "", false, -1, tuCelsius);
        c.area.Value = 23.5f;
        EXPECT_TRUE(DrawArea(labelled.Canvas(), &S, &I, &c.area, "7", false, -1, tuCelsius));
        // Lime pixels stand for the value box. The threshold of 20 leaves room for a few stray
        // ones.
        const int green = CountColour(labelled, clLime, TRect(0, 0, 240, 180));
        EXPECT_EQ(green > 20, c.labelled) << c.what << ": value box";
        EXPECT_EQ(plain.Image() == labelled.Image(), !c.labelled) << c.what << ": label";
        // Handles are drawn in every case: the centre marker (kind 5).
        TPoint h[VArea::MaxHandles];
        c.area.GetHandlePoints(h, 1);
        const TPoint p = ImageScreenMapping(S, I).Map(h[0]);
        EXPECT_NE(labelled.ScanLine(p.y)[p.x], ColorToPixel(clBlue)) << c.what << ": centre handle";
    }
}

TEST(DrawArea, HandleKindsFollowSelectionAndDragging)
{
    const VArea a = Make(AREA_LINE, {20, 20, 80, 20});
    const ImageScreenMapping m(S, I);
    // Draws the line on a fresh canvas and reads the fill of one handle. The label is empty so
    // that no label text can cover the handle.
    auto colourAt = [&](bool selected, int active, TPoint imagePoint) {
        TBitmap b = Canvas();
        DrawArea(b.Canvas(), &S, &I, &a, "", selected, active, tuCelsius);
        const TPoint p = m.Map(imagePoint);
        // One pixel right of the centre lies inside every marker's fill.
        return b.Canvas()->Pixel(p.x + 1, p.y + 1);
    };
    // Kinds 1 (plain), 2 (selected), 4 (dragged) of an end differ in fill.
    const TColor plain = colourAt(false, -1, TPoint(20, 20));
    const TColor selected = colourAt(true, -1, TPoint(20, 20));
    const TColor dragged = colourAt(true, 1, TPoint(20, 20));
    EXPECT_NE(plain, selected);
    EXPECT_NE(selected, dragged);
    // Active is an index into the handles: 1 is the end at (20, 20), as 0 is the centre, so the
    // end at (80, 20) keeps its selected look.
    EXPECT_EQ(colourAt(true, 1, TPoint(80, 20)), selected) << "only handle 1 is dragged";
    // The canvas comes back as it was.
    TBitmap b = Canvas();
    TCanvas* c = b.Canvas();
    c->Pen.Color = clMaroon;
    c->Pen.Style = psDash;
    c->Brush.SetColor(clOlive);
    DrawArea(c, &S, &I, &a, "12", true, -1, tuCelsius);
    EXPECT_EQ(c->Pen.Color, clMaroon);
    EXPECT_EQ(c->Pen.Style, psDash);
    EXPECT_EQ(c->Brush.Color(), clOlive);
    EXPECT_EQ(c->Font.Color, clWhite);
    EXPECT_EQ(c->Font.Name, "Small Fonts");
}

TEST(DrawMinMaxMarkers, IconInsideOnlyValueBoxAlways)
{
    // Icon 0 marks the minimum and icon 1 the maximum, so the aqua and fuchsia counts tell the two
    // apart.
    const TImageList icons = Icons();
    VStatistics s;
    s.Valid = true;
    s.Min = 12.5f;
    s.MinPos = TPoint(50, 40);
    s.Max = 80.25f;
    s.MaxPos = TPoint(20, 20);
    const TRect all(0, 0, 240, 180);

    TBitmap both = Canvas();
    // The number chooses the extremes to draw: 3 draws both, 0 neither, and the scrolled case
    // below asks for the minimum with 1.
    EXPECT_TRUE(DrawMinMaxMarkers(both.Canvas(), &S, &I, &s, 3, &icons, tuCelsius));
    // The full 144 pixels mean that neither value box nor the other icon covers any part of this
    // one.
    EXPECT_EQ(CountColour(both, clAqua, all), 9 * 16);
    EXPECT_EQ(CountColour(both, clFuchsia, all), 9 * 16);
    // The minimum at (50, 40) maps to (110, 90), which puts the icon's corner at (106, 74).
    EXPECT_EQ(both.Canvas()->Pixel(110 - 4, 90 - 16), clAqua) << "icon's top-left at (P.x - 4, P.y - 16)";
    EXPECT_GT(CountColour(both, 0xFF9844, all), 20) << "minimum box";
    EXPECT_GT(CountColour(both, 0x7777FF, all), 20) << "maximum box";

    // Scrolled so that the minimum maps left of S (x 0): no icon, the box
    // still drawn beside that point.
    const TRect zoomed(55, 0, 155, 75);
    TBitmap outside = Canvas();
    EXPECT_TRUE(DrawMinMaxMarkers(outside.Canvas(), &S, &zoomed, &s, 1, &icons, tuCelsius));
    EXPECT_EQ(CountColour(outside, clAqua, all), 0);
    EXPECT_GT(CountColour(outside, 0xFF9844, all), 20);

    TBitmap none = Canvas();
    EXPECT_TRUE(DrawMinMaxMarkers(none.Canvas(), &S, &I, &s, 0, &icons, tuCelsius));
    s.Valid = false;
    // No choice and invalid statistics both count as success with nothing drawn. False is kept for
    // a missing canvas or icon list.
    EXPECT_TRUE(DrawMinMaxMarkers(none.Canvas(), &S, &I, &s, 3, &icons, tuCelsius));
    EXPECT_EQ(InkBox(none, clBlue), TRect());
    EXPECT_FALSE(DrawMinMaxMarkers(none.Canvas(), &S, &I, &s, 3, nullptr, tuCelsius));
    EXPECT_FALSE(DrawMinMaxMarkers(nullptr, &S, &I, &s, 3, &icons, tuCelsius));
}

// The marker needs all three conditions. The table breaks one at a time, so each has to be tested
// on its own by the drawing code.
TEST(DrawCursorMarker, OnlyWithIsothermOnItsCentreSetAndThePointInside)
{
    struct Case {
        const char* what;
        bool enabled;
        float value;
        TPoint point;
        bool drawn;
    };
    const Case cases[] = {
        {"on, centre set, inside", true, 31.0f, TPoint(50, 40), true},
        {"centre FLT_MAX", true, FLT_MAX, TPoint(50, 40), false},
        {"isotherm off", false, 31.0f, TPoint(50, 40), false},
        {"point outside the image part", true, 31.0f, TPoint(150, 40), false},
    };
    for (const Case& c : cases) {
        VViewParams v;
        v.IsoEnabled = c.enabled;
        v.IsoValue = c.value;
        v.IsoPoint = c.point;
        TBitmap b = Canvas();
        // True even when nothing is drawn; having no marker to show is not a failure.
        EXPECT_TRUE(DrawCursorMarker(b.Canvas(), &S, &I, &v, tuCelsius)) << c.what;
        EXPECT_EQ(InkBox(b, clBlue) != TRect(), c.drawn) << c.what;
    }
    EXPECT_FALSE(DrawCursorMarker(nullptr, &S, &I, nullptr, tuCelsius));
}

TEST(OverlayLabels, FollowTheUnitGiven)
{
    VViewParams v;
    v.IsoEnabled = true;
    v.IsoValue = 20.0f;
    v.IsoPoint = TPoint(50, 40);
    TBitmap fahrenheit = Canvas();
    DrawCursorMarker(fahrenheit.Canvas(), &S, &I, &v, tuFahrenheit);
    // 20 * 9 / 5 + 32 = 68. The point stays the same, so the images can only be equal if the label
    // text is too.
    v.IsoValue = 68.0f;
    TBitmap celsius = Canvas();
    DrawCursorMarker(celsius.Canvas(), &S, &I, &v, tuCelsius);
    EXPECT_TRUE(fahrenheit.Image() == celsius.Image()) << "20 degC shown as 68.0";
    TBitmap codes = Canvas();
    DrawCursorMarker(codes.Canvas(), &S, &I, &v, tuCodes);
    EXPECT_TRUE(codes.Image() == celsius.Image()) << "code 68 shown as it is";
}

TEST(DrawNewAreaShape, ShapesOfADrag)
{
    struct Case {
        byte kind;
        int x1, y1;
        TRect ink;
    };
    // From (100, 80); a drag of 10.7 pixels gives a square of half side 10.
    const Case cases[] = {
        {1, 130, 90, TRect(100, 80, 130, 91)},
        {6, 130, 90, TRect(100, 80, 130, 91)},
        {2, 130, 90, TRect(100, 80, 131, 91)},
        {3, 107, 88, TRect(90, 70, 111, 91)},
        {4, 120, 90, TRect(80, 70, 120, 90)},
        {5, 107, 88, TRect(90, 70, 110, 90)},
        {0, 130, 90, TRect()},
        {7, 130, 90, TRect()},
    };
    for (const Case& c : cases) {
        TBitmap b(240, 180);
        ClearBitmap(&b, clWhite);
        // A clear brush leaves the inside unfilled, so the ink comes from the outline alone.
        b.Canvas()->Brush.Style = bsClear;
        EXPECT_TRUE(DrawNewAreaShape(b.Canvas(), c.kind, 100, 80, c.x1, c.y1));
        EXPECT_EQ(InkBox(b, clWhite), c.ink) << int(c.kind);
    }
}
