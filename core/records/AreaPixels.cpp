// Pixel listing of a measurement area and the polygon mask.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/records/Area.h"

namespace {

using i64 = long long;

constexpr double QuarterPi = 0.7853981633974475;

// Collects points into the caller's array until it is full.
class PointSink {
public:
    PointSink(TPoint* out, int max) : out_(out), max_(max) {}
    bool Full() const { return count_ >= max_; }
    void Add(i64 x, i64 y) { out_[count_++] = TPoint(int(x), int(y)); }
    int Count() const { return count_; }

private:
    TPoint* out_;
    int max_;
    int count_ = 0;
};

// Lists the field pixels of columns x0..x1-1 by rows y0..y1-1, row by row;
// false once the sink is full.
bool ListBlock(PointSink& sink, i64 x0, i64 y0, i64 x1, i64 y1)
{
    x0 = std::max<i64>(x0, 0);
    y0 = std::max<i64>(y0, 0);
    x1 = std::min<i64>(x1, VArea::MaskWidth);
    y1 = std::min<i64>(y1, VArea::MaskHeight);
    for (i64 y = y0; y < y1; ++y)
        for (i64 x = x0; x < x1; ++x) {
            if (sink.Full()) return false;
            sink.Add(x, y);
        }
    return true;
}

// Centre (cx, cy), full width a and full height b; the pixels whose centres
// lie in the ellipse, decided in exact integer arithmetic:
// (x-cx)^2/a^2 + (y-cy)^2/b^2 <= 1/4  <=>  4((x-cx)^2 b^2 + (y-cy)^2 a^2) <= a^2 b^2.
void ListEllipse(PointSink& sink, i64 cx, i64 cy, i64 a, i64 b)
{
    if (a <= 0 || b <= 0) return;
    const i64 left = cx - a / 2;
    const i64 top = cy - b / 2;
    const i64 x0 = std::max<i64>(left, 0);
    const i64 x1 = std::min<i64>(left + a + 1, VArea::MaskWidth);
    const i64 y0 = std::max<i64>(top, 0);
    const i64 y1 = std::min<i64>(top + b + 1, VArea::MaskHeight);
    const __int128 a2 = __int128(a) * a;
    const __int128 b2 = __int128(b) * b;
    for (i64 y = y0; y < y1; ++y) {
        const __int128 dy = y - cy;
        const __int128 rowPart = dy * dy * a2;
        for (i64 x = x0; x < x1; ++x) {
            const __int128 dx = x - cx;
            if (4 * (dx * dx * b2 + rowPart) > a2 * b2) continue;
            if (sink.Full()) return;
            sink.Add(x, y);
        }
    }
}

// A polygon mask of the frame's pixels only, column by column; null Data
// when memory is short. FillPolygonMask clears what it uses, so it is not
// zeroed here.
class ScratchMask {
public:
    explicit ScratchMask(const TRect& frame)
        : frame_(frame),
          data_(frame.IsEmpty() ? nullptr : new (std::nothrow) byte[size_t(frame.Width()) * size_t(frame.Height())])
    {
    }
    byte* Data() { return data_.get(); }
    byte At(int x, int y) const
    {
        return data_[size_t(x - frame_.left) * size_t(frame_.Height()) + size_t(y - frame_.top)];
    }

private:
    TRect frame_;
    std::unique_ptr<byte[]> data_;
};

}  // namespace

TRect VArea::PolygonMaskBox() const
{
    if (Kind != AREA_POLYGON || VertexCount() == 0) return TRect();
    const TRect b = GetBoundsRect();
    return TRect(std::max(b.left, 0), std::max(b.top, 0), std::min(b.right, MaskWidth), std::min(b.bottom, MaskHeight));
}

bool VArea::MakePolygonMask(byte* mask) const
{
    if (!mask) return false;
    if (Kind != AREA_POLYGON) {
        std::memset(mask, 0, MaskSize);
        return false;
    }
    return FillPolygonMask(mask, TRect(0, 0, MaskWidth, MaskHeight));
}

TRect VArea::PolygonMaskFrame() const
{
    const TRect box = PolygonMaskBox();
    if (box.IsEmpty()) return box;
    return TRect(box.left, box.top, std::min(box.right + 1, MaskWidth), std::min(box.bottom + 1, MaskHeight));
}

