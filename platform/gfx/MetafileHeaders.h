#pragma once
// The header checks both sides of the metafile reader make: the program
// before it hands a file to the reader process, and the reader before it
// hands the bytes to a library. Each takes the file's whole size and reads
// only its first MetafileHeaderBytes (or all of a smaller file).
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace metafileheaders {

inline std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
inline std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

}  // namespace metafileheaders

constexpr std::size_t MetafileHeaderBytes = 88;

// The header record (type 1) with " EMF" at offset 40, and the file at
// least as long as the header says.
inline bool IsEnhancedMetafile(const std::uint8_t* data, std::size_t size)
{
    using namespace metafileheaders;
    return size >= 88 && Le32(data) == 1 && Le32(data + 40) == 0x464D4520 && Le32(data + 48) <= size;
}

// A Windows metafile's header, after the placeable one or on its own, with
// sizes the reader may safely allocate by: type 1 (memory) or 2 (disk), 9
// words long, version 1 or 3. Its sizes count 16-bit words; the reader
// allocates by the largest record's, so both must lie within the bytes
// there are.
inline bool IsWindowsMetafile(const std::uint8_t* data, std::size_t size)
{
    using namespace metafileheaders;
    const std::size_t start = size >= 4 && Le32(data) == 0x9AC6CDD7u ? 22 : 0;
    if (size < start + 18) return false;
    const std::uint8_t* h = data + start;
    const std::uint64_t words = Le32(h + 6), largest = Le32(h + 12);
    return (Le16(h) == 1 || Le16(h) == 2) && Le16(h + 2) == 9 && (Le16(h + 4) == 0x0100 || Le16(h + 4) == 0x0300) &&
           words * 2 <= size - start && largest <= words;
}

// Where an enhanced metafile's header record (accepted by
// IsEnhancedMetafile) says its parts are: its own length and the
// description, and in the longer headers the pixel format and the OpenGL
// flag. All must lie within the record, and the record within the file:
// libemf2svg reads them where they say. Reads the whole header record.
inline bool EnhancedMetafileHeaderFits(const std::uint8_t* data, std::size_t size)
{
    using namespace metafileheaders;
    constexpr std::uint64_t kFixed = 88;
    if (size < kFixed) return false;
    const std::uint64_t record = Le32(data + 4);
    if (record < kFixed || record > size) return false;
    auto within = [record](std::uint64_t at, std::uint64_t length) {
        return (at == 0 && length == 0) || (at >= kFixed && at <= record && length <= record - at);
    };
    // The description counts 16-bit characters.
    if (!within(Le32(data + 64), 2 * std::uint64_t(Le32(data + 60)))) return false;
    if (record >= 100 && (!within(Le32(data + 92), Le32(data + 88)) || Le32(data + 96) > 1)) return false;
    return true;
}

// A device-independent bitmap's layout, from its header.
struct TMetafileBitmap {
    std::uint64_t Width = 0, Height = 0, Bits = 0, Compression = 0;
    // Rows stored top first (a negative height).
    bool TopDown = false;
    // Where its pixels begin and the bytes of one uncompressed row.
    std::uint64_t PixelsAt = 0, RowBytes = 0;
};

// The layout of the bitmap of n bytes at p when it is one the WMF reader
// can take: a header it knows, a size, bit depth and compression it reads
// (top-down rows only uncompressed), a colour table no larger than the
// depth allows, and (uncompressed) its rows within the n bytes. The reader
// sizes its buffers by these fields without checking them against the
// bytes there are.
inline bool MetafileBitmapLayout(const std::uint8_t* p, std::uint64_t n, TMetafileBitmap& bitmap)
{
    using namespace metafileheaders;
    // Compressed bitmaps may be far larger than their bytes; this bounds
    // what the reader allocates for one (8192 x 8192).
    constexpr std::uint64_t kMostPixels = std::uint64_t(1) << 26;
    if (n < 12) return false;
    const std::uint32_t header = Le32(p);
    std::uint64_t colours = 0, entry = 4;
    bitmap = TMetafileBitmap();
    if (header == 12) {
        bitmap.Width = Le16(p + 4), bitmap.Height = Le16(p + 6), bitmap.Bits = Le16(p + 10), entry = 3;
    } else {
        if (header < 40 || header > n) return false;
        const auto w = std::int32_t(Le32(p + 4)), h = std::int32_t(Le32(p + 8));
        if (w <= 0 || h == 0 || h == INT32_MIN) return false;
        bitmap.Width = std::uint64_t(w), bitmap.Height = std::uint64_t(h < 0 ? -std::int64_t(h) : h);
        bitmap.TopDown = h < 0;
        bitmap.Bits = Le16(p + 14), bitmap.Compression = Le32(p + 16), colours = Le32(p + 32);
    }
    const std::uint64_t bits = bitmap.Bits, compression = bitmap.Compression;
    if (bitmap.Width == 0 || bitmap.Height == 0 || bitmap.Width * bitmap.Height > kMostPixels) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    const bool fitsCompression = compression == 0 || (compression == 1 && bits == 8) ||
                                 (compression == 2 && bits == 4) || (compression == 3 && (bits == 16 || bits == 32));
    if (!fitsCompression) return false;
    const bool runLength = compression == 1 || compression == 2;
    if (runLength && bitmap.TopDown) return false;
    if (bits <= 8 && colours > (std::uint64_t(1) << bits)) return false;
    if (bits <= 8 && colours == 0) colours = std::uint64_t(1) << bits;
    const std::uint64_t masks = compression == 3 && header == 40 ? 12 : 0;
    bitmap.PixelsAt = header + masks + colours * entry;
    if (bitmap.PixelsAt > n) return false;
    bitmap.RowBytes = (bitmap.Width * bits + 31) / 32 * 4;
    return runLength || bitmap.RowBytes * bitmap.Height <= n - bitmap.PixelsAt;
}

