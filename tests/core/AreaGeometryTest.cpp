/*
 * Pins down the geometry of VArea with exact numbers: equality, handles, dragging, clipping, flips
 * and rotations, bounds, lengths, surfaces and the text description. Table-driven tests take an
 * input area, call the method under test and compare the result with values worked out by hand,
 * while SCOPED_TRACE identifies the failing row. Methods that change an area run on a copy, and
 * ValuesOf then reads back the coordinates that count. Coordinates are pixel indices, so an image
 * 100 wide ends at x = 99, and the expected figures depend on that as well as on integer
 * truncation.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "core/records/Area.h"
#include "core/text/NameTables.h"
#include "tests/core/AreaTestSupport.h"

TEST(AreaGeometry, ClearedAreaIsInvisiblePointAtOrigin)
{
    // FLT_MAX stands for "not set" in both float fields, so a real reading of 0 stays
    // distinguishable from an area that has none.
    VArea a;
    EXPECT_EQ(a.Kind, AREA_POINT);
    EXPECT_FALSE(a.Visible);
    EXPECT_EQ(a.Emissivity, FLT_MAX);
    EXPECT_EQ(a.Value, FLT_MAX);
    EXPECT_EQ(ValuesOf(a), (std::vector<int>{0, 0}));
    // The constructor leaves Count at 2 even for a full frame, which has no coordinates. Code that
    // builds another kind this way has to set Count itself, as the polygon further down does.
    VArea full(AREA_FULLFRAME);
    EXPECT_EQ(full.Kind, AREA_FULLFRAME);
    EXPECT_EQ(full.Count, 2);
}

TEST(AreaGeometry, EqualityIgnoresVisibilityAndEmissivity)
{
    VArea a = MakeArea(AREA_RECTANGLE, {1, 2, 30, 40});
    VArea b = a;
    // Neither field takes part in the comparison: two areas are equal when kind, count and the
    // counted values agree.
    b.Visible = true;
    b.Emissivity = 0.5f;
    b.Values[10] = 99;  // beyond the count
    EXPECT_TRUE(a == b);
    // Index 3 is the last of the four counted values, so this change must be noticed where the one
    // at index 10 was not.
    b.Values[3] = 41;
    EXPECT_FALSE(a == b);
    // Same four numbers under another kind, then the same kind with one value fewer: either
    // difference alone breaks equality.
    EXPECT_FALSE(MakeArea(AREA_LINE, {1, 2, 30, 40}) == a);
    EXPECT_FALSE(MakeArea(AREA_RECTANGLE, {1, 2, 30}) == a);
}

TEST(AreaGeometry, CentreAndHandles)
{
    struct Case {
        VArea area;
        std::vector<std::pair<int, int>> handles;  // centre first
    };
    // Handles follow a fixed order that MoveHandle relies on too. Rectangles and squares list
    // their corners clockwise from the top left; ellipses and circles list left, top, right,
    // bottom. Halves are truncated: a square of side 11 at 50 reaches from 45 to 55, and an
    // ellipse of height 9 at y = 40 from 36 to 44. The centre of a polygon is the middle of its
    // extent, not the mean of its vertices: the triangle gives (5,4), where the mean would be
    // (3,3).
    const Case cases[] = {
        {MakeArea(AREA_POINT, {7, 8}), {{7, 8}}},
        {MakeArea(AREA_LINE, {1, 2, 10, 7}), {{5, 4}, {1, 2}, {10, 7}}},
        {MakeArea(AREA_LINE, {-3, -3, 0, 0}), {{-1, -1}, {-3, -3}, {0, 0}}},  // truncation toward zero
        {MakeArea(AREA_RECTANGLE, {10, 20, 50, 61}), {{30, 40}, {10, 20}, {50, 20}, {50, 61}, {10, 61}}},
        {MakeArea(AREA_SQUARE, {50, 50, 11}), {{50, 50}, {45, 45}, {55, 45}, {55, 55}, {45, 55}}},
        {MakeArea(AREA_ELLIPSE, {50, 40, 20, 9}), {{50, 40}, {40, 40}, {50, 36}, {60, 40}, {50, 44}}},
        {MakeArea(AREA_CIRCLE, {50, 40, 10}), {{50, 40}, {45, 40}, {50, 35}, {55, 40}, {50, 45}}},
        {MakeArea(AREA_POLYGON, {0, 0, 10, 0, 0, 9}), {{5, 4}, {0, 0}, {10, 0}, {0, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.area.Kind));
        TPoint out[VArea::MaxHandles];
        const int n = c.area.GetHandlePoints(out, VArea::MaxHandles);
        std::vector<std::pair<int, int>> got;
        for (int i = 0; i < n; ++i) got.push_back(Pt(out[i]));
        EXPECT_EQ(got, c.handles);
        // GetCenter has to agree with handle 0, since that is the handle by which a whole shape is
        // dragged.
        EXPECT_EQ(Pt(c.area.GetCenter()), c.handles[0]);
    }
    const VArea rect = MakeArea(AREA_RECTANGLE, {10, 20, 50, 61});
    // A buffer that is too small receives the leading handles, here the centre and the top left
    // corner, and the return value is the number written. No room or no buffer gives 0.
    TPoint two[2];
    EXPECT_EQ(rect.GetHandlePoints(two, 2), 2);
    EXPECT_EQ(Pt(two[1]), std::make_pair(10, 20));
    EXPECT_EQ(rect.GetHandlePoints(two, 0), 0);
    EXPECT_EQ(rect.GetHandlePoints(nullptr, 5), 0);

    VArea poly(AREA_POLYGON);
    poly.Count = VArea::MaxValues;
    for (int i = 0; i < VArea::MaxValues; ++i) poly.Values[i] = i;
    // The buffer is larger than needed, so the limit comes from the polygon and not from the room
    // offered.
    TPoint all[VArea::MaxHandles + 5];
    EXPECT_EQ(poly.GetHandlePoints(all, VArea::MaxHandles + 5), VArea::MaxHandles);
    // Vertex i sits at handle i + 1 because the centre takes index 0. Handle 64 is therefore
    // vertex 63, whose values are 2 * 63 = 126 and 127.
    EXPECT_EQ(Pt(all[64]), std::make_pair(126, 127));
}

TEST(AreaGeometry, HandleDrags)
{
    // The last valid position is (99,79), one less than right and bottom.
    const TRect img(0, 0, 100, 80);
    struct Case {
        const char* what;
        VArea area;
        // Handle 0 moves the whole shape; the others move a corner, an end, a vertex or an axis
        // tip. dx and dy are offsets from the handle's present place, not target positions.
        int handle, dx, dy;
        // False means that the kind has no such handle, and the area must then come back
        // unchanged.
        bool ok;
        std::vector<int> values;
    };
    // Moving a rectangle or polygon shortens the shift so that the shape keeps its size: x from 10
    // to 50 shifted by -30 stops at 0 to 40. A square takes twice the larger distance of the
    // dragged corner from the centre: side 10, corner 1 at (-5,-5) moved by (5,2) lands on (0,-3)
    // and gives 6. A circle uses the straight distance: (0,-10) moved by (3,-4) is (3,-14), about
    // 14.32 away, so the diameter is 28. Sizes stay between 2 and the image size.
    const Case cases[] = {
        {"rect moved past left edge keeps its width",
         MakeArea(AREA_RECTANGLE, {10, 20, 50, 60}),
         0,
         -30,
         0,
         true,
         {0, 20, 40, 60}},
        {"rect moved past right and bottom",
         MakeArea(AREA_RECTANGLE, {10, 20, 50, 60}),
         0,
         100,
         100,
         true,
         {59, 39, 99, 79}},
        {"rect corner 3 clamped", MakeArea(AREA_RECTANGLE, {10, 20, 50, 60}), 3, 100, 100, true, {10, 20, 99, 79}},
        {"rect corner 2", MakeArea(AREA_RECTANGLE, {10, 20, 50, 60}), 2, 5, -30, true, {10, 0, 55, 60}},
        {"rect corner 4", MakeArea(AREA_RECTANGLE, {10, 20, 50, 60}), 4, -5, 3, true, {5, 20, 50, 63}},
        {"rect has no handle 5", MakeArea(AREA_RECTANGLE, {10, 20, 50, 60}), 5, 1, 1, false, {10, 20, 50, 60}},
        {"negative handle", MakeArea(AREA_RECTANGLE, {10, 20, 50, 60}), -1, 1, 1, false, {10, 20, 50, 60}},
        {"point centre clamped", MakeArea(AREA_POINT, {10, 10}), 0, -500, 500, true, {0, 79}},
        {"point has no handle 1", MakeArea(AREA_POINT, {10, 10}), 1, 1, 1, false, {10, 10}},
        {"line end 1", MakeArea(AREA_LINE, {10, 10, 20, 20}), 2, 5, -30, true, {10, 10, 25, 0}},
        {"line end 0", MakeArea(AREA_LINE, {10, 10, 20, 20}), 1, -3, 4, true, {7, 14, 20, 20}},
        {"line has no handle 3", MakeArea(AREA_LINE, {10, 10, 20, 20}), 3, 1, 1, false, {10, 10, 20, 20}},
        {"square centre only is kept inside", MakeArea(AREA_SQUARE, {50, 50, 30}), 0, 60, 0, true, {99, 50, 30}},
        {"square corner 3 grows", MakeArea(AREA_SQUARE, {50, 50, 10}), 3, 5, 2, true, {50, 50, 20}},
        {"square corner 1 shrinks", MakeArea(AREA_SQUARE, {50, 50, 10}), 1, 5, 2, true, {50, 50, 6}},
        {"square at least 2", MakeArea(AREA_SQUARE, {50, 50, 10}), 1, 5, 5, true, {50, 50, 2}},
        {"square corner 2", MakeArea(AREA_SQUARE, {50, 50, 10}), 2, 4, 0, true, {50, 50, 18}},
        {"square corner 4", MakeArea(AREA_SQUARE, {50, 50, 10}), 4, 0, 7, true, {50, 50, 24}},
        {"square at most min(W,H)", MakeArea(AREA_SQUARE, {50, 50, 10}), 3, 500, 0, true, {50, 50, 80}},
        {"ellipse handle 1", MakeArea(AREA_ELLIPSE, {50, 50, 20, 10}), 1, 3, 0, true, {50, 50, 14, 10}},
        {"ellipse handle 3", MakeArea(AREA_ELLIPSE, {50, 50, 20, 10}), 3, 3, 0, true, {50, 50, 26, 10}},
        {"ellipse handle 4 crosses", MakeArea(AREA_ELLIPSE, {50, 50, 20, 10}), 4, 0, -20, true, {50, 50, 20, 30}},
        {"ellipse b at most H", MakeArea(AREA_ELLIPSE, {50, 50, 20, 10}), 2, 0, 100, true, {50, 50, 20, 80}},
        {"ellipse a at least 2", MakeArea(AREA_ELLIPSE, {50, 50, 20, 10}), 1, 10, 0, true, {50, 50, 2, 10}},
        {"ellipse a at most W", MakeArea(AREA_ELLIPSE, {50, 50, 20, 10}), 3, 400, 0, true, {50, 50, 100, 10}},
        {"circle dragged outwards", MakeArea(AREA_CIRCLE, {50, 50, 20}), 3, 10, 0, true, {50, 50, 40}},
        {"circle diameter truncated", MakeArea(AREA_CIRCLE, {50, 50, 20}), 2, 3, -4, true, {50, 50, 28}},
        {"circle at least 2", MakeArea(AREA_CIRCLE, {50, 50, 20}), 1, 10, 0, true, {50, 50, 2}},
        {"circle at most H", MakeArea(AREA_CIRCLE, {50, 50, 20}), 4, 0, 300, true, {50, 50, 80}},
        {"polygon vertex 3",
         MakeArea(AREA_POLYGON, {10, 10, 30, 10, 20, 30}),
         3,
         200,
         5,
         true,
         {10, 10, 30, 10, 99, 35}},
        {"polygon has no handle 4",
         MakeArea(AREA_POLYGON, {10, 10, 30, 10, 20, 30}),
         4,
         1,
         1,
         false,
         {10, 10, 30, 10, 20, 30}},
        {"polygon moved as a whole",
         MakeArea(AREA_POLYGON, {10, 10, 30, 10, 20, 30}),
         0,
         -20,
         60,
         true,
         {0, 59, 20, 59, 10, 79}},
        {"full frame has no handles", MakeArea(AREA_FULLFRAME, {}), 0, 1, 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is const and MoveHandle edits in place, hence the copy.
        VArea a = c.area;
        EXPECT_EQ(a.MoveHandle(c.handle, c.dx, c.dy, img), c.ok);
        EXPECT_EQ(ValuesOf(a), c.values);
    }
}

TEST(AreaGeometry, HandleDragsUseBoundsOffset)
{
    // The bounds need not start at 0. A shift of (-15,-15) from (20,20) is cut to (-10,-8),
    // because the left limit is 10 and the top limit is 12, and the far end moves by the same
    // amount.
    VArea a = MakeArea(AREA_LINE, {20, 20, 40, 30});
    EXPECT_TRUE(a.MoveHandle(0, -15, -15, TRect(10, 12, 60, 50)));
    EXPECT_EQ(ValuesOf(a), (std::vector<int>{10, 12, 30, 22}));
}

TEST(AreaGeometry, LineClipping)
{
    struct Case {
        const char* what;
        std::vector<int> in;
        bool ok;
        std::vector<int> out;
    };
    // A clipped line comes back with the smaller x first, or the smaller y if it is vertical, and
    // must still span at least 2 pixels. The truncating row fits an offset measured from the end
    // that is cut off: 51 * 50 / 100 is 25, and 100 - 25 gives y = 75, whereas measuring from the
    // inner end would give 74. A line meeting the image at one corner pixel is left with no length
    // and is refused.
    const Case cases[] = {
        {"left end clipped", {-10, 5, 20, 5}, true, {0, 5, 20, 5}},
        {"entirely left", {-20, 5, -1, 70}, false, {}},
        {"entirely above", {5, -3, 50, -1}, false, {}},
        {"entirely right", {100, 5, 150, 50}, false, {}},
        {"entirely below", {5, 100, 50, 100}, false, {}},
        {"ends ordered by x", {50, 50, 10, 20}, true, {10, 20, 50, 50}},
        {"vertical ordered by y", {30, 40, 30, 10}, true, {30, 10, 30, 40}},
        {"too short", {10, 10, 11, 10}, false, {}},
        {"diagonal just long enough", {10, 10, 12, 10}, true, {10, 10, 12, 10}},
        {"both ends clipped", {-10, 50, 50, -10}, true, {0, 40, 40, 0}},
        {"right end clipped, truncating", {50, 50, 150, 100}, true, {50, 50, 99, 75}},
        {"bottom end clipped", {10, 50, 30, 150}, true, {10, 50, 20, 99}},
        {"passes beside the corner", {-10, 3, 3, -20}, false, {}},
        {"touches the corner only", {-5, 5, 5, -5}, false, {}},
        {"crosses the whole image", {-50, -50, 150, 150}, true, {0, 0, 99, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VArea a = MakeArea(AREA_LINE, {c.in[0], c.in[1], c.in[2], c.in[3]});
        EXPECT_EQ(a.ClipToImage(100, 100), c.ok);
        // What a refused line holds afterwards is not checked, so callers should not use its
        // values.
        if (c.ok) {
            EXPECT_EQ(ValuesOf(a), c.out);
        }
    }
}

TEST(AreaGeometry, ShapeClipping)
{
    struct Case {
        const char* what;
        VArea in;
        int w, h;
        bool ok;
        std::vector<int> out;
    };
    // Rectangles are cut to the image and then need a width and height of at least 2: x from 98 to
    // 150 becomes 98 to 99 and fails. Squares, circles and ellipses need their centre inside, and
    // their size is limited to one less than the image, so 200 becomes 99 in a height of 100;
    // dragging a handle allows the full 100. Polygons are not cut at all: one vertex outside
    // refuses the whole shape.
    const Case cases[] = {
        {"rect normalised", MakeArea(AREA_RECTANGLE, {50, 60, 10, 20}), 100, 100, true, {10, 20, 50, 60}},
        {"rect one pixel wide", MakeArea(AREA_RECTANGLE, {10, 10, 11, 50}), 100, 100, false, {}},
        {"rect one pixel high", MakeArea(AREA_RECTANGLE, {10, 10, 50, 11}), 100, 100, false, {}},
        {"rect clamped", MakeArea(AREA_RECTANGLE, {-10, -10, 200, 50}), 100, 100, true, {0, 0, 99, 50}},
        {"rect entirely left", MakeArea(AREA_RECTANGLE, {-10, 5, -2, 50}), 100, 100, false, {}},
        {"rect too thin after clamping", MakeArea(AREA_RECTANGLE, {98, 5, 150, 50}), 100, 100, false, {}},
        {"point inside", MakeArea(AREA_POINT, {99, 99}), 100, 100, true, {99, 99}},
        {"point right of image", MakeArea(AREA_POINT, {100, 0}), 100, 100, false, {100, 0}},
        {"point above image", MakeArea(AREA_POINT, {0, -1}), 100, 100, false, {0, -1}},
        {"square size limited by height", MakeArea(AREA_SQUARE, {50, 50, 200}), 200, 100, true, {50, 50, 99}},
        {"square centre outside", MakeArea(AREA_SQUARE, {50, 100, 10}), 200, 100, false, {}},
        {"circle too small", MakeArea(AREA_CIRCLE, {50, 50, 1}), 100, 100, false, {}},
        {"circle size limited by height", MakeArea(AREA_CIRCLE, {50, 50, 100}), 200, 100, true, {50, 50, 99}},
        {"ellipse limited both ways", MakeArea(AREA_ELLIPSE, {50, 50, 300, 300}), 200, 100, true, {50, 50, 199, 99}},
        {"ellipse too narrow", MakeArea(AREA_ELLIPSE, {50, 50, 1, 30}), 200, 100, false, {}},
        {"polygon inside", MakeArea(AREA_POLYGON, {0, 0, 99, 0, 50, 99}), 100, 100, true, {0, 0, 99, 0, 50, 99}},
        {"polygon vertex outside", MakeArea(AREA_POLYGON, {0, 0, 100, 0, 50, 99}), 100, 100, false, {}},
        {"polygon without vertices", MakeArea(AREA_POLYGON, {}), 100, 100, false, {}},
        {"full frame", MakeArea(AREA_FULLFRAME, {}), 100, 100, true, {}},
        {"unknown kind", MakeArea(9, {1, 1}), 100, 100, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VArea a = c.in;
        EXPECT_EQ(a.ClipToImage(c.w, c.h), c.ok);
        // A refused row may still give an expected result. The two outside points use this to show
        // that their coordinates are left as they were.
        if (c.ok || !c.out.empty()) {
            EXPECT_EQ(ValuesOf(a), c.out);
        }
    }
}

TEST(AreaGeometry, TransformsMapPointsLikeFramePixels)
{
    // A 100 x 50 image; rotations give a 50 x 100 one.
    struct Case {
        byte transform;
        VArea in;
        std::vector<int> out;
    };
    // For a width W and height H, a horizontal flip maps x to W - 1 - x, rotating left maps (x,y)
    // to (y, W - 1 - x) and rotating right maps it to (H - 1 - y, x). So (10,20) rotated left
    // becomes (20,89). Rotation also swaps the two axes of an ellipse. Lines and rectangles are
    // put back in order afterwards: x from 10 to 30 flips to 89 and 69 and is stored as 69 to 89.
    // Codes 0 and 5 change nothing.
    const Case cases[] = {
        {AREA_FLIP_HORIZONTAL, MakeArea(AREA_POINT, {10, 20}), {89, 20}},
        {AREA_FLIP_VERTICAL, MakeArea(AREA_POINT, {10, 20}), {10, 29}},
        {AREA_ROTATE_LEFT, MakeArea(AREA_POINT, {10, 20}), {20, 89}},
        {AREA_ROTATE_RIGHT, MakeArea(AREA_POINT, {10, 20}), {29, 10}},
        {AREA_ROTATE_LEFT, MakeArea(AREA_ELLIPSE, {50, 25, 30, 10}), {25, 49, 10, 30}},
        {AREA_FLIP_HORIZONTAL, MakeArea(AREA_ELLIPSE, {50, 25, 30, 10}), {49, 25, 30, 10}},
        {AREA_FLIP_HORIZONTAL, MakeArea(AREA_RECTANGLE, {10, 5, 30, 40}), {69, 5, 89, 40}},
        {AREA_ROTATE_RIGHT, MakeArea(AREA_LINE, {10, 5, 30, 40}), {9, 30, 44, 10}},
        {AREA_ROTATE_RIGHT, MakeArea(AREA_SQUARE, {90, 25, 70}), {24, 90, 70}},
        {AREA_ROTATE_LEFT, MakeArea(AREA_SQUARE, {10, 25, 40}), {25, 89, 40}},
        {AREA_FLIP_VERTICAL, MakeArea(AREA_POLYGON, {0, 0, 10, 0, 0, 10}), {0, 49, 10, 49, 0, 39}},
        {0, MakeArea(AREA_POINT, {10, 20}), {10, 20}},
        {5, MakeArea(AREA_POINT, {10, 20}), {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.transform) << " kind " << int(c.in.Kind));
        VArea a = c.in;
        // The sizes passed are those of the image before the transform.
        a.Transform(c.transform, 100, 50);
        EXPECT_EQ(ValuesOf(a), c.out);
    }
}

TEST(AreaGeometry, DoubleFlipAndOppositeRotationsAreTheIdentity)
{
    const VArea areas[] = {
        MakeArea(AREA_POINT, {3, 47}),        MakeArea(AREA_LINE, {0, 0, 99, 49}),
        MakeArea(AREA_LINE, {10, 40, 10, 2}), MakeArea(AREA_RECTANGLE, {10, 5, 30, 40}),
        MakeArea(AREA_SQUARE, {60, 20, 30}),  MakeArea(AREA_ELLIPSE, {60, 20, 41, 12}),
        MakeArea(AREA_CIRCLE, {5, 45, 20}),   MakeArea(AREA_POLYGON, {0, 0, 99, 0, 99, 49, 50, 10, 0, 49}),
        MakeArea(AREA_FULLFRAME, {}),
    };
    const byte pairs[][2] = {
        {AREA_FLIP_HORIZONTAL, AREA_FLIP_HORIZONTAL},
        {AREA_FLIP_VERTICAL, AREA_FLIP_VERTICAL},
        {AREA_ROTATE_LEFT, AREA_ROTATE_RIGHT},
        {AREA_ROTATE_RIGHT, AREA_ROTATE_LEFT},
    };
    // Taken by value because the next step changes the area.
    for (VArea original : areas) {
        // The round trip is compared value by value, so the start must already be in the form that
        // Transform returns: the vertical line from y = 40 to 2 becomes 2 to 40 here.
        original.ClipToImage(100, 50);  // lines come back with ordered ends
        for (const auto& p : pairs) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << int(original.Kind) << " transforms " << int(p[0]) << "," << int(p[1]));
            VArea a = original;
            // Relies on both rotation codes being larger than the flip codes.
            const bool turned = p[0] >= AREA_ROTATE_LEFT;
            a.Transform(p[0], 100, 50);
            // After a rotation the image is 50 x 100, so the second call needs the sizes swapped.
            // (3,47) rotated left is (47,96), and rotating right with height 100 gives 99 - 96 = 3
            // and 47 again.
            a.Transform(p[1], turned ? 50 : 100, turned ? 100 : 50);
            EXPECT_EQ(ValuesOf(a), ValuesOf(original));
        }
    }
}

TEST(AreaGeometry, Bounds)
{
    struct Case {
        VArea area;
        std::array<int, 4> bounds;
    };
    // Right and bottom lie one past the last pixel, except for a line, whose bounds hold both ends
    // as they are. Centred shapes start at centre - size / 2 and extend size + 1: side 11 at 50
    // gives 45 and 45 + 12 = 57. The result is cut to the 2560 x 1920 field, so the square at x =
    // 2 starts at 0 instead of -3.
    const Case cases[] = {
        {MakeArea(AREA_POINT, {5, 6}), {5, 6, 6, 7}},
        {MakeArea(AREA_LINE, {50, 6, 10, 60}), {10, 6, 50, 60}},
        {MakeArea(AREA_RECTANGLE, {10, 20, 50, 60}), {10, 20, 50, 60}},
        {MakeArea(AREA_SQUARE, {50, 50, 11}), {45, 45, 57, 57}},
        {MakeArea(AREA_SQUARE, {2, 1910, 11}), {0, 1905, 9, 1917}},
        {MakeArea(AREA_CIRCLE, {2555, 1915, 20}), {2545, 1905, 2560, 1920}},
        {MakeArea(AREA_ELLIPSE, {50, 40, 20, 9}), {40, 36, 61, 46}},
        {MakeArea(AREA_POLYGON, {0, 0, 10, 0, 0, 9}), {0, 0, 11, 10}},
        {MakeArea(AREA_FULLFRAME, {}), {0, 0, 2560, 1920}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.area.Kind));
        EXPECT_EQ(Rc(c.area.GetBoundsRect()), c.bounds);
    }
}

TEST(AreaGeometry, PerimeterAndSurface)
{
    struct Case {
        VArea area;
        double perimeter, surface;  // at scale 1
    };
    const double pi = 3.14159265358979;
    // The ellipse perimeter is the approximation pi / 2 * (1.5 * (a + b) - sqrt(a * b)) on full
    // axes; with a = b = 20 it reduces to pi * 20, matching the circle. A polygon's surface is its
    // number of mask pixels, not the exact area: the triangle has rows of 10 down to 2 pixels, 54
    // in all, and the square 10 rows of 11.
    const Case cases[] = {
        {MakeArea(AREA_POINT, {5, 6}), 0, 0},
        {MakeArea(AREA_LINE, {0, 0, 3, 4}), 5, 0},
        {MakeArea(AREA_RECTANGLE, {50, 60, 10, 20}), 160, 1600},
        {MakeArea(AREA_SQUARE, {50, 50, 11}), 44, 121},
        {MakeArea(AREA_ELLIPSE, {50, 50, 20, 20}), pi * 20, pi / 4 * 400},
        {MakeArea(AREA_ELLIPSE, {50, 50, 40, 10}), pi / 2 * (1.5 * 50 - 20), pi / 4 * 400},
        {MakeArea(AREA_CIRCLE, {50, 50, 20}), pi * 20, pi / 4 * 400},
        // The closing edge counts: 10 + sqrt(200) + 10. The mask of the
        // triangle leaves out its top row, where every toggle is doubled.
        {MakeArea(AREA_POLYGON, {0, 0, 10, 0, 0, 10}), 20 + std::sqrt(200.0), 54},
        {MakeArea(AREA_POLYGON, {10, 10, 20, 10, 20, 20, 10, 20}), 40, 110},
        {MakeArea(AREA_FULLFRAME, {}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.area.Kind));
        // The tolerance grows with the expected value, and the added 1 keeps it above zero for
        // shapes that have no perimeter.
        EXPECT_NEAR(c.area.GetPerimeter(1.0f), c.perimeter, 1e-4 * (1 + c.perimeter));
        EXPECT_NEAR(c.area.GetPerimeter(0.5f), c.perimeter * 0.5, 1e-4 * (1 + c.perimeter));
        EXPECT_NEAR(c.area.GetAreaSize(1.0f), c.surface, 1e-4 * (1 + c.surface));
        // Length units per pixel: the surface grows with the square of the scale.
        EXPECT_NEAR(c.area.GetAreaSize(2.0f), c.surface * 4, 1e-4 * (1 + c.surface));
    }
}

TEST(AreaDescription, KindNameAndCoordinates)
{
    struct Case {
        VArea area;
        const char* rest;  // after the kind name
    };
    // A polygon spells out at most four vertices and replaces the rest with dots, which keeps the
    // text short however many vertices it has.
    const Case cases[] = {
        {MakeArea(AREA_POINT, {12, -3}), " [12,-3]"},
        {MakeArea(AREA_LINE, {1, 2, 30, 40}), " [(1,2)->(30,40)]"},
        {MakeArea(AREA_RECTANGLE, {10, 20, 50, 60}), " [(10,20)->(50,60)]"},
        {MakeArea(AREA_SQUARE, {5, 6, 7}), " [(5,6),7]"},
        {MakeArea(AREA_ELLIPSE, {5, 6, 7, 8}), " [(5,6),7,8]"},
        {MakeArea(AREA_CIRCLE, {5, 6, 7}), " [(5,6),7]"},
        {MakeArea(AREA_POLYGON, {0, 0, 10, 0, 0, 10}), " [(0,0),(10,0),(0,10)]"},
        {MakeArea(AREA_POLYGON, {1, 1, 2, 2, 3, 3, 4, 4}), " [(1,1),(2,2),(3,3),(4,4)]"},
        {MakeArea(AREA_POLYGON, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}), " [(1,1),(2,2),(3,3),(4,4),...]"},
        {MakeArea(AREA_POLYGON, {}), " []"},
        {MakeArea(AREA_FULLFRAME, {}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        // The kind indexes the name table directly, so this loop can hold only kinds that have a
        // name.
        EXPECT_EQ(c.area.GetDescription(), std::string(AreaKindNames[int(c.area.Kind)]) + c.rest);
    }
    EXPECT_EQ(MakeArea(AREA_RECTANGLE, {10, 20, 50, 60}).GetDescription(), "Rectangle [(10,20)->(50,60)]");
    EXPECT_EQ(MakeArea(AREA_FULLFRAME, {}).GetDescription(), "Full Frame");
    // A kind byte from a file that names no kind.
    EXPECT_EQ(MakeArea(8, {1, 2}).GetDescription(), "");
    // The kind can be negative as well as too large, so both ends of the range have to be checked
    // before the name lookup.
    EXPECT_EQ(MakeArea(-1, {1, 2}).GetDescription(), "");
}
