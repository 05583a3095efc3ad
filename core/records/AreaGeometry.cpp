// Geometry of a measurement area: centre, handles, dragging, clipping to an
// image, image transforms, bounds, perimeter and surface.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/records/Area.h"
#include "platform/base/Numeric.h"

namespace {

using i64 = long long;

constexpr double Pi = 3.14159265358979;

// Unlike std::clamp this is defined for an empty range (lo > hi gives lo).
i64 ClampValue(i64 v, i64 lo, i64 hi)
{
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

// Division truncates towards zero, so sizes 4 and 5 both give 2, and -5 gives -2.
int Half(int size) { return size / 2; }

// The argument is widened before the multiplication: a difference of 100000 gives 10000000000,
// which an int cannot hold.
i64 Square(i64 v) { return v * v; }

// Callers compute in 64 bits and narrow only here, so a sum such as centre plus half size does not
// overflow an int on the way.
TPoint At(i64 x, i64 y) { return TPoint(int(x), int(y)); }

// The magnitude of INT_MIN does not fit an int and std::abs is undefined for it, so the largest
// int stands in.
int Magnitude(int v) { return v == INT_MIN ? INT_MAX : std::abs(v); }

}  // namespace

// Vertex loops take their limit from here through VertexCount. A Count of 200 is read as 128
// values or 64 vertices; an odd Count of 7 gives 3 vertices and the last value is ignored.
int VArea::ValueCount() const
{
    if (Count < 0) return 0;
    return Count > MaxValues ? MaxValues : Count;
}

// Midpoints are summed in 64 bits, since two large coordinates can overflow an int, and halves are
// cut towards zero: 10 and 13 give 11. Unknown kinds and a polygon without vertices give a default
// point.
TPoint VArea::GetCenter() const
{
    switch (Kind) {
    case AREA_POINT:
    case AREA_SQUARE:
    case AREA_ELLIPSE:
    case AREA_CIRCLE: return TPoint(Values[0], Values[1]);
    case AREA_LINE:
    case AREA_RECTANGLE: return TPoint(int((i64(Values[0]) + Values[2]) / 2), int((i64(Values[1]) + Values[3]) / 2));
    case AREA_POLYGON: {
        const int n = VertexCount();
        if (n == 0) return TPoint();
        // A polygon's centre is the middle of its bounding box, not the mean of its vertices, so
        // it can lie outside the shape.
        const TRect b = GetBoundsRect();
        // The bounds hold max + 1 on the right and bottom.
        return TPoint(int((i64(b.left) + (i64(b.right) - 1)) / 2), int((i64(b.top) + (i64(b.bottom) - 1)) / 2));
    }
    case AREA_FULLFRAME: return TPoint(MaskWidth / 2, MaskHeight / 2);
    default: return TPoint();
    }
}

// The full list is built locally and then cut to max, so a short array receives the first handles
// and the result is the number copied. Points, full frames and unknown kinds have the centre
// alone. The local array has room for the centre plus the largest polygon. MoveHandle relies on
// the order used here.
int VArea::GetHandlePoints(TPoint* out, int max) const
{
    if (!out || max < 1) return 0;
    TPoint h[MaxHandles];
    int n = 0;
    h[n++] = GetCenter();
    const i64 cx = Values[0];
    const i64 cy = Values[1];
    switch (Kind) {
    case AREA_LINE:
        h[n++] = TPoint(Values[0], Values[1]);
        h[n++] = TPoint(Values[2], Values[3]);
        break;
    case AREA_RECTANGLE:
        h[n++] = TPoint(Values[0], Values[1]);
        h[n++] = TPoint(Values[2], Values[1]);
        h[n++] = TPoint(Values[2], Values[3]);
        h[n++] = TPoint(Values[0], Values[3]);
        break;
    case AREA_SQUARE: {
        // Because of the truncating half, sides 4 and 5 show the same corners, 2 pixels either
        // side of the centre.
        const i64 s2 = Half(Values[2]);
        h[n++] = At(cx - s2, cy - s2);
        h[n++] = At(cx + s2, cy - s2);
        h[n++] = At(cx + s2, cy + s2);
        h[n++] = At(cx - s2, cy + s2);
        break;
    }
    case AREA_ELLIPSE:
    case AREA_CIRCLE: {
        const i64 a2 = Half(Values[2]);
        const i64 b2 = Half(Kind == AREA_CIRCLE ? Values[2] : Values[3]);
        // The order is left, top, right, bottom. MoveHandle takes odd handles as width and even
        // ones as height for an ellipse.
        h[n++] = At(cx - a2, cy);
        h[n++] = At(cx, cy - b2);
        h[n++] = At(cx + a2, cy);
        h[n++] = At(cx, cy + b2);
        break;
    }
    case AREA_POLYGON:
        for (int i = 0; i < VertexCount(); ++i) h[n++] = TPoint(Values[2 * i], Values[2 * i + 1]);
        break;
    default: break;
    }
    const int count = n < max ? n : max;
    for (int i = 0; i < count; ++i) out[i] = h[i];
    return count;
}

// The first switch deals with handle 0 and the second with the others, so the code after the first
// switch can count on handle being at least 1. Each kind checks its own upper limit before it
// touches Values.
bool VArea::MoveHandle(int handle, int dx, int dy, TRect bounds)
{
    if (handle < 0) return false;
    const i64 W = i64(bounds.right) - bounds.left;
    const i64 H = i64(bounds.bottom) - bounds.top;
    // The right bound is exclusive, so bounds 0..320 stop x at 319. For empty bounds ClampValue
    // returns the left edge.
    auto clampX = [&](i64 x) { return int(ClampValue(x, bounds.left, i64(bounds.right) - 1)); };
    auto clampY = [&](i64 y) { return int(ClampValue(y, bounds.top, i64(bounds.bottom) - 1)); };
    // Each axis is limited separately, so a drag that runs into one edge still slides along it.
    auto movePoint = [&](int ix, int iy) {
        Values[ix] = clampX(i64(Values[ix]) + dx);
        Values[iy] = clampY(i64(Values[iy]) + dy);
    };

    switch (Kind) {
    case AREA_POINT:
    case AREA_SQUARE:
    case AREA_ELLIPSE:
    case AREA_CIRCLE:
        // Only the centre is held inside the bounds; the size stays, so the outline may reach over
        // an edge.
        if (handle == 0) {
            movePoint(0, 1);
            return true;
        }
        break;
    case AREA_LINE:
    case AREA_RECTANGLE:
    case AREA_POLYGON:
        if (handle == 0) {
            // The whole shape moves; the move is shortened so that it stays
            // inside the bounds and keeps its size.
            const int n = Kind == AREA_POLYGON ? VertexCount() : 2;
            // The handle exists even when there is no vertex to move, hence true.
            if (n == 0) return true;
            i64 minX = Values[0], maxX = Values[0], minY = Values[1], maxY = Values[1];
            for (int i = 1; i < n; ++i) {
                minX = std::min<i64>(minX, Values[2 * i]);
                maxX = std::max<i64>(maxX, Values[2 * i]);
                minY = std::min<i64>(minY, Values[2 * i + 1]);
                maxY = std::max<i64>(maxY, Values[2 * i + 1]);
            }
            // The shift is fixed for the whole shape before any value changes. With maxX 90, right
            // bound 100 and dx 20, the end would reach 110, so mx becomes 9 and the end stops at
            // 99.
            i64 mx = dx, my = dy;
            if (minX + mx < bounds.left) mx = bounds.left - minX;
            if (maxX + mx >= bounds.right) mx = i64(bounds.right) - 1 - maxX;
            if (minY + my < bounds.top) my = bounds.top - minY;
            if (maxY + my >= bounds.bottom) my = i64(bounds.bottom) - 1 - maxY;
            for (int i = 0; i < n; ++i) {
                Values[2 * i] = int(Values[2 * i] + mx);
                Values[2 * i + 1] = int(Values[2 * i + 1] + my);
            }
            return true;
        }
        break;
    default: return false;
    }

    switch (Kind) {
    case AREA_LINE:
        if (handle > 2) return false;
        // The ends are not reordered here, so a handle keeps its end while it is dragged past the
        // other.
        movePoint(handle == 1 ? 0 : 2, handle == 1 ? 1 : 3);
        return true;
    case AREA_RECTANGLE: {
        // Corners in handle order: (x0,y0), (x1,y0), (x1,y1), (x0,y1).
        static const int xs[] = {0, 2, 2, 0};
        static const int ys[] = {1, 1, 3, 3};
        if (handle > 4) return false;
        // One x and one y change, so the opposite corner stays put and the two neighbours follow.
        // Dragging past the opposite corner leaves a reversed rectangle, which Normalised puts in
        // order for the readers.
        movePoint(xs[handle - 1], ys[handle - 1]);
        return true;
    }
    case AREA_SQUARE: {
        if (handle > 4) return false;
        const i64 s = Values[2];
        // The centre stays fixed, so a drag by dx changes the side by twice as much, with the sign
        // set by the side the handle is on. Side 20 with handle 1 moved by (-3, 1) gives wx 26 and
        // wy 18; the larger, 26, becomes the side. Absolute values let a handle pass through the
        // centre.
        const i64 wx = handle == 1 || handle == 4 ? s - 2 * i64(dx) : s + 2 * i64(dx);
        const i64 wy = handle == 1 || handle == 2 ? s - 2 * i64(dy) : s + 2 * i64(dy);
        i64 side = std::max(std::llabs(wx), std::llabs(wy));
        side = std::max<i64>(side, 2);
        // The cap comes after the minimum of 2, so very small bounds win over that minimum.
        Values[2] = int(std::min(side, std::min(W, H)));
        return true;
    }
    case AREA_ELLIPSE: {
        if (handle > 4) return false;
        // Left and right handles change only the width, the other two only the height. Width 40
        // becomes 30 when the left handle moves by dx 5, and 50 when the right one does.
        if (handle == 1 || handle == 3) {
            const i64 a = std::llabs(handle == 1 ? Values[2] - 2 * i64(dx) : Values[2] + 2 * i64(dx));
            Values[2] = int(std::min(std::max<i64>(a, 2), W));
        } else {
            const i64 b = std::llabs(handle == 2 ? Values[3] - 2 * i64(dy) : Values[3] + 2 * i64(dy));
            Values[3] = int(std::min(std::max<i64>(b, 2), H));
        }
        return true;
    }
    case AREA_CIRCLE: {
        if (handle > 4) return false;
        TPoint h[5];
        // The handle positions must be read before Values[2] changes, as they derive from the old
        // diameter. Five entries hold the centre and four handles.
        GetHandlePoints(h, 5);
        const double px = double(h[handle].x) + dx - Values[0];
        const double py = double(h[handle].y) + dy - Values[1];
        // The new diameter is twice the distance from the centre to the dragged handle. With
        // diameter 20, handle 3 lies 10 right of the centre; moved by (2, 9) it is at (12, 9),
        // distance 15, so the diameter becomes 30.
        i64 d = TruncToInt(2.0 * std::sqrt(px * px + py * py));
        d = std::max<i64>(d, 2);
        Values[2] = int(std::min(d, H));
        return true;
    }
    case AREA_POLYGON:
        // Handle k is vertex k - 1, so handle 3 moves Values[4] and Values[5].
        if (handle > VertexCount()) return false;
        movePoint(2 * (handle - 1), 2 * (handle - 1) + 1);
        return true;
    default: return false;
    }
}

// Equal corners and zero sizes do not count as reversed. Lines and polygons have no preferred
// direction and never do.
bool VArea::Reversed() const
{
    switch (Kind) {
    case AREA_RECTANGLE: return Values[0] > Values[2] || Values[1] > Values[3];
    case AREA_SQUARE:
    case AREA_CIRCLE: return Values[2] < 0;
    case AREA_ELLIPSE: return Values[2] < 0 || Values[3] < 0;
    default: return false;
    }
}

// The result is never itself Reversed, which ends the recursion in methods that call themselves on
// the normalised copy after one step.
VArea VArea::Normalised() const
{
    VArea n = *this;
    switch (Kind) {
    case AREA_RECTANGLE:
        // The minima and maxima read this object's values, not the copy's, so the writes above do
        // not disturb those below.
        n.Values[0] = std::min(Values[0], Values[2]);
        n.Values[1] = std::min(Values[1], Values[3]);
        n.Values[2] = std::max(Values[0], Values[2]);
        n.Values[3] = std::max(Values[1], Values[3]);
        break;
    case AREA_SQUARE:
    case AREA_CIRCLE: n.Values[2] = Magnitude(Values[2]); break;
    case AREA_ELLIPSE:
        n.Values[2] = Magnitude(Values[2]);
        n.Values[3] = Magnitude(Values[3]);
        break;
    default: break;
    }
    return n;
}

// When the result is false, the values are unchanged except that a reversed area has been
// normalised.
bool VArea::ClipToImage(int width, int height)
{
    if (Reversed()) *this = Normalised();
    auto inside = [&](i64 x, i64 y) { return x >= 0 && x < width && y >= 0 && y < height; };
    switch (Kind) {
    case AREA_POINT: return inside(Values[0], Values[1]);
    case AREA_LINE:
    case AREA_RECTANGLE: {
        i64 x0 = Values[0], y0 = Values[1], x1 = Values[2], y1 = Values[3];
        // Both ends beyond the same edge leave nothing inside. Without this test, clamping would
        // flatten such a rectangle onto the edge.
        if ((x0 < 0 && x1 < 0) || (x0 >= width && x1 >= width) || (y0 < 0 && y1 < 0) || (y0 >= height && y1 >= height))
            return false;
        if (Kind == AREA_RECTANGLE) {
            // The corners are held to the last pixel, although right and bottom are exclusive,
            // because they must lie inside the image. In a 320 x 240 image (-10,5)->(400,50)
            // becomes (0,5)->(319,50).
            x0 = ClampValue(x0, 0, width - 1);
            x1 = ClampValue(x1, 0, width - 1);
            y0 = ClampValue(y0, 0, height - 1);
            y1 = ClampValue(y1, 0, height - 1);
            // The size is tested after clamping: in width 320 a rectangle starting at 317 and
            // running past the edge keeps width 2 and stays, one starting at 318 is dropped.
            if (std::llabs(x1 - x0) < 2 || std::llabs(y1 - y0) < 2) return false;
            Values[0] = int(std::min(x0, x1));
            Values[1] = int(std::min(y0, y1));
            Values[2] = int(std::max(x0, x1));
            Values[3] = int(std::max(y0, y1));
            return true;
        }
        // Moves end a along the line towards end b onto each image edge it
        // lies beyond. A zero denominator means both ends lie beyond the
        // same edge now, so nothing of the line is left inside.
        auto clipEnd = [&](i64& ax, i64& ay, i64 bx, i64 by) {
            if (ax < 0) {
                if (bx == ax) return false;
                // The other coordinate is moved first, since the formula needs the old ax. From
                // (-10,0) towards (30,40) ay grows by 40 * 10 / 40, giving (0,10). The later edge
                // tests work on this moved point.
                ay += (by - ay) * (-ax) / (bx - ax);
                ax = 0;
            }
            if (ax >= width) {
                if (bx == ax) return false;
                ay += (by - ay) * (width - 1 - ax) / (bx - ax);
                ax = width - 1;
            }
            if (ay < 0) {
                if (by == ay) return false;
                ax += (bx - ax) * (-ay) / (by - ay);
                ay = 0;
            }
            if (ay >= height) {
                if (by == ay) return false;
                ax += (bx - ax) * (height - 1 - ay) / (by - ay);
                ay = height - 1;
            }
            return true;
        };
        // The second call already sees the clipped first end.
        if (!clipEnd(x0, y0, x1, y1) || !clipEnd(x1, y1, x0, y0)) return false;
        // A line that passes beside a corner of the image can leave an end
        // outside after one pass over the edges; such a line is not kept.
        if (!inside(x0, y0) || !inside(x1, y1)) return false;
        // Ends are stored left to right, or top to bottom for a vertical line, so handles 1 and 2
        // may change places.
        if (x0 > x1 || (x0 == x1 && y0 > y1)) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        // Squared lengths avoid a root: a step of (1,1) gives 2 and is dropped, (2,0) gives 4 and
        // is kept.
        if (Square(x1 - x0) + Square(y1 - y0) < 4) return false;
        Values[0] = int(x0);
        Values[1] = int(y0);
        Values[2] = int(x1);
        Values[3] = int(y1);
        return true;
    }
    case AREA_SQUARE:
    case AREA_CIRCLE:
        // Only the centre has to be inside; the outline may still cross an edge.
        if (!inside(Values[0], Values[1]) || Values[2] < 2) return false;
        if (Values[2] >= height) Values[2] = height - 1;
        return true;
    case AREA_ELLIPSE:
        if (!inside(Values[0], Values[1]) || Values[2] < 2 || Values[3] < 2) return false;
        if (Values[2] >= width) Values[2] = width - 1;
        if (Values[3] >= height) Values[3] = height - 1;
        return true;
    case AREA_POLYGON: {
        const int n = VertexCount();
        // A polygon is not trimmed: a single vertex outside rejects all of it.
        if (n == 0) return false;
        for (int i = 0; i < n; ++i)
            if (!inside(Values[2 * i], Values[2 * i + 1])) return false;
        return true;
    }
    case AREA_FULLFRAME: return true;
    default: return false;
    }
}

void VArea::Transform(byte kind, int width, int height)
{
    // An unknown transform returns before anything is mapped or clipped.
    if (kind < AREA_FLIP_HORIZONTAL || kind > AREA_ROTATE_RIGHT) return;
    // Each point goes where the frame sends its pixel.
    auto map = [&](int ix, int iy) {
        const i64 x = Values[ix];
        const i64 y = Values[iy];
        i64 nx = x, ny = y;
        switch (kind) {
        case AREA_FLIP_HORIZONTAL: nx = i64(width) - 1 - x; break;
        case AREA_FLIP_VERTICAL: ny = i64(height) - 1 - y; break;
        // In a left turn the top right pixel becomes the top left one: with width 320, (319,0)
        // goes to (0,0).
        case AREA_ROTATE_LEFT:
            nx = y;
            ny = i64(width) - 1 - x;
            break;
        default:
            nx = i64(height) - 1 - y;
            ny = x;
            break;
        }
        Values[ix] = int(nx);
        Values[iy] = int(ny);
    };
    switch (Kind) {
    case AREA_POINT:
    case AREA_SQUARE:
    case AREA_CIRCLE: map(0, 1); break;
    case AREA_ELLIPSE:
        map(0, 1);
        // A quarter turn exchanges the full width and height; squares and circles look the same
        // either way.
        if (kind == AREA_ROTATE_LEFT || kind == AREA_ROTATE_RIGHT) std::swap(Values[2], Values[3]);
        break;
    case AREA_LINE:
    case AREA_RECTANGLE:
        map(0, 1);
        // Mapping the corners one by one can reverse a rectangle: flipped in width 320, x 10 and
        // 50 become 309 and 269. ClipToImage below normalises it.
        map(2, 3);
        break;
    case AREA_POLYGON:
        for (int i = 0; i < VertexCount(); ++i) map(2 * i, 2 * i + 1);
        break;
    default: break;
    }
    const bool turned = kind == AREA_ROTATE_LEFT || kind == AREA_ROTATE_RIGHT;
    // After a quarter turn the image sizes change places, so a 320 x 240 image is clipped as 240 x
    // 320.
    ClipToImage(turned ? height : width, turned ? width : height);
}

TRect VArea::GetBoundsRect() const
{
    if (Reversed()) return Normalised().GetBoundsRect();
    switch (Kind) {
    case AREA_POINT: return TRect(Values[0], Values[1], int(i64(Values[0]) + 1), int(i64(Values[1]) + 1));
    case AREA_LINE:
        // No 1 is added here, so a horizontal line has equal top and bottom; AreaPixelRoom adds
        // the missing column and row.
        return TRect(std::min(Values[0], Values[2]), std::min(Values[1], Values[3]), std::max(Values[0], Values[2]),
                     std::max(Values[1], Values[3]));
    case AREA_RECTANGLE: return TRect(Values[0], Values[1], Values[2], Values[3]);
    case AREA_SQUARE:
    case AREA_ELLIPSE:
    case AREA_CIRCLE: {
        const i64 a = Values[2];
        const i64 b = Kind == AREA_ELLIPSE ? Values[3] : Values[2];
        const i64 left = i64(Values[0]) - Half(int(a));
        const i64 top = i64(Values[1]) - Half(int(b));
        // The extra 1 is there because an ellipse of width 4 at x 10 reaches from 8 to 12, so
        // right is 13. Clipping to the mask can leave right below left for a shape wholly outside
        // it.
        return TRect(int(std::max<i64>(left, 0)), int(std::max<i64>(top, 0)),
                     int(std::min<i64>(left + a + 1, MaskWidth)), int(std::min<i64>(top + b + 1, MaskHeight)));
    }
    case AREA_POLYGON: {
        const int n = VertexCount();
        if (n == 0) return TRect();
        int minX = Values[0], maxX = Values[0], minY = Values[1], maxY = Values[1];
        for (int i = 1; i < n; ++i) {
            minX = std::min(minX, Values[2 * i]);
            maxX = std::max(maxX, Values[2 * i]);
            minY = std::min(minY, Values[2 * i + 1]);
            maxY = std::max(maxY, Values[2 * i + 1]);
        }
        // The largest vertex is a covered pixel, so 1 is added to make the edge exclusive:
        // vertices from 3 to 9 give 3..10. GetCenter takes this 1 off again, and PolygonMaskBox
        // does the clipping to the mask.
        return TRect(minX, minY, int(i64(maxX) + 1), int(i64(maxY) + 1));
    }
    case AREA_FULLFRAME: return TRect(0, 0, MaskWidth, MaskHeight);
    default: return TRect();
    }
}

// A length takes the scale once, where GetAreaSize takes it twice. Points and full frames give 0.
float VArea::GetPerimeter(float scale) const
{
    if (Reversed()) return Normalised().GetPerimeter(scale);
    auto length = [](i64 dx, i64 dy) { return std::sqrt(double(Square(dx) + Square(dy))); };
    double p = 0;
    switch (Kind) {
    case AREA_LINE: p = length(i64(Values[2]) - Values[0], i64(Values[3]) - Values[1]); break;
    case AREA_RECTANGLE:
        p = double(std::llabs(i64(Values[2]) - Values[0]) + std::llabs(i64(Values[3]) - Values[1])) * 2;
        break;
    case AREA_SQUARE: p = 4.0 * Values[2]; break;
    case AREA_ELLIPSE: {
        const double ab = double(Values[2]) * Values[3];
        // An approximation from the full widths; for equal widths d it reduces to Pi * d, the
        // circle's value. The root is skipped for a zero product.
        p = Pi / 2 * (1.5 * (double(Values[2]) + Values[3]) - (ab > 0 ? std::sqrt(ab) : 0.0));
        break;
    }
    case AREA_CIRCLE: p = Pi * Values[2]; break;
    case AREA_POLYGON: {
        const int n = VertexCount();
        for (int i = 0; i < n; ++i) {
            // The last vertex joins the first, so the outline is closed; two vertices count their
            // edge there and back. With no vertices the loop is not entered, so there is no
            // division by zero.
            const int j = (i + 1) % n;
            p += length(i64(Values[2 * j]) - Values[2 * i], i64(Values[2 * j + 1]) - Values[2 * i + 1]);
        }
        break;
    }
    default: break;
    }
    return float(p * scale);
}