// Calls visit(record, words, length) for every record of a Windows
// metafile that IsWindowsMetafile accepted, in order: its start, the size
// in words it gives itself and its length cut to the file's end. A record
// of fewer than 3 words is the walk's last: the reader plays on past an
// end record, so the walk goes on to where no record can be taken. False
// when visit returns false. Byte is std::uint8_t or a const one.
template <class Byte, class Visit>
bool ForEachWindowsMetafileRecord(Byte* data, std::size_t size, Visit visit)
{
    using namespace metafileheaders;
    const std::size_t start = (Le32(data) == 0x9AC6CDD7u ? 22 : 0);
    std::size_t at = start + 2 * std::size_t(Le16(data + start + 2));
    while (at + 6 <= size) {
        const std::uint64_t words = Le32(data + at);
        const std::uint64_t length = std::min<std::uint64_t>(words * 2, size - at);
        if (!visit(data + at, words, length)) return false;
        if (words < 3) break;
        at += std::size_t(length);
    }
    return true;
}

// Calls visit(bitmap, n) with the start and length (to its record's end)
// of every device-independent bitmap in a Windows metafile that
// IsWindowsMetafile accepted; false when a bitmap record is cut before its
// bitmap or visit returns false. Byte is std::uint8_t or a const one.
template <class Byte, class Visit>
bool ForEachWindowsMetafileBitmap(Byte* data, std::size_t size, Visit visit)
{
    using namespace metafileheaders;
    return ForEachWindowsMetafileRecord(data, size, [&visit](Byte* record, std::uint64_t words, std::uint64_t length) {
        if (words < 3) return true;
        const std::uint16_t function = Le16(record + 4);
        // Where each bitmap record's bitmap begins, after its parameters.
        std::uint64_t params = 0;
        switch (function) {
        case 0x0940: params = 16; break;  // DIBBITBLT
        case 0x0B41: params = 20; break;  // DIBSTRETCHBLT
        case 0x0F43: params = 22; break;  // STRETCHDIB
        case 0x0D33: params = 18; break;  // SETDIBTODEV
        case 0x0142: params = 4; break;   // DIBCREATEPATTERNBRUSH
        }
        // The two block transfers may come without a bitmap, as a
        // parameter word longer than their function's count.
        const bool bitmapless = (function == 0x0940 || function == 0x0B41) && words == (function >> 8) + 3u;
        return !params || bitmapless || (length >= 6 + params && visit(record + 6 + params, length - 6 - params));
    });
}

// Whether every bitmap in a Windows metafile that IsWindowsMetafile
// accepted is one the reader can take (MetafileBitmapLayout). Reads the
// whole file.
inline bool WindowsMetafileBitmapsFit(const std::uint8_t* data, std::size_t size)
{
    return ForEachWindowsMetafileBitmap(data, size, [](const std::uint8_t* p, std::uint64_t n) {
        TMetafileBitmap bitmap;
        return MetafileBitmapLayout(p, n, bitmap);
    });
}

// Either kind.
inline bool IsMetafile(const std::uint8_t* data, std::size_t size)
{
    return data && (IsEnhancedMetafile(data, size) || IsWindowsMetafile(data, size));
}
