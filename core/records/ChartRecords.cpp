// Histogram and line-profile records.
#include "core/records/ChartRecords.h"

#include <algorithm>
#include <cfloat>
#include <memory>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/thermal/TempBuffer.h"

namespace {

// The pixels of the area inside the converted image, in the area's order;
// for a full-frame area every pixel of the frame window row by row.
std::vector<TPoint> ListPixels(const VArea& area, const VFrame& frame, const VTempBuffer& buf)
{
    std::vector<TPoint> pixels;
    if (area.Kind == AREA_FULLFRAME) {
        // The window is cut to the converted image; right and bottom are exclusive.
        const int x0 = std::max(frame.Left, 0), x1 = std::min(frame.Right, buf.Width);
        const int y0 = std::max(frame.Top, 0), y1 = std::min(frame.Bottom, buf.Height);
        // Without the test, a window lying outside the image could give a negative extent, which
        // turns into a huge size_t.
        if (x1 > x0 && y1 > y0) pixels.reserve(std::size_t(x1 - x0) * (y1 - y0));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) pixels.emplace_back(x, y);
        return pixels;
    }
    return AreaPixelList(area);
}

// The current frame's temperatures, or null when there are none.
std::unique_ptr<VTempBuffer> Temperatures(const VQuirnRecord& thermogram)
{
    auto buf = std::make_unique<VTempBuffer>();
    // Null tells the constructors to leave out the values but still fill in the settings.
    if (!thermogram.GetTempBuffer(buf.get(), 0)) return nullptr;
    return buf;
}

}  // namespace

VHistogramRecord::VHistogramRecord(int count)
{
    // Sets the record type, which the member defaults do not.
    Clear();
    if (count > 0) {
        Values.resize(std::size_t(count));
        Count = count;
    }
}

// Delegating to the count constructor sets the record type even when the thermogram is null and
// the body returns at once.
VHistogramRecord::VHistogramRecord(const VQuirnRecord* thermogram, const VArea* area) : VHistogramRecord(0)
{
    if (!thermogram) return;
    Area = area ? *area : VArea(AREA_FULLFRAME);
    const VFrame* frame = thermogram->GetCurrentFrame();
    // A buffer exists only if there is a frame, so testing buf alone makes the dereference of
    // frame below valid.
    const std::unique_ptr<VTempBuffer> buf = frame ? Temperatures(*thermogram) : nullptr;
    if (buf) {
        const std::vector<TPoint> pixels = ListPixels(Area, *frame, *buf);
        Values.reserve(pixels.size());
        for (const TPoint& p : pixels) {
            const float t = buf->Get(p.x, p.y);
            // FLT_MAX marks a pixel without a temperature. Of 100 listed pixels with 3 such marks,
            // 97 values remain, so an index into Values does not tell the pixel.
            if (t != FLT_MAX) Values.push_back(t);
        }
        Count = std::int32_t(Values.size());
    }
    // These are set even when no temperatures were found; the colour scale and the counted range
    // start out equal.
    Settings.ColorRangeLow = Settings.RangeLow = thermogram->Calib.TMin;
    Settings.ColorRangeHigh = Settings.RangeHigh = thermogram->Calib.TMax;
    Settings.PaletteId = thermogram->ViewParams.PaletteId;
    Settings.TempUnit = Preferences.GeneralPrefs.TempUnit;
}

int VHistogramRecord::GetSize() const
{
    // Counts capacity, so the slots reserved for pixels that were then skipped are included.
    return int(sizeof(*this) + Values.capacity() * sizeof(float));
}

void VHistogramRecord::Clear()
{
    // Area and Settings keep their contents; only the values, their count and the type are reset.
    Values.clear();
    Values.shrink_to_fit();
    Count = 0;
    Info.Type = rtHistogram;
}

VLineGraphRecord::VLineGraphRecord(int count)
{
    Clear();
    if (count > 0) {
        Points.resize(std::size_t(count));
        Count = count;
    }
}

VLineGraphRecord::VLineGraphRecord(const VQuirnRecord* thermogram, const VArea* area) : VLineGraphRecord(0)
{
    // Returning here leaves the default settings, whose LastIndex of -1 matches the empty profile.
    if (!thermogram || !area || area->Kind != AREA_LINE) return;
    Area = *area;
    const VFrame* frame = thermogram->GetCurrentFrame();
    const std::unique_ptr<VTempBuffer> buf = frame ? Temperatures(*thermogram) : nullptr;
    if (buf) {
        const std::vector<TPoint> pixels = ListPixels(Area, *frame, *buf);
        Points.reserve(pixels.size());
        for (const TPoint& p : pixels) {
            const float t = buf->Get(p.x, p.y);
            // The position is stored with the temperature because skipped pixels make the index
            // differ from the place along the line.
            if (t != FLT_MAX) Points.push_back(VProfilePoint{t, p});
        }
        Count = std::int32_t(Points.size());
    }
    Settings.ColorRangeLow = Settings.ChartLow = thermogram->Calib.TMin;
    Settings.ColorRangeHigh = Settings.ChartHigh = thermogram->Calib.TMax;
    Settings.FirstIndex = 0;
    // The last index is inclusive: 120 points give 0 to 119, and no points give -1, an empty
    // range. It must therefore follow the assignment of Count.
    Settings.LastIndex = Count - 1;
    Settings.TempUnit = Preferences.GeneralPrefs.TempUnit;
}

int VLineGraphRecord::GetSize() const
{
    return int(sizeof(*this) + Points.capacity() * sizeof(VProfilePoint));
}

void VLineGraphRecord::Clear()
{
    Points.clear();
    Points.shrink_to_fit();
    Count = 0;
    Info.Type = rtLineGraph;
}
