/*
 * Holds the gain, offset and bad-pixel tables of a sensor, converts them to and from a tag
 * element, derives gains from two frames and picks replacements for bad pixels. The gain and
 * offset tables are kept equally long, and their length alone determines the image size. The
 * bad-pixel list stays ordered by unsigned index without duplicates; reading, inserting and
 * resolving all keep or rely on that. Edits to the list can postpone resolving, so that several
 * changes are followed by a single pass.
 */
#include "core/device/NucData.h"

#include <algorithm>
#include <cstdint>

#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "core/text/NumericHelpers.h"
#include "platform/base/Exception.h"

using namespace Tag;

namespace {

// Neighbours tried for a bad pixel, nearest first.
struct Offset {
    int dx, dy;
};

// These are the 24 cells around the centre of a 5 x 5 block. The order decides the result, as
// ResolveBadPixels takes the first usable one: above, below, left, right, then the diagonals, then
// the outer ring.
constexpr Offset kNeighbours[24] = {
    {0, -1},  {0, 1},  {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1},   {0, -2},  {0, 2},  {-2, 0}, {2, 0},
    {-1, -2}, {1, -2}, {2, -1}, {2, 1}, {1, 2},   {-1, 2}, {-2, 1}, {-2, -1}, {-2, -2}, {2, -2}, {2, 2},  {-2, 2},
};

// The side of the block whose median difference sets the gain scale.
constexpr int kBlock = 64;
constexpr int kLowestMedian = 200;

// The list is ordered by index taken as unsigned, so negative indices sort last.
bool IndexBefore(const BadPixel& a, const BadPixel& b) { return std::uint32_t(a.Index) < std::uint32_t(b.Index); }

// The header of a child whose payload the caller stores; its size, or 0
// when the room does not hold the whole child.
int PutTableHeader(byte* dest, int room, std::uint32_t tag, std::size_t payload)
{
    // Eight header bytes precede the payload, which is why the callers store their first value at
    // p + 8.
    const int size = 8 + int(payload);
    if (room < size || TagPutHeader(dest, room, tag, std::uint32_t(size)) == 0) return 0;
    return size;
}

}  // namespace

void VNucData::Clear()
{
    gains_.clear();
    // clear alone keeps the capacity; this asks for the memory of a large table to be given back.
    gains_.shrink_to_fit();
    offsets_.clear();
    offsets_.shrink_to_fit();
    bad_.clear();
    bad_.shrink_to_fit();
}

int VNucData::GetWidth() const
{
    // Only these three pixel counts have a known shape. For any other count both sides are 0,
    // which makes the row and column functions refuse.
    switch (GetPixelCount()) {
    case 640 * 480: return 640;
    case 320 * 240: return 320;
    case 384 * 288: return 384;
    default: return 0;
    }
}

int VNucData::GetHeight() const
{
    switch (GetPixelCount()) {
    case 640 * 480: return 480;
    case 320 * 240: return 240;
    case 384 * 288: return 288;
    default: return 0;
    }
}

bool VNucData::ReadTag(const byte* element)
{
    Clear();
    if (element == nullptr || TagGetId(element) != NUC) return false;
    const byte* bp = TagFindChild(element, NC_BPTABLE, false);
    const byte* off = TagFindChild(element, NC_OFFSET, false);
    const byte* gain = TagFindChild(element, NC_GAIN, false);
    if (!bp || !off || !gain) return false;
    // An entry is two 32-bit words; leftover bytes are dropped, so a payload of 20 bytes gives 2
    // entries.
    const std::int64_t bad = TagGetPayloadLength(bp) / 8;
    const std::int64_t pixels = TagGetPayloadLength(off) / 2;
    // Both tables must describe the same number of pixels, and the limits are checked before the
    // resizes so that the element cannot ask for an arbitrarily large allocation.
    if (pixels <= 0 || pixels != TagGetPayloadLength(gain) / 2 || pixels > MaxPixels) return false;
    if (bad < 0 || bad > MaxPixels) return false;

    offsets_.resize(std::size_t(pixels));
    gains_.resize(std::size_t(pixels));
    const byte* o = TagGetPayload(off);
    const byte* g = TagGetPayload(gain);
    for (std::size_t i = 0; i < std::size_t(pixels); ++i) {
        offsets_[i] = TagLoadI16(o + 2 * i);
        gains_[i] = TagLoadU16(g + 2 * i);
    }
    bad_.resize(std::size_t(bad));
    const byte* b = TagGetPayload(bp);
    for (std::size_t i = 0; i < bad_.size(); ++i) {
        bad_[i].Index = std::int32_t(TagLoadU32(b + 8 * i));
        bad_[i].Replacement = std::int32_t(TagLoadU32(b + 8 * i + 4));
    }
    // A list from outside may be out of order; the insertion and resolving
    // rely on the order.
    std::stable_sort(bad_.begin(), bad_.end(), IndexBefore);
    // unique keeps the first of equal neighbours and the sort was stable, so the entry that came
    // first in the element wins: 7 -> 8, 3 -> 2, 7 -> 6 becomes 3 -> 2, 7 -> 8.
    bad_.erase(
        std::unique(bad_.begin(), bad_.end(), [](const BadPixel& a, const BadPixel& c) { return a.Index == c.Index; }),
        bad_.end());
    return true;
}

