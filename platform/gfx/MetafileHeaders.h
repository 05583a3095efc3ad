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

// Whether every device-independent bitmap in a Windows metafile that
// IsWindowsMetafile accepted is one the reader can take: a header it knows,
// a size, bit depth and compression it reads, a colour table no larger
// than the depth allows, and (uncompressed) its rows within the record.
// The reader sizes its buffers by these fields without checking them
// against the bytes there are. Reads the whole file.
inline bool WindowsMetafileBitmapsFit(const std::uint8_t* data, std::size_t size)
{
    using namespace metafileheaders;
    // Compressed bitmaps may be far larger than their bytes; this bounds
    // what the reader allocates for one (8192 x 8192).
    constexpr std::uint64_t kMostPixels = std::uint64_t(1) << 26;
    auto bitmapFits = [](const std::uint8_t* p, std::uint64_t n) {
        if (n < 12) return false;
        const std::uint32_t header = Le32(p);
        std::uint64_t width, height, bits, compression = 0, colours = 0, entry = 4;
        if (header == 12) {
            width = Le16(p + 4), height = Le16(p + 6), bits = Le16(p + 10), entry = 3;
        } else {
            if (header < 40 || header > n) return false;
            const auto w = std::int32_t(Le32(p + 4)), h = std::int32_t(Le32(p + 8));
            if (w <= 0 || h == 0 || h == INT32_MIN) return false;
            width = std::uint64_t(w), height = std::uint64_t(h < 0 ? -std::int64_t(h) : h);
            bits = Le16(p + 14), compression = Le32(p + 16), colours = Le32(p + 32);
        }
        if (width == 0 || height == 0 || width * height > kMostPixels) return false;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
        const bool fitsCompression = compression == 0 || (compression == 1 && bits == 8) ||
                                     (compression == 2 && bits == 4) || (compression == 3 && (bits == 16 || bits == 32));
        if (!fitsCompression) return false;
        if (bits <= 8 && colours > (std::uint64_t(1) << bits)) return false;
        if (bits <= 8 && colours == 0) colours = std::uint64_t(1) << bits;
        const std::uint64_t masks = compression == 3 && header == 40 ? 12 : 0;
        const std::uint64_t before = header + masks + colours * entry;
        if (before > n) return false;
        if (compression == 1 || compression == 2) return true;
        return (width * bits + 31) / 32 * 4 * height <= n - before;
    };
    const std::size_t start = (Le32(data) == 0x9AC6CDD7u ? 22 : 0);
    std::size_t at = start + 2 * std::size_t(Le16(data + start + 2));
    while (at + 6 <= size) {
        const std::uint64_t words = Le32(data + at);
        const std::uint16_t function = Le16(data + at + 4);
        // The reader plays on past an end record, so the walk does too.
        if (words < 3) break;
        const std::uint64_t length = std::min<std::uint64_t>(words * 2, size - at);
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
        if (params && !bitmapless && (length < 6 + params || !bitmapFits(data + at + 6 + params, length - 6 - params)))
            return false;
        at += std::size_t(length);
    }
    return true;
}

// Either kind.
inline bool IsMetafile(const std::uint8_t* data, std::size_t size)
{
    return data && (IsEnhancedMetafile(data, size) || IsWindowsMetafile(data, size));
}
