#pragma once
// Non-uniformity correction of one measuring range: per-pixel gains and
// offsets and the sorted list of bad pixels, each paired with the good
// neighbour whose value replaces it. The image size is not stored; it
// follows from the pixel count for the three detector formats.
#include <cstdint>
#include <vector>

#include "core/records/Frame.h"
#include "core/tags/TagObject.h"

struct BadPixel {
    // Replacement markers.
    static constexpr std::int32_t Unresolved = 0x7fffffff;
    static constexpr std::int32_t NoNeighbour = -1;

    std::int32_t Index = Unresolved;        // row x width + column
    std::int32_t Replacement = Unresolved;  // pixel index, or a marker above

    friend bool operator==(const BadPixel& a, const BadPixel& b)
    {
        return a.Index == b.Index && a.Replacement == b.Replacement;
    }
};

// The NUC element holds NC_BPTABLE (index and replacement, 8 bytes a bad
// pixel), NC_OFFSET and NC_GAIN (16 bits a pixel), all three always and
// without padding: 32 + 4 x pixels + 8 x bad pixels bytes.
class VNucData : public VTagObject {
public:
    static constexpr std::uint16_t UnitGain = 16384;    // 14 fraction bits
    static constexpr std::uint16_t NoResponse = 65535;  // gain of a pixel without usable response
    // The largest tables accepted, those of the largest frame.
    static constexpr int MaxPixels = VFrame::MaxPixels;

    VNucData() = default;

    void Clear() override;
    // Needs all three children, equal non-empty tables of at most MaxPixels
    // entries and at most MaxPixels bad pixels. The list is sorted by index
    // (as unsigned) and a repeated index keeps its first entry, as
    // AddBadPixel keeps the list.
    bool ReadTag(const byte* element) override;
    int GetSize() const override;
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;

    int GetPixelCount() const { return int(offsets_.size()); }
    // 640 x 480, 320 x 240 or 384 x 288 by the pixel count; 0 x 0 for any
    // other count, which the bad-pixel operations then refuse or skip.
    int GetWidth() const;
    int GetHeight() const;

    const std::vector<std::uint16_t>& Gains() const { return gains_; }
    const std::vector<std::int16_t>& Offsets() const { return offsets_; }
    const std::vector<BadPixel>& BadPixels() const { return bad_; }
    int GetBadPixelCount() const { return int(bad_.size()); }
    // False outside the tables.
    bool SetGain(int index, std::uint16_t gain);
    bool SetOffset(int index, std::int16_t offset);
    // Replaces both tables; false, changing nothing, unless they are equally
    // long and hold at most MaxPixels entries.
    bool SetTables(std::vector<std::uint16_t> gains, std::vector<std::int16_t> offsets);

    // Every gain becomes UnitGain. A new pixel count gives new tables: the
    // gains for n pixels and zero offsets (offsets of another size belong to
    // another detector); with the same count the offsets are kept. False
    // for n outside 0..MaxPixels.
    bool ResetGains(int n);
    // Gains from two flat-field frames at different radiation levels: the
    // median difference M of the central 64 x 64 block, then per pixel
    // M x 16384 / |difference|, or NoResponse when the difference is at
    // most M / 4. False, with the tables unchanged, for a missing frame,
    // windows that differ or are below 64 on a side, samples that do not
    // cover the window, or M below 200.
    bool ComputeGains(const VFrame* first, const VFrame* second);

    // Inserts in index order; an index already listed only gets the new
    // replacement. With resolve, the result of ResolveBadPixels.
    bool AddBadPixel(const BadPixel& entry, bool resolve);
    // Every pixel of a row or column, unresolved; false outside the image.
    bool AddBadRow(int row, bool resolve);
    bool AddBadColumn(int column, bool resolve);
    // Removes the entry at a list position; false outside the list.
    bool DeleteBadPixel(int listIndex, bool resolve);
    void ClearBadPixels() { bad_.clear(); }
    // Gives every listed pixel of the image the first good neighbour of 24
    // fixed offsets, or NoNeighbour (the result is then false; the other
    // pixels are still resolved). False without gains or pixels, and for a
    // non-empty list when the pixel count gives no image size.
    bool ResolveBadPixels();

private:
    std::vector<std::uint16_t> gains_;
    std::vector<std::int16_t> offsets_;
    std::vector<BadPixel> bad_;
};