bool VArea::FillPolygonMask(byte* mask, const TRect& frame) const
{
    const TRect box = PolygonMaskBox();
    if (box.IsEmpty()) return true;
    // The byte of mask pixel (x, y) inside the frame.
    const size_t frameHeight = size_t(frame.Height());
    auto at = [&](i64 x, i64 y) { return mask + size_t(x - frame.left) * frameHeight + size_t(y - frame.top); };

    // Callers read the mask over the bounds with right and bottom included,
    // so one more column and row are cleared than are filled.
    const int clearRight = std::min(box.right + 1, MaskWidth);
    const int clearBottom = std::min(box.bottom + 1, MaskHeight);
    for (int x = box.left; x < clearRight; ++x) std::memset(at(x, box.top), 0, size_t(clearBottom - box.top));

    // Mark the edges: one toggled pixel per row crossed, the lower end row
    // left out, so that each row holds its crossings in pairs. Nothing is
    // written outside the box: a crossing left of it (a vertex outside the
    // image) starts its row inside instead, one right of it cannot matter.
    std::vector<byte> inside(size_t(box.bottom - box.top), 0);
    auto toggle = [&](i64 x, i64 y) {
        if (y < box.top || y >= box.bottom || x >= box.right) return;
        if (x < box.left)
            inside[size_t(y - box.top)] ^= 1;
        else
            *at(x, y) ^= 1;
    };
    const int n = VertexCount();
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        i64 xa = Values[2 * i], ya = Values[2 * i + 1];
        i64 xb = Values[2 * j], yb = Values[2 * j + 1];
        if (ya > yb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        const i64 dx = xb - xa;
        const i64 dy = yb - ya;
        if (dy == 0) {
            toggle(xa, ya);
            toggle(xb, yb);
            continue;
        }
        const i64 kFirst = std::max<i64>(0, box.top - ya);
        const i64 kEnd = std::min<i64>(dy, box.bottom - ya);
        for (i64 k = kFirst; k < kEnd; ++k) toggle(xa + dx * k / dy, ya + k);
    }

    // Even-odd fill along the rows of the box. Walking column by column with
    // one flag per row gives the same result as a scan of each row and
    // follows the mask's memory order.
    for (int x = box.left; x < box.right; ++x) {
        byte* column = at(x, box.top);
        for (size_t r = 0; r < inside.size(); ++r) {
            if (column[r])
                inside[r] ^= 1;
            else if (inside[r])
                column[r] = 1;
        }
    }
    return true;
}

int VArea::GetPixels(TPoint* out, int max) const
{
    if (!out || max < 1) return 0;
    if (Reversed()) return Normalised().GetPixels(out, max);
    PointSink sink(out, max);
    switch (Kind) {
    case AREA_POINT: sink.Add(Values[0], Values[1]); break;
    case AREA_LINE: {
        const i64 x0 = Values[0], y0 = Values[1];
        const i64 dx = i64(Values[2]) - x0, dy = i64(Values[3]) - y0;
        const i64 n = std::max(std::llabs(dx), std::llabs(dy));
        for (i64 i = 0; i <= n && !sink.Full(); ++i) {
            const i64 x = n ? dx * i / n + x0 : x0;
            const i64 y = n ? dy * i / n + y0 : y0;
            if (x >= 0 && x < MaskWidth && y >= 0 && y < MaskHeight) sink.Add(x, y);
        }
        break;
    }
    case AREA_RECTANGLE: ListBlock(sink, Values[0], Values[1], Values[2], Values[3]); break;
    case AREA_SQUARE: {
        const i64 s = Values[2];
        const i64 left = Values[0] - s / 2;
        const i64 top = Values[1] - s / 2;
        ListBlock(sink, left, top, left + s, top + s);
        break;
    }
    case AREA_ELLIPSE: ListEllipse(sink, Values[0], Values[1], Values[2], Values[3]); break;
    case AREA_CIRCLE: ListEllipse(sink, Values[0], Values[1], Values[2], Values[2]); break;
    case AREA_POLYGON: {
        const TRect frame = PolygonMaskFrame();
        ScratchMask mask(frame);
        if (!mask.Data() || !FillPolygonMask(mask.Data(), frame)) break;
        const TRect box = PolygonMaskBox();
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                if (!mask.At(x, y)) continue;
                if (sink.Full()) return sink.Count();
                sink.Add(x, y);
            }
        break;
    }
    case AREA_FULLFRAME: ListBlock(sink, 0, 0, MaskWidth, MaskHeight); break;
    default: break;
    }
    return sink.Count();
}

float VArea::GetAreaSize(float scale) const
{
    if (Reversed()) return Normalised().GetAreaSize(scale);
    double size = 0;
    switch (Kind) {
    case AREA_RECTANGLE:
        size = std::abs(double(i64(Values[2]) - Values[0]) * double(i64(Values[3]) - Values[1]));
        break;
    case AREA_SQUARE: size = double(Values[2]) * Values[2]; break;
    case AREA_ELLIPSE: size = QuarterPi * Values[2] * Values[3]; break;
    case AREA_CIRCLE: size = QuarterPi * Values[2] * Values[2]; break;
    case AREA_POLYGON: {
        // Bounds with right and bottom included, limited to the mask.
        const TRect frame = PolygonMaskFrame();
        if (frame.IsEmpty()) break;
        ScratchMask mask(frame);
        if (!mask.Data() || !FillPolygonMask(mask.Data(), frame)) break;
        i64 set = 0;
        for (int x = frame.left; x < frame.right; ++x)
            for (int y = frame.top; y < frame.bottom; ++y) set += mask.At(x, y) != 0;
        size = double(set);
        break;
    }
    default: break;
    }
    // Square pixels into square length units: the scale is length per pixel.
    return float(size * double(scale) * double(scale));
}

int AreaPixelRoom(const VArea& area)
{
    const TRect b = area.GetBoundsRect();
    const std::int64_t w = std::int64_t(b.right) - b.left + 1, h = std::int64_t(b.bottom) - b.top + 1;
    if (w <= 0 || h <= 0 || w * h > VArea::MaskSize) return VArea::MaskSize;
    return int(w * h);
}

std::vector<TPoint> AreaPixelList(const VArea& area)
{
    std::vector<TPoint> pixels(std::size_t(AreaPixelRoom(area)));
    pixels.resize(std::size_t(std::max(area.GetPixels(pixels.data(), int(pixels.size())), 0)));
    return pixels;
}
