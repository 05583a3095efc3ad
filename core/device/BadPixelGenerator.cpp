/*
 * Sorts pixels into classes by comparing two signal frames and the gains first with fixed limits,
 * then with the median of nearby pixels. The passes share the classes array: a pixel classed by an
 * earlier pass is skipped by later ones and left out of their medians, so the order of the passes
 * affects the result. The final classes then fill the bad-pixel list of the correction data, which
 * resolves the replacements.
 */
#include "core/device/BadPixelGenerator.h"

#include <algorithm>
#include <array>

#include "platform/base/Numeric.h"

namespace {

constexpr double kFullScale = 16383.0;
constexpr int kReach = 3;
// The 7 x 7 window without the pixel's own row and column.
constexpr int kMostNeighbours = (2 * kReach) * (2 * kReach);

using Values = std::array<int, kMostNeighbours>;

// The element at n div 2 of the ascending order; the list is reordered.
int Median(Values& v, int n)
{
    // Only the element at n / 2 needs its sorted place, so no full sort is done. For even n this
    // is the upper middle one: of 4 values, the third smallest. n must be at least 1, hence the
    // count checks before the calls.
    std::nth_element(v.begin(), v.begin() + n / 2, v.begin() + n);
    return v[std::size_t(n / 2)];
}

// Collects up to three values of each good neighbour of (x, y).
template <typename Get>
int Neighbours(int x, int y, int w, int h, const std::vector<std::int32_t>& classes, Get get)
{
    int n = 0;
    for (int dx = -kReach; dx <= kReach; ++dx) {
        // Leaving out the pixel's own column, and its row below, keeps a defect along either from
        // shifting the median. At a corner 9 neighbours remain of 36; an image one pixel wide or
        // high has none.
        if (dx == 0 || x + dx < 0 || x + dx >= w) continue;
        for (int dy = -kReach; dy <= kReach; ++dy) {
            if (dy == 0 || y + dy < 0 || y + dy >= h) continue;
            const int i = (y + dy) * w + x + dx;
            if (classes[std::size_t(i)] == pcGood) get(n++, std::size_t(i));
        }
    }
    return n;
}

}  // namespace

VBadPixelResult GenerateBadPixels(int width, int height, const VFrame& a, const VFrame& b, VNucData& nuc,
                                  const VBadPixelLimits& limits, std::vector<std::int32_t>& classes)
{
    if (width <= 0 || height <= 0) return VBadPixelResult::Refused;
    // Multiplied in 64 bits, so large sides cannot wrap to a small total and pass the checks
    // below.
    const std::int64_t total = std::int64_t(width) * height;
    if (total > a.GetSampleCount() || total > b.GetSampleCount() || total > nuc.GetPixelCount())
        return VBadPixelResult::Refused;
    const int n = int(total);
    const std::uint16_t* A = a.Samples.data();
    const std::uint16_t* B = b.Samples.data();
    const std::uint16_t* G = nuc.Gains().data();

    nuc.ClearBadPixels();
    if (classes.size() < nuc.Gains().size()) classes.resize(nuc.Gains().size());
    std::fill(classes.begin(), classes.end(), pcGood);

    // Signal level.
    const int tLow = TruncToInt(limits.MinSValue * kFullScale);
    const int tHigh = TruncToInt(limits.MaxSValue * kFullScale);
    for (int i = 0; i < n; ++i) {
        // With the default limits, 6553 or less is low and 15563 or more is high. The high test
        // runs second and wins for a pixel that is low in one frame and high in the other.
        if (A[i] <= tLow || B[i] <= tLow) classes[std::size_t(i)] = pcSignalLow;
        if (A[i] >= tHigh || B[i] >= tHigh) classes[std::size_t(i)] = pcSignalHigh;
    }

    // Signal deviation from the neighbourhood, in A and then in B; pixels
    // classed in this pass no longer count for those after them.
    Values va{}, vb{};
    const double sDev = limits.MaxSDev;
    const auto deviates = [sDev](int value, int median) {
        // Both bounds count as deviating. For a median of 10000 and the default 0.075 they
        // truncate to 9249 and 10750.
        return value <= TruncToInt((1.0 - sDev) * median) || value >= TruncToInt((1.0 + sDev) * median);
    };
    for (int i = 0; i < n; ++i) {
        if (classes[std::size_t(i)] != pcGood) continue;
        const int count = Neighbours(i % width, i / width, width, height, classes, [&](int k, std::size_t j) {
            va[std::size_t(k)] = A[j];
            vb[std::size_t(k)] = B[j];
        });
        if (count == 0) continue;
        if (deviates(A[i], Median(va, count)) || deviates(B[i], Median(vb, count)))
            classes[std::size_t(i)] = pcSignalDeviation;
    }

    // Gain level: a high gain is a low sensitivity.
    const int gLow = TruncToInt(VNucData::UnitGain / double(limits.MaxDValue));
    // Dividing swaps the limits: the smallest sensitivity gives the highest gain. The defaults 0.9
    // and 1.05 accept gains between about 0.952 and 1.111 of unit gain.
    const int gHigh = TruncToInt(VNucData::UnitGain / double(limits.MinDValue));
    for (int i = 0; i < n; ++i) {
        if (classes[std::size_t(i)] != pcGood) continue;
        if (G[i] >= gHigh)
            classes[std::size_t(i)] = pcGainHigh;
        else if (G[i] <= gLow)
            classes[std::size_t(i)] = pcGainLow;
    }

    // Gain deviation from the neighbourhood, with strict limits.
    Values vg{};
    const double dDev = limits.MaxDDev;
    for (int i = 0; i < n; ++i) {
        if (classes[std::size_t(i)] != pcGood) continue;
        const int count = Neighbours(i % width, i / width, width, height, classes,
                                     [&](int k, std::size_t j) { vg[std::size_t(k)] = G[j]; });
        if (count == 0) continue;
        const int m = Median(vg, count);
        // A median of 1000 with the default 0.02 gives bounds 980 and 1019, and both still pass.
        if (G[i] < TruncToInt((1.0 - dDev) * m) || G[i] > TruncToInt((1.0 + dDev) * m))
            classes[std::size_t(i)] = pcGainDeviation;
    }

    for (int i = 0; i < n; ++i)
        if (classes[std::size_t(i)] != pcGood) nuc.AddBadPixel(BadPixel{i, BadPixel::NoNeighbour}, false);
    return nuc.ResolveBadPixels() ? VBadPixelResult::Done : VBadPixelResult::Unresolved;
}