int VNucData::GetSize() const { return int(sizeof(VNucData)) + 4 * GetPixelCount() + 8 * GetBadPixelCount(); }

// 32 is four 8-byte headers, the outer one and one for each table. A pixel takes 2 bytes of offset
// and 2 of gain, a bad pixel 8, so 320 x 240 pixels without bad ones need 307232 bytes.
int VNucData::GetTagSize() const { return 32 + 4 * GetPixelCount() + 8 * GetBadPixelCount(); }

int VNucData::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    // The writer puts only the outer header; from here the tables are stored straight into dest
    // and written tracks the position by hand.
    w.Header(NUC, std::uint32_t(size));
    int written = w.Written();

    byte* p = dest + written;
    int n = PutTableHeader(p, room - written, NC_BPTABLE, 8 * bad_.size());
    for (std::size_t i = 0; n && i < bad_.size(); ++i) {
        TagStoreU32(p + 8 + 8 * i, std::uint32_t(bad_[i].Index));
        TagStoreU32(p + 12 + 8 * i, std::uint32_t(bad_[i].Replacement));
    }
    written += n;

    p = dest + written;
    n = PutTableHeader(p, room - written, NC_OFFSET, 2 * offsets_.size());
    for (std::size_t i = 0; n && i < offsets_.size(); ++i) TagStoreI16(p + 8 + 2 * i, offsets_[i]);
    written += n;

    p = dest + written;
    n = PutTableHeader(p, room - written, NC_GAIN, 2 * gains_.size());
    for (std::size_t i = 0; n && i < gains_.size(); ++i) TagStoreU16(p + 8 + 2 * i, gains_[i]);
    written += n;

    // A table whose header could not be put adds 0 and skips its loop, so any such failure shows
    // up here as a size that does not match.
    if (written != size) throw Exception("ERROR: VNucData:MakeTag()");
    return size;
}

bool VNucData::SetGain(int index, std::uint16_t gain)
{
    if (index < 0 || index >= int(gains_.size())) return false;
    gains_[std::size_t(index)] = gain;
    return true;
}

bool VNucData::SetOffset(int index, std::int16_t offset)
{
    if (index < 0 || index >= int(offsets_.size())) return false;
    offsets_[std::size_t(index)] = offset;
    return true;
}

bool VNucData::SetTables(std::vector<std::uint16_t> gains, std::vector<std::int16_t> offsets)
{
    // Checked before either table is touched, so a refused call changes nothing. The bad-pixel
    // list is not changed in either case.
    if (gains.size() != offsets.size() || gains.size() > std::size_t(MaxPixels)) return false;
    gains_ = std::move(gains);
    offsets_ = std::move(offsets);
    return true;
}

bool VNucData::ResetGains(int n)
{
    if (n < 0 || n > MaxPixels) return false;
    // A new pixel count also resets the offsets to 0, while an unchanged count keeps them and
    // resets only the gains. Both new tables are built before either is moved in, so a failed
    // allocation leaves the old pair intact.
    if (n != GetPixelCount()) {
        std::vector<std::uint16_t> gains(std::size_t(n), UnitGain);
        std::vector<std::int16_t> offsets(std::size_t(n), 0);
        gains_ = std::move(gains);
        offsets_ = std::move(offsets);
    } else {
        std::fill(gains_.begin(), gains_.end(), UnitGain);
    }
    return true;
}

bool VNucData::ComputeGains(const VFrame* first, const VFrame* second)
{
    if (first == nullptr || second == nullptr) return false;
    const std::int64_t w = std::int64_t(first->Right) - first->Left;
    const std::int64_t h = std::int64_t(first->Bottom) - first->Top;
    if (w != std::int64_t(second->Right) - second->Left || h != std::int64_t(second->Bottom) - second->Top)
        return false;
    // Ensures that the 64 x 64 block fits, and bounds the 64-bit product before it is narrowed to
    // int.
    if (w < kBlock || h < kBlock || w * h > MaxPixels) return false;
    const int pixels = int(w * h);
    if (first->GetSampleCount() < pixels || second->GetSampleCount() < pixels) return false;
    const std::uint16_t* a = first->Samples.data();
    const std::uint16_t* b = second->Samples.data();

    std::vector<int> diffs;
    diffs.reserve(kBlock * kBlock);
    // Centres the block: in a 320 x 240 frame it covers rows 88 to 151 and columns 128 to 191.
    const int row0 = int(h / 2) - kBlock / 2;
    const int col0 = int(w / 2) - kBlock / 2;
    for (int r = row0; r < row0 + kBlock; ++r)
        for (int c = col0; c < col0 + kBlock; ++c) {
            const std::size_t i = std::size_t(r) * std::size_t(w) + std::size_t(c);
            diffs.push_back(int(b[i]) - int(a[i]));
        }
    // The element a full ascending sort would put in the middle.
    std::nth_element(diffs.begin(), diffs.begin() + kBlock * kBlock / 2, diffs.end());
    // The sign is dropped only after the median is taken, so the two frames may be passed in
    // either order of brightness.
    const int median = IntAbs(diffs[kBlock * kBlock / 2]);
    if (median < kLowestMedian) return false;

    // Reached only once the frames have passed every check, so an unsuitable pair leaves the
    // existing gains alone. It also gives the table its size for the loop below.
    if (!ResetGains(pixels)) return false;
    for (int i = 0; i < pixels; ++i) {
        // With a median of 1000, a pixel that changed by 500 gets 32768 and one that changed by
        // 2000 gets 8192; at 250 or less it is marked NoResponse. As the median is at least 200, a
        // difference of 0 never reaches the division.
        const int d = IntAbs(int(b[i]) - int(a[i]));
        // d > median / 4 keeps the quotient below 4 x 16384.
        gains_[std::size_t(i)] = d > median / 4 ? std::uint16_t(std::int64_t(median) * UnitGain / d) : NoResponse;
    }
    return true;
}

