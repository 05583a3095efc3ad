// Correction data from anywhere, as a camera or a *.vnucinfo file brings it,
// followed by flat-field buffers of any size: the bad-pixel generator, the
// live correction and the bad-pixel grid must stay inside every table, and
// the generator must leave a class for every pixel and only replacements
// inside the image when it reports success.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/device/BadPixelGenerator.h"
#include "core/device/NucCorrection.h"
#include "core/tags/TagElement.h"

namespace {

// A frame of the window w x h whose samples repeat the bytes given, cut to
// keep samples of them.
VFrame Buffer(int w, int h, const std::uint8_t* bytes, std::size_t size, std::size_t keep)
{
    VFrame f;
    if (!f.SetGeometry(w, h, TRect(0, 0, w, h))) return f;
    for (std::size_t i = 0; i < f.Samples.size() && size >= 2; ++i) {
        const std::size_t at = (2 * i) % (size - 1);
        f.Samples[i] = std::uint16_t(bytes[at] << 8 | bytes[at + 1]);
    }
    if (keep < f.Samples.size()) f.Samples.resize(keep);
    return f;
}

float Fraction(std::uint8_t b) { return b / 64.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!TagFitsBuffer(data, size)) return 0;
    const std::uint32_t length = TagGetLength(data);
    std::vector<byte> elem(data, data + length);
    VNucData nuc;
    if (!nuc.ReadTag(elem.data())) return 0;
    const std::uint8_t* rest = data + length;
    const std::size_t restSize = size - length;
    if (restSize < 12) return 0;

    // The window of the current frame, the buffers' lengths and the limits.
    const int w = rest[0] + 1, h = rest[1] + 1;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    VFrame a = Buffer(w, h, rest + 10, restSize - 10, rest[2] == 0 ? n - 1 : n);
    VFrame b = Buffer(w, h, rest + 11, restSize - 11, n);
    VBadPixelLimits limits;
    if (rest[3] & 1) {
        limits.MinSValue = Fraction(rest[4]);
        limits.MaxSValue = Fraction(rest[5]);
        limits.MaxSDev = Fraction(rest[6]);
        limits.MinDValue = Fraction(rest[7]);  // 0 makes the upper gain limit infinite
        limits.MaxDValue = Fraction(rest[8]);
        limits.MaxDDev = Fraction(rest[9]);
    }

    VFrame corrected;
    ApplyNucCorrection(a, nuc, corrected);
    std::vector<std::int32_t> classes;
    const VBadPixelResult r = GenerateBadPixels(w, h, a, b, nuc, limits, classes);
    if (r != VBadPixelResult::Refused) {
        if (classes.size() < std::size_t(nuc.GetPixelCount())) std::abort();
        for (std::int32_t c : classes)
            if (c < pcGood || c > pcGainDeviation) std::abort();
    }
    if (r == VBadPixelResult::Done)
        for (const BadPixel& p : nuc.BadPixels())
            if (p.Replacement < 0 || p.Replacement >= nuc.GetPixelCount()) std::abort();
    const auto rows = NucGridRows(nuc);
    if (rows.size() > std::size_t(NucGridMaxRows)) std::abort();
    ApplyNucCorrection(b, nuc, corrected);
    return 0;
}
