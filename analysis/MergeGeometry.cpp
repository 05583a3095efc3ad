/*
 * Does the merge window's calculations as functions without state: callers pass in points,
 * rectangles and sizes and store what comes back. The corner order top-left, top-right,
 * bottom-left, bottom-right ties them together, since a handle number is the corner's index plus
 * one and DragResultRect picks the edges to move by that number. Lengths are workspace pixels; the
 * zoom enters only where screen distances or the view size matter. MergeFitZoom and
 * MergeScrollState use the same 44-pixel allowance, so a workspace at its fitted zoom has no
 * scroll bars unless the zoom had to be raised to the minimum.
 */
#include "analysis/MergeGeometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/base/Numeric.h"

// WorkspacePresetIndex returns positions in this table, so reordering the entries changes what a
// stored index means.
const std::array<std::pair<int, int>, WorkspacePresetCount> WorkspacePresets = {{
    {640, 480},
    {1280, 480},
    {2560, 480},
    {3840, 480},
    {640, 960},
    {640, 1440},
    {640, 1920},
    {640, 2400},
    {1280, 960},
    {2560, 1920},
    {3200, 2400},
    {3840, 2880},
}};

TPoint MergeCentre(const MergeCorners& c)
{
    int l = c[0].x, r = c[0].x, t = c[0].y, b = c[0].y;
    for (const TPoint& p : c) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
    }
    // Summed in 64 bits so that two large coordinates cannot overflow. Division truncates toward
    // zero: -3 and 0 give -1.
    return {int((std::int64_t(l) + r) / 2), int((std::int64_t(t) + b) / 2)};
}

MergeCorners RectCorners(const TRect& r)
{
    return {TPoint{r.left, r.top}, TPoint{r.right, r.top}, TPoint{r.left, r.bottom}, TPoint{r.right, r.bottom}};
}

int MergeImageAt(const std::vector<MergeCorners>& quads, TPoint p)
{
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const MergeCorners& c = quads[i];
        const auto [minX, maxX] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
        const auto [minY, maxY] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
        // Tests the upright bounding box, so a turned image is also hit in the empty triangles
        // beside its edges.
        if (p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY) return int(i);
    }
    return -1;
}

int MergeHandleAt(const MergeCorners& corners, TPoint centre, TPoint p, float zoom)
{
    const TPoint points[5] = {corners[0], corners[1], corners[2], corners[3], centre};
    float distances[5];
    for (int i = 0; i < 5; ++i) {
        const float dx = float(points[i].x - p.x), dy = float(points[i].y - p.y);
        distances[i] = std::sqrt(dx * dx + dy * dy);
    }
    const float smallest = *std::min_element(distances, distances + 5);
    // Multiplying by the zoom turns workspace pixels into screen pixels: 30 pixels away at zoom
    // 0.5 is 15 on screen and hits, while at zoom 1 it misses. Exactly 16 is a miss.
    if (!(smallest * zoom < 16.0f)) return mhNone;
    // Comparing floats for equality is sound here because smallest is a copy of one of these
    // entries. The centre comes last, so a corner wins a tie.
    for (int i = 0; i < 5; ++i)
        if (distances[i] == smallest) return i + 1;
    return mhNone;
}

TRect InitialResultRect(int width, int height)
{
    // Each side on its own, so that a long narrow workspace gets a
    // rectangle inside it too.
    const int w = std::min(width, ResultMaxWidth), h = std::min(height, ResultMaxHeight);
    // A 3840-wide workspace gives 1920 - 1280 = 640, so the rectangle spans 640 to 3200.
    const int left = width > ResultMaxWidth ? width / 2 - ResultMaxWidth / 2 : 0;
    const int top = height > ResultMaxHeight ? height / 2 - ResultMaxHeight / 2 : 0;
    return TRect(left, top, left + w, top + h);
}

namespace {

// A dragged low edge: within the size limits from the high edge, not below 0.
int LowEdge(int p, int high, int minimum, int maximum)
{
    // The bound at 0 is applied last and so wins over the size limits. With the high edge at 3000
    // and a maximum of 2560, dragging to 100 stops at 440.
    return std::max(std::clamp(p, high - maximum, high - minimum), 0);
}

// A dragged high edge: within the size limits from the low edge, not past the extent.
int HighEdge(int p, int low, int minimum, int maximum, int extent)
{
    return std::min(std::clamp(p, low + minimum, low + maximum), extent);
}

}  // namespace

// A corner handle moves one vertical and one horizontal edge, so the first switch settles x and
// the second y. The centre handle moves both and is dealt with in the second switch alone.
TRect DragResultRect(TRect r, int handle, TPoint p, TPoint previous, int width, int height)
{
    p = {p.x / 2 * 2, p.y / 2 * 2};
    switch (handle) {
    case 1:
    case 3: r.left = LowEdge(p.x, r.right, ResultMinWidth, ResultMaxWidth); break;
    case 2:
    case 4: r.right = HighEdge(p.x, r.left, ResultMinWidth, ResultMaxWidth, width); break;
    default: break;
    }
    switch (handle) {
    case 1:
    case 2: r.top = LowEdge(p.y, r.bottom, ResultMinHeight, ResultMaxHeight); break;
    case 3:
    case 4: r.bottom = HighEdge(p.y, r.top, ResultMinHeight, ResultMaxHeight, height); break;
    case mhCentre: {
        // Made even like p, so that the step is even too: from 101 to 104 moves by 4.
        previous = {previous.x / 2 * 2, previous.y / 2 * 2};
        // Limiting the step instead of the edges keeps the size unchanged. The rectangle must
        // already lie inside the workspace, as std::clamp needs its low bound not above its high
        // one.
        const int dx = std::clamp(p.x - previous.x, -r.left, width - r.right);
        const int dy = std::clamp(p.y - previous.y, -r.top, height - r.bottom);
        r = TRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
        break;
    }
    default: break;
    }
    return r;
}

