#include "tools/camsim/CamFlatField.h"

#include <algorithm>

#include "core/device/NucData.h"

namespace {

// Dark level and the signal above it at the two levels, for a response of 1.
constexpr int kDark = 7000;
constexpr int kSignal[2] = {1500, 5500};
constexpr int kStuckLow = 300;
constexpr int kStuckHigh = 16383;
constexpr int kHotExtra = 1500;  // a signal outlier's extra dark signal

// A repeatable value in -1..1 for each pixel and seed.
double Spread(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h % 2001) / 1000.0 - 1.0;
}

// Responses of the planted gain defects (classes 4, 5, 6).
double DefectResponse(int cls)
{
    switch (cls) {
    case 4: return 0.85;
    case 5: return 1.10;
    case 6: return 0.95;
    default: return 1.0;
    }
}

}  // namespace

std::vector<VCamDefect> CamFlatFieldDefects(int w, int h)
{
    const int x = w / 8, y = h / 8;
    return {{x, y, 1}, {x + 10, y, 2}, {x + 20, y, 3}, {x, y + 10, 4}, {x + 10, y + 10, 5}, {x + 20, y + 10, 6}};
}

VFrame CamFlatFieldFrame(int w, int h, const VCamFlatField& field, bool shutterClosed)
{
    VFrame f;
    f.SetGeometry(w, h, TRect(0, 0, w, h));
    f.DataMode = fdmRaw;
    const int signal = shutterClosed ? 0 : kSignal[field.Level == 1 ? 1 : 0];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double response = 1.0 + 0.004 * Spread(x, y, 1);
            const double offset = 20.0 * Spread(x, y, 2);
            f.SetPixel(x, y, std::uint16_t(kDark + offset + signal * response));
        }
    if (!field.Defects) return f;
    for (const VCamDefect& d : CamFlatFieldDefects(w, h)) {
        double v = kDark + signal * DefectResponse(d.Class);
        if (d.Class == 1) v = kStuckLow;
        if (d.Class == 2) v = kStuckHigh;
        if (d.Class == 3) v += kHotExtra;
        f.SetPixel(d.X, d.Y, std::uint16_t(std::clamp(v, 0.0, 16383.0)));
    }
    return f;
}

CamBytes CamFlatFieldNuc(int w, int h, const VCamFlatField& field)
{
    const std::size_t pixels = std::size_t(w) * std::size_t(h) + (field.OddPixelCount ? 1 : 0);
    VNucData nuc;
    nuc.SetTables(std::vector<std::uint16_t>(pixels, VNucData::UnitGain), std::vector<std::int16_t>(pixels, 0));
    // Two pixels the factory found, each replaced by its upper neighbour.
    for (const int index : {w + 1, (h / 2) * w + w / 2 + 40})
        if (index >= w && std::size_t(index) < pixels) nuc.AddBadPixel(BadPixel{index, index - w}, false);
    return CamElement(nuc);
}