// A pixel already listed takes the new replacement instead of a second entry. With resolve set and
// an image size known, the replacement given for a pixel inside the image is then overwritten by
// the one ResolveBadPixels finds.
bool VNucData::AddBadPixel(const BadPixel& entry, bool resolve)
{
    auto at = std::lower_bound(bad_.begin(), bad_.end(), entry, IndexBefore);
    if (at != bad_.end() && at->Index == entry.Index)
        at->Replacement = entry.Replacement;
    else
        bad_.insert(at, entry);
    return resolve ? ResolveBadPixels() : true;
}

bool VNucData::AddBadRow(int row, bool resolve)
{
    const int w = GetWidth();
    if (row < 0 || row >= GetHeight()) return false;
    // Resolving is held back until the whole row is listed; otherwise it would scan the image once
    // per pixel. Row 2 of a 320-wide image adds indices 640 to 959.
    for (int x = 0; x < w; ++x) AddBadPixel(BadPixel{row * w + x, BadPixel::Unresolved}, false);
    return resolve ? ResolveBadPixels() : true;
}

bool VNucData::AddBadColumn(int column, bool resolve)
{
    const int w = GetWidth();
    const int h = GetHeight();
    if (column < 0 || column >= w) return false;
    // One entry per row, w apart: column 5 of a 320-wide image adds 5, 325, 645 and so on.
    for (int y = 0; y < h; ++y) AddBadPixel(BadPixel{y * w + column, BadPixel::Unresolved}, false);
    return resolve ? ResolveBadPixels() : true;
}

// Takes a position in the list, not a pixel index. Resolving again matters because the pixel
// removed from the list can now serve as a replacement for its neighbours.
bool VNucData::DeleteBadPixel(int listIndex, bool resolve)
{
    if (listIndex < 0 || listIndex >= GetBadPixelCount()) return false;
    bad_.erase(bad_.begin() + listIndex);
    if (bad_.empty()) bad_.shrink_to_fit();
    return resolve ? ResolveBadPixels() : true;
}

bool VNucData::ResolveBadPixels()
{
    const int pixels = GetPixelCount();
    if (gains_.empty() || pixels == 0) return false;
    std::vector<std::uint8_t> marked(std::size_t(pixels), 0);
    // All bad pixels are marked before any search starts, so none is chosen as a replacement,
    // whichever of the two comes first in the list.
    for (const BadPixel& p : bad_)
        if (p.Index >= 0 && p.Index < pixels) marked[std::size_t(p.Index)] = 1;

    const int w = GetWidth();
    const int h = GetHeight();
    // Without an image size no listed pixel can be given a neighbour.
    if (w == 0 || h == 0) return bad_.empty();
    bool allFound = true;
    // The in-image entries lead the ordered list, so they are rewritten in
    // place; entries outside the image stay behind them untouched.
    std::size_t slot = 0;
    for (int i = 0; i < w * h; ++i) {
        if (!marked[std::size_t(i)]) continue;
        const int x = i % w;
        const int y = i / w;
        std::int32_t replacement = BadPixel::NoNeighbour;
        for (const Offset& o : kNeighbours) {
            const int nx = x + o.dx;
            const int ny = y + o.dy;
            // Checks x and y separately, since a step right from the last column would otherwise
            // give the index of the first pixel in the next row.
            if (nx < 0 || nx >= w || ny < 0 || ny >= h) continue;
            const int n = ny * w + nx;
            if (marked[std::size_t(n)]) continue;
            replacement = n;
            break;
        }
        // The search reaches two pixels: with rows 10 to 12 bad, row 11 takes row 9, but with rows
        // 10 to 14 bad, row 12 finds nothing and the result is false. The remaining pixels are
        // still resolved.
        if (replacement == BadPixel::NoNeighbour) allFound = false;
        // As the list is ordered and free of duplicates, the entry at slot already has index i, so
        // only its replacement changes.
        bad_[slot++] = BadPixel{i, replacement};
    }
    return allFound;
}