void SetResultExtent(int& low, int& high, int typed, int minimum, int maximum, int extent)
{
    const int size = std::min(std::clamp(typed / 2 * 2, minimum, maximum), extent);
    const int half = size / 2;
    // Keeps the old centre unless an edge would leave the extent. For 0..640 in an extent of 1280,
    // a typed 1000 moves the centre from 320 to 500 and gives 0..1000. As the size never exceeds
    // the extent, the second correction cannot undo the first.
    int c = (low + high) / 2;
    if (c - half < 0) c = half;
    if (c + half > extent) c = extent - half;
    low = c - half;
    high = c + half;
}

float MergeFitZoom(int viewWidth, int viewHeight, int width, int height)
{
    // An empty workspace has nothing to fit, and dividing by its size must be avoided.
    if (width <= 0 || height <= 0) return 1.0f;
    const float zoom = std::min(float(viewWidth - 44) / float(width), float(viewHeight - 44) / float(height));
    // A view too small to fit the workspace still gets a usable zoom.
    return std::clamp(zoom, MergeMinZoom, MergeMaxZoom);
}

MergeScroll MergeScrollState(int viewSize, int workspaceSize, float zoom, int offset)
{
    MergeScroll s;
    // When the whole workspace fits, the default state goes back: disabled, all zeros.
    if (workspaceSize <= 0 || !(zoom > float(viewSize - 44) / float(workspaceSize))) return s;
    // The workspace pixels that do not fit: a view of 684 at zoom 2 shows 320 of 640, so 320 are
    // hidden.
    const int hidden = std::max(TruncToInt(double(workspaceSize) - double(viewSize - 44) / zoom), 0);
    s.Enabled = true;
    s.Min = 0;
    s.Max = hidden;
    s.Page = workspaceSize;
    // The offset counts from the centred position, so 0 puts the bar in the middle of its range.
    s.Position = std::clamp(hidden / 2 + offset, 0, hidden);
    return s;
}

MergeCorners AdjustCorners(const MergeCorners& c, float scale, float angle)
{
    // The centre is the midpoint of the top and bottom edges' midpoints, each halving truncated to
    // whole pixels.
    const int mx1 = (c[0].x + c[1].x) / 2, my1 = (c[0].y + c[1].y) / 2;
    const int mx2 = (c[2].x + c[3].x) / 2, my2 = (c[2].y + c[3].y) / 2;
    const int mx = (mx1 + mx2) / 2, my = (my1 + my2) / 2;
    const double t = 3.14159265358979323846 * double(angle) / 180.0;
    const double cs = std::cos(t), sn = std::sin(t);
    MergeCorners out;
    for (int i = 0; i < 4; ++i) {
        const float qx = float(mx + double(c[i].x - mx) * scale);
        const float qy = float(my + double(c[i].y - my) * scale);
        const double x = cs * (qx - mx) + mx - sn * (qy - my);
        const double y = sn * (qx - mx) + my + cs * (qy - my);
        // Truncated, not rounded, so feeding the result back in again and again lets the corners
        // drift.
        out[i] = {TruncToInt(float(x)), TruncToInt(float(y))};
    }
    return out;
}

int WorkspacePresetIndex(int width, int height)
{
    for (int i = 0; i < WorkspacePresetCount; ++i)
        if (WorkspacePresets[std::size_t(i)] == std::pair{width, height}) return i;
    return WorkspaceCustom;
}

std::vector<int> MergeOrderAfter(int n, int s, int tag)
{
    std::vector<int> order(std::size_t(std::max(n, 0)));
    std::iota(order.begin(), order.end(), 0);
    // Without a valid selection the entries keep their places.
    if (s < 0 || s >= n) return order;
    switch (tag) {
    // The selected entry goes to 0 and those above it move down one: n = 4 and s = 2 give 1, 2, 0,
    // 3.
    case 0:
        for (int i = 0; i < s; ++i) order[std::size_t(i)] = i + 1;
        order[std::size_t(s)] = 0;
        break;
    case 1:
        if (s > 0) std::swap(order[std::size_t(s)], order[std::size_t(s - 1)]);
        break;
    case 2:
        if (s < n - 1) std::swap(order[std::size_t(s)], order[std::size_t(s + 1)]);
        break;
    // The mirror case: n = 4 and s = 1 give 0, 3, 1, 2.
    case 3:
        for (int i = s + 1; i < n; ++i) order[std::size_t(i)] = i - 1;
        order[std::size_t(s)] = n - 1;
        break;
    default: break;
    }
    return order;
}
