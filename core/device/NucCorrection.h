#pragma once
// Two-point correction of live raw frames: the per-pixel formula, the
// correction of a whole frame with its bad-pixel replacement, and the short
// history of raw frames whose average makes flat fields and offsets.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/device/NucData.h"
#include "core/records/Frame.h"

// (raw - offset) x gain / 4096, truncated towards zero, plus the frame's
// correction level, clamped to 0..65535: a unit gain (16384) multiplies the
// offset-free signal by 4.
std::uint16_t CorrectNucSample(int raw, int offset, unsigned gain, std::int64_t level);

// corrected becomes a copy of raw. Only when the frame's pixel count equals
// the correction data's are its valid pixels corrected and then every listed
// bad pixel given the corrected value of its replacement (pairs with an
// index outside the frame are skipped); true then.
bool ApplyNucCorrection(const VFrame& raw, const VNucData& nuc, VFrame& corrected);

// The value ApplyNucCorrection gives pixel index of raw, without correcting
// the frame; false where it gives none (pixel counts that differ, an index
// outside the frame's samples).
bool NucCorrectedPixel(const VFrame& raw, const VNucData& nuc, int index, std::uint16_t& value);

// The last Depth raw frames, oldest first. Slots not yet filled hold empty
// frames, whose pixels count 0 in the average.
class VFrameHistory {
public:
    static constexpr int Depth = 16;

    // Drops the oldest frame and keeps a copy of this one as the newest.
    void Push(const VFrame& frame);
    void Clear();
    const VFrame& operator[](int slot) const { return frames_[std::size_t(slot)]; }
    // Sum of pixel index over the Depth frames / Depth, truncated; a frame
    // without that pixel adds 0.
    std::uint16_t Average(int index) const;
    // frame with every pixel replaced by its average.
    void AverageInto(VFrame& frame) const;

private:
    std::array<VFrame, Depth> frames_;
};

// Text of a listed pixel index: "index (x,y)" in an image width pixels wide
// of pixels in all; the index alone for an image without a size and for an
// index outside it (the replacement markers among them).
std::string NucPixelText(std::int32_t index, int width, int pixels);

// Rows of the bad-pixel grid: entry number from 1, the bad pixel and its
// replacement as NucPixelText gives them, for at most MaxRows entries.
struct NucGridRow {
    std::string Number, Position, Mapping;
};
constexpr int NucGridMaxRows = 10000;
std::vector<NucGridRow> NucGridRows(const VNucData& nuc);
