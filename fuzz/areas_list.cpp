// Area lists from files, the camera or the clipboard: read them, run every
// geometric operation on areas with hostile coordinates, write and read back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/records/AreasList.h"
#include "core/tags/TagElement.h"

namespace {

// Room for the listing of a large area without allocating 39 MB per run.
constexpr int MaxPoints = 1 << 16;

// The pixel work (the polygon mask behind the size and the listing) costs
// the polygon's box on the 4.9 MB mask per call; it runs for the first
// areas of a list, and for polygons whose box on the mask is small (those
// at the mask's edges included), so that one input stays cheap and the
// fuzzer keeps its pace.
constexpr int PixelAreasPerInput = 2;
constexpr std::int64_t MaxPolygonBox = 1 << 18;

bool CheapPixels(const VArea& area)
{
    if (area.Kind != AREA_POLYGON) return true;
    const TRect b = area.GetBoundsRect();
    const std::int64_t w = std::min(b.right, VArea::MaskWidth) - std::int64_t(std::max(b.left, 0));
    const std::int64_t h = std::min(b.bottom, VArea::MaskHeight) - std::int64_t(std::max(b.top, 0));
    return w <= 0 || h <= 0 || w * h <= MaxPolygonBox;
}

void Exercise(VArea area, std::uint32_t seed, bool pixels)
{
    static std::vector<TPoint> points(MaxPoints);
    TPoint handles[VArea::MaxHandles];

    area.GetDescription();
    area.GetCenter();
    area.GetHandlePoints(handles, VArea::MaxHandles);
    area.GetBoundsRect();
    area.GetPerimeter(0.5f);
    if (pixels && CheapPixels(area)) {
        area.GetAreaSize(0.5f);
        const int n = area.GetPixels(points.data(), MaxPoints);
        if (n < 0 || n > MaxPoints) std::abort();
        if (area.Kind != AREA_POINT)
            for (int i = 0; i < n; ++i)
                if (points[size_t(i)].x < 0 || points[size_t(i)].x >= VArea::MaskWidth || points[size_t(i)].y < 0 ||
                    points[size_t(i)].y >= VArea::MaskHeight)
                    std::abort();
    }

    const int w = int(seed % 2560) + 1, h = int((seed >> 12) % 1920) + 1;
    VArea moved = area;
    moved.MoveHandle(int(seed % 70) - 1, int(std::int16_t(seed)), int(std::int16_t(seed >> 16)), TRect(0, 0, w, h));
    VArea turned = area;
    turned.Transform(byte(seed % 6), w, h);
    VArea clipped = area;
    clipped.ClipToImage(w, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!TagFitsBuffer(data, size)) return 0;
    // The element alone, in a buffer of its own length, so ASan sees any
    // read past it.
    const std::size_t length = TagGetLength(data);
    std::vector<byte> element(data, data + length);
    std::uint32_t seed = 0;
    for (std::size_t i = length; i < size; ++i) seed = seed * 131 + data[i];

    VAreasList list;
    if (!list.ReadTag(element.data())) {
        VArea single;
        if (single.ReadTag(element.data())) Exercise(single, seed, true);
        return 0;
    }
    if (list.Count < 0 || list.Count > VAreasList::MaxAreas) std::abort();
    for (int i = 0; i < list.Count; ++i) Exercise(list.Areas[i], seed + std::uint32_t(i), i < PixelAreasPerInput);

    std::vector<byte> out(size_t(list.GetTagSize()));
    if (list.MakeTag(out.data(), int(out.size())) != int(out.size())) std::abort();
    if (list.Count > 0) {
        VAreasList again;
        if (!again.ReadTag(out.data()) || again.Count != list.Count) std::abort();
        for (int i = 0; i < list.Count; ++i) {
            // Values keep their low 16 bits on the way out, so compare what was stored.
            std::vector<byte> a(size_t(list.Areas[i].GetTagSize())), b(size_t(again.Areas[i].GetTagSize()));
            list.Areas[i].MakeTag(a.data(), int(a.size()));
            again.Areas[i].MakeTag(b.data(), int(b.size()));
            if (a != b) std::abort();
        }
    }
    return 0;
}
