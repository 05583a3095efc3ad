#include "view/RefreshPipeline.h"

#include <algorithm>
#include <cfloat>

#include "core/records/Frame.h"
#include "core/thermal/MinMaxSum.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/Numeric.h"

const RefreshStepEntry RefreshOrder[9] = {
    {rfTempBuffer, RefreshStep::TempBuffer},
    {rfImageBitmap, RefreshStep::ImageBitmap},
    {rfViewBitmap, RefreshStep::ViewBitmap},
    {rfView, RefreshStep::View},
    {rfOverlays, RefreshStep::Overlays},
    {rfPage, RefreshStep::Page},
    {rfMenu, RefreshStep::Menu},
    {rfToolWindows, RefreshStep::ToolWindows},
    {rfMainMenu, RefreshStep::MainMenu},
};

void ForEachRefreshStep(unsigned flags, const std::function<void(RefreshStep)>& run)
{
    for (const RefreshStepEntry& entry : RefreshOrder)
        if (flags & entry.Bit) run(entry.Step);
}

byte AdaptDisplayType(byte displayType, const VFrame& frame)
{
    const byte kind = frame.DataMode;
    const bool reference = frame.GetRefCount() > 0;
    // The display type each kind of frame falls back to.
    const byte fallback = kind == fdmNormal ? 0 : kind == fdmN1P ? 1 : 3;
    if (kind > fdmRaw) return displayType;
    switch (displayType) {
    case 0:  // Temp: only from temperature frames, or raw ones with a reference
        return kind == fdmN1P || (kind == fdmRaw && !reference) ? fallback : displayType;
    case 1:  // N1P
        return kind == fdmNormal || (kind == fdmRaw && !reference) ? fallback : displayType;
    case 2:  // N2P
        return kind == fdmNormal ? displayType : fallback;
    case 3:  // RAW
        return kind == fdmRaw ? displayType : fallback;
    case 4:  // REF and RAW-REF+4096 need the reference plane
    case 5: return reference ? displayType : fallback;
    default: return displayType;
    }
}

TPoint ImageOrigin(int viewWidth, int viewHeight, int frameWidth, int frameHeight, const VZoomState& zoom)
{
    const float z = float(zoom.Zoom) * 0.01f;
    const int freeWidth = viewWidth - 64 - TruncToInt(float(frameWidth) * z);
    const int freeHeight = viewHeight - 64 - TruncToInt(float(frameHeight) * z);
    return TPoint(TruncToInt(double(freeWidth) * zoom.XPos * 0.01 + 32.0),
                  TruncToInt(double(freeHeight) * zoom.YPos * 0.01 + 32.0));
}

ViewGeometry ImageViewGeometry(int viewWidth, int viewHeight, int frameWidth, int frameHeight, const VZoomState& zoom)
{
    const float z = float(zoom.Zoom) * 0.01f;
    const TPoint o = ImageOrigin(viewWidth, viewHeight, frameWidth, frameHeight, zoom);
    ViewGeometry g;
    g.Source = TRect(0, 0, frameWidth, frameHeight);
    g.Dest = TRect(o.x, o.y, TruncToInt(float(o.x) + float(frameWidth) * z),
                   TruncToInt(float(o.y) + float(frameHeight) * z));
    return g;
}

namespace {

// Minimum, maximum and sum of values visited in order: the first of equal
// extremes keeps its place, the sum is kept in double.
struct Extremes {
    float minimum = 1e6f, maximum = -1e6f;
    TPoint minPos, maxPos;
    double sum = 0;
    int valid = 0;
    void Visit(float v, int x, int y)
    {
        if (v == FLT_MAX) return;
        ++valid;
        sum += v;
        if (v < minimum) {
            minimum = v;
            minPos = TPoint(x, y);
        }
        if (v > maximum) {
            maximum = v;
            maxPos = TPoint(x, y);
        }
    }
    bool Write(int examined, float average, VStatistics& statistics) const
    {
        statistics.Valid = valid > 0;
        if (!statistics.Valid) return false;
        statistics.Points = examined;
        statistics.ValidPoints = valid;
        statistics.Average = average;
        statistics.AveragePos = TPoint(0, 0);
        statistics.Min = minimum;
        statistics.MinPos = minPos;
        statistics.Max = maximum;
        statistics.MaxPos = maxPos;
        return true;
    }
};

}  // namespace

bool BufferStatistics(const VTempBuffer& buffer, const TPoint* pixels, int count, VStatistics& statistics)
{
    Extremes e;
    if (pixels) {
        const int examined = count < 0 ? 0 : count;
        // The buffer's own bounds, read once: an area lists thousands of pixels.
        const float* values = buffer.PixelCount() > 0 ? buffer.Values() : nullptr;
        const int w = values ? buffer.Width : 0, h = values ? buffer.Height : 0;
        for (int i = 0; i < examined; ++i) {
            const int x = pixels[i].x, y = pixels[i].y;
            if (x >= 0 && y >= 0 && x < w && y < h)
                e.Visit(values[std::size_t(y) * std::size_t(w) + std::size_t(x)], x, y);
        }
        return e.Write(examined, e.valid ? float(e.sum / e.valid) : 0.0f, statistics);
    }
    if (buffer.PixelCount() <= 0) return e.Write(0, 0, statistics);
    // Rows are packed by Width, so the image is one run of values.
    const VMinMaxSum all = MinMaxSum(buffer.Values(), buffer.PixelCount(), e.minimum, e.maximum);
    e.minimum = all.Min;
    e.maximum = all.Max;
    if (all.MinIndex >= 0) e.minPos = TPoint(int(all.MinIndex % buffer.Width), int(all.MinIndex / buffer.Width));
    if (all.MaxIndex >= 0) e.maxPos = TPoint(int(all.MaxIndex % buffer.Width), int(all.MaxIndex / buffer.Width));
    e.valid = int(all.Count);
    return e.Write(e.valid, all.Average, statistics);
}

bool BlockStatistics(const VTempBuffer& buffer, const TRect& block, VStatistics& statistics)
{
    Extremes e;
    const bool empty = block.right <= block.left || block.bottom <= block.top;
    const int examined = empty ? 0 : (block.right - block.left) * (block.bottom - block.top);
    const float* values = buffer.PixelCount() > 0 ? buffer.Values() : nullptr;
    const int w = values ? buffer.Width : 0, h = values ? buffer.Height : 0;
    // The part of the block on the image, row by row.
    const int x0 = std::max(block.left, 0), x1 = std::min(block.right, w);
    const int y0 = std::max(block.top, 0), y1 = std::min(block.bottom, h);
    // Each row in one pass from the extremes so far: they move only on a
    // strictly lower or higher value, so the first of equal ones stays.
    for (int y = y0; y < y1 && x0 < x1 && !empty; ++y) {
        const VMinMaxSum r =
            MinMaxSum(values + std::size_t(y) * std::size_t(w) + std::size_t(x0), x1 - x0, e.minimum, e.maximum);
        e.valid += int(r.Count);
        e.sum += r.Sum;
        if (r.MinIndex >= 0) {
            e.minimum = r.Min;
            e.minPos = TPoint(x0 + int(r.MinIndex), y);
        }
        if (r.MaxIndex >= 0) {
            e.maximum = r.Max;
            e.maxPos = TPoint(x0 + int(r.MaxIndex), y);
        }
    }
    return e.Write(examined, e.valid ? float(e.sum / e.valid) : 0.0f, statistics);
}
