#include "view/RefreshPipeline.h"

#include <cfloat>

#include "core/records/Frame.h"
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

// The whole image a row at a time: the row's extremes first, in loops free
// of branches, and the first pixel that holds one only when it beats the
// extreme so far, so the first of equal extremes keeps its place as with a
// pixel-by-pixel walk. The sum runs in four double accumulators: one
// running sum waited for every addition before the next.
void WholeImageStatistics(const VTempBuffer& buffer, float& minimum, TPoint& minPos, float& maximum, TPoint& maxPos,
                          double& sum, int& valid)
{
    constexpr int Lanes = 4;
    double sums[Lanes] = {};
    int counts[Lanes] = {};
    const int w = buffer.Width;
    const float* row = buffer.Values();
    for (int y = 0; y < buffer.Height; ++y, row += w) {
        float low = minimum, high = maximum;
        for (int x = 0; x < w; ++x) {
            const float v = row[x];
            low = v < low ? v : low;
            high = v != FLT_MAX && v > high ? v : high;
        }
        if (low < minimum) {
            int x = 0;
            while (!(row[x] == low)) ++x;
            minimum = row[x];
            minPos = TPoint(x, y);
        }
        if (high > maximum) {
            int x = 0;
            while (!(row[x] == high)) ++x;
            maximum = row[x];
            maxPos = TPoint(x, y);
        }
        int x = 0;
        for (; x + Lanes <= w; x += Lanes)
            for (int l = 0; l < Lanes; ++l) {
                const float v = row[x + l];
                const bool has = v != FLT_MAX;
                sums[l] += has ? double(v) : 0.0;
                counts[l] += has;
            }
        for (; x < w; ++x)
            if (row[x] != FLT_MAX) {
                sums[0] += row[x];
                ++counts[0];
            }
    }
    sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    valid = counts[0] + counts[1] + counts[2] + counts[3];
}

}  // namespace

bool BufferStatistics(const VTempBuffer& buffer, const TPoint* pixels, int count, VStatistics& statistics)
{
    float minimum = 1e6f, maximum = -1e6f;
    TPoint minPos, maxPos;
    double sum = 0;
    int valid = 0;
    auto visit = [&](float v, int x, int y) {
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
    };
    int examined = 0;
    if (pixels) {
        examined = count < 0 ? 0 : count;
        for (int i = 0; i < examined; ++i) visit(buffer.Get(pixels[i].x, pixels[i].y), pixels[i].x, pixels[i].y);
    } else if (buffer.PixelCount() > 0) {
        WholeImageStatistics(buffer, minimum, minPos, maximum, maxPos, sum, valid);
        examined = valid;
    }
    statistics.Valid = valid > 0;
    if (!statistics.Valid) return false;
    statistics.Points = examined;
    statistics.ValidPoints = valid;
    statistics.Average = float(sum / valid);
    statistics.AveragePos = TPoint(0, 0);
    statistics.Min = minimum;
    statistics.MinPos = minPos;
    statistics.Max = maximum;
    statistics.MaxPos = maxPos;
    return true;
}
