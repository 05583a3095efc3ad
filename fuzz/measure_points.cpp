// Measure-point lists of the automatic calibration from any file: never
// more points than the list holds, every one inside the point range, and
// what was read is written and read back to the same points.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/MeasurePoints.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool full = false;
    const std::vector<float> points = ParseMeasurePoints(text, full);
    if (int(points.size()) > kMaxMeasurePoints || (full && int(points.size()) != kMaxMeasurePoints)) std::abort();
    for (float p : points)
        if (!(p >= kMinPointTemp && p <= kMaxPointTemp)) std::abort();
    bool again = false;
    const std::vector<float> reread = ParseMeasurePoints(MeasurePointsText(points), again);
    if (reread.size() != points.size() || again) std::abort();
    for (std::size_t i = 0; i < points.size(); ++i)
        if (std::fabs(reread[i] - points[i]) > 0.05f + 1e-4f) std::abort();
    return 0;
}
