/*
 * Computes the window an image is cut to, builds the reduced thermogram, and turns a line's pixel
 * length into a scale. The window from ReducedWindow is what MakeReducedRecord expects, and
 * ScaleForLineLength builds on LineLength. Nothing here keeps state; refusals come back as a text
 * id, null, 0 or false.
 */
#include "view/AreaCommandMath.h"

#include <algorithm>
#include <cmath>

#include "core/records/Area.h"
#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "platform/base/TextCodec.h"

int ReducedWindow(const VArea& area, const TRect& frameWindow, TRect& window)
{
    if (area.Kind != AREA_RECTANGLE || area.ValueCount() < 4) return 9920639;
    const int* v = area.Values;
    // Corners (50,40) and (10,5) in a window (0,0,30,100) give (10,5,30,40). An area beside the
    // window gives a negative width or height, which the size test below refuses as well.
    const TRect r(std::max(std::min(v[0], v[2]), frameWindow.left), std::max(std::min(v[1], v[3]), frameWindow.top),
                  std::min(std::max(v[0], v[2]), frameWindow.right),
                  std::min(std::max(v[1], v[3]), frameWindow.bottom));
    // Written as differences so that no corner near the int limits overflows.
    if (std::int64_t(r.right) - r.left <= 2 || std::int64_t(r.bottom) - r.top <= 2) return 9920649;
    window = r;
    return 0;
}

std::unique_ptr<VQuirnRecord> MakeReducedRecord(const VQuirnRecord& source, const TRect& window)
{
    const VFrame* from = source.GetCurrentFrame();
    if (!from) return nullptr;
    const TRect w = from->GetWindow();
    if (window.left < w.left || window.top < w.top || window.right > w.right || window.bottom > w.bottom ||
        window.left >= window.right || window.top >= window.bottom)
        return nullptr;
    auto record = std::make_unique<VQuirnRecord>(source);
    VFrame* to = record->GetCurrentFrame();
    // SetGeometry gives a zeroed plane of the window's size and drops the
    // reference plane, which is cut the same way when the source has one.
    if (!to->SetGeometry(from->Width, from->Height, window)) return nullptr;
    const bool withRef = from->GetRefCount() > 0;
    if (withRef) to->RefSamples.assign(to->Samples.size(), 0);
    // Samples lie row by row from the window's corner: with left 10, top 5 and width 20, pixel
    // (10,6) is sample 20.
    std::size_t i = 0;
    for (int y = window.top; y < window.bottom; ++y)
        for (int x = window.left; x < window.right; ++x, ++i) {
            bool ok = false;
            to->Samples[i] = from->GetPixel(x, y, ok);
            if (withRef) to->RefSamples[i] = from->GetRefPixel(x, y, ok);
        }
    return record;
}

std::string PrefixedRecordName(int textId, const std::string& name)
{
    return CutUtf8(LanguageText(textId) + " " + name, RecordNameSize - 1);
}

double LineLength(const VArea& line)
{
    if (line.Kind != AREA_LINE || line.ValueCount() < 4) return 0;
    // Converted before subtracting, so distant corners cannot overflow int.
    const double dx = double(line.Values[2]) - line.Values[0], dy = double(line.Values[3]) - line.Values[1];
    return std::sqrt(dx * dx + dy * dy);
}

bool ScaleForLineLength(const VArea& line, double length, float& scale)
{
    const double pixels = LineLength(line);
    if (pixels <= 0 || !std::isfinite(length)) return false;
    // A line from (0,0) to (30,40) has 50 pixels; a length of 100 gives scale 2.
    scale = float(length / pixels);
    return true;
}
