/*
 * Applies per-pixel gain and offset tables to raw frames, averages a fixed run of recent frames,
 * and formats bad-pixel entries as text. The single-pixel query must give what the whole-frame
 * correction gives, so both share one sample formula and both depend on the order of the bad-pixel
 * list.
 */
#include "core/device/NucCorrection.h"

#include <algorithm>

// With raw 8200, offset 200, gain 16384 and level 100 this gives 8000 x 16384 / 4096 + 100 =
// 32100. The 64-bit product is needed: a signal of 60000 at that gain is already 983040000, and
// larger gains pass the 32-bit range.
std::uint16_t CorrectNucSample(int raw, int offset, unsigned gain, std::int64_t level)
{
    // C++ division truncates towards zero, as the formula wants.
    const std::int64_t v = (std::int64_t(raw) - offset) * std::int64_t(gain) / 4096 + level;
    return std::uint16_t(std::clamp<std::int64_t>(v, 0, 65535));
}

bool ApplyNucCorrection(const VFrame& raw, const VNucData& nuc, VFrame& corrected)
{
    corrected = raw;
    const int pixels = raw.GetPixelCount();
    if (pixels != nuc.GetPixelCount() || pixels == 0) return false;
    const std::int64_t level = raw.NucLevel;
    const auto& gains = nuc.Gains();
    const auto& offsets = nuc.Offsets();
    for (int i = 0; i < pixels; ++i) {
        bool ok = false;
        const int r = raw.GetPixelByIndex(i, ok);
        if (ok) corrected.SetPixelByIndex(i, CorrectNucSample(r, offsets[std::size_t(i)], gains[std::size_t(i)], level));
    }
    // Runs after the correction loop because it copies corrected values, and in list order: with 5
    // -> 4 and 6 -> 5, pixel 6 ends up with the value of pixel 4.
    for (const BadPixel& p : nuc.BadPixels()) {
        bool ok = false;
        const std::uint16_t v = corrected.GetPixelByIndex(p.Replacement, ok);
        if (ok) corrected.SetPixelByIndex(p.Index, v);
    }
    return true;
}

bool NucCorrectedPixel(const VFrame& raw, const VNucData& nuc, int index, std::uint16_t& value)
{
    const int pixels = raw.GetPixelCount();
    if (pixels != nuc.GetPixelCount() || pixels == 0) return false;
    bool ok = false;
    raw.GetPixelByIndex(index, ok);
    if (!ok) return false;
    // The list replaces in its order, so a replacement listed before the
    // pixel's own entry has already taken its replacement's value: follow
    // the chain through ever earlier entries.
    const auto& list = nuc.BadPixels();
    auto end = list.end();
    int at = index;
    // Ends because the search range shrinks to the entries before the last match. With 5 -> 4 and
    // 6 -> 5, index 6 leads to 5 and then 4; with 5 -> 6 and 6 -> 7, index 5 stops at 6, whose
    // entry comes later.
    for (;;) {
        const auto entry = std::lower_bound(list.begin(), end, at, [](const BadPixel& p, int i) {
            return std::uint32_t(p.Index) < std::uint32_t(i);
        });
        if (entry == end || entry->Index != at) break;
        raw.GetPixelByIndex(entry->Replacement, ok);
        if (!ok) break;
        at = entry->Replacement;
        end = entry;
    }
    const int r = raw.GetPixelByIndex(at, ok);
    value = CorrectNucSample(r, nuc.Offsets()[std::size_t(at)], nuc.Gains()[std::size_t(at)], raw.NucLevel);
    return true;
}

void VFrameHistory::Push(const VFrame& frame)
{
    // Brings the oldest frame to the back, where the new one overwrites it, so slot Depth - 1 is
    // the newest.
    std::rotate(frames_.begin(), frames_.begin() + 1, frames_.end());
    frames_.back() = frame;
}

void VFrameHistory::Clear()
{
    for (VFrame& f : frames_) f = VFrame();
}

std::uint16_t VFrameHistory::Average(int index) const
{
    std::uint32_t sum = 0;
    for (const VFrame& f : frames_) {
        bool ok = false;
        sum += f.GetPixelByIndex(index, ok);
    }
    // The divisor stays 16 while the history fills: four frames of 1600 give 6400 / 16 = 400. The
    // largest sum, 16 x 65535, fits 32 bits.
    return std::uint16_t(sum / Depth);
}

void VFrameHistory::AverageInto(VFrame& frame) const
{
    for (int i = 0; i < frame.GetSampleCount(); ++i) frame.SetPixelByIndex(i, Average(i));
}

std::string NucPixelText(std::int32_t index, int width, int pixels)
{
    std::string text = std::to_string(index);
    // In an image 320 wide, index 325 becomes "325 (5,1)".
    if (width <= 0 || index < 0 || index >= pixels) return text;
    return text + " (" + std::to_string(index % width) + "," + std::to_string(index / width) + ")";
}

std::vector<NucGridRow> NucGridRows(const VNucData& nuc)
{
    const auto& list = nuc.BadPixels();
    const int w = nuc.GetWidth();
    const int pixels = w * nuc.GetHeight();
    const std::size_t n = std::min(list.size(), std::size_t(NucGridMaxRows));
    std::vector<NucGridRow> rows;
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        rows.push_back(NucGridRow{std::to_string(i + 1), NucPixelText(list[i].Index, w, pixels),
                                  NucPixelText(list[i].Replacement, w, pixels)});
    return rows;
}
