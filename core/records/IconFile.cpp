/*
 * Picks one picture out of the bytes of a Windows icon. DecodeIco walks the directory, ReadEntry
 * checks each entry and describes it as an Image, Better keeps the preferred one, and only that
 * one is decoded. An Image points into the caller's bytes and owns nothing, so those bytes must
 * stay in place until DecodeImage returns. DecodeImage hands the colour rows to DecodeBmp as a
 * bitmap file built in memory, then applies the mask or the alpha bytes to the pixels it gets
 * back.
 */
#include "core/records/IconFile.h"

#include <cstring>
#include <vector>

#include "platform/base/Files.h"

namespace {

constexpr std::size_t DirectoryBytes = 6;
constexpr std::size_t EntryBytes = 16;
constexpr std::size_t InfoHeaderBytes = 40;
constexpr std::size_t FileHeaderBytes = 14;
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;

std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// One image of the directory whose every byte lies inside the file.
struct Image {
    const std::uint8_t* dib = nullptr;  // the info header
    std::size_t colourOffset = 0;       // from dib: header, masks and palette before it
    std::size_t colourStride = 0;
    std::size_t maskStride = 0;
    std::size_t bytes = 0;  // from dib to the end of the mask
    int width = 0;
    int height = 0;  // of the picture: half the header's height
    int bitCount = 0;
    std::uint32_t compression = BI_RGB;

    // Area decides first and depth only breaks a tie: 48x48 at 4 bits beats 32x32 at 32 bits.
    // Equal in both gives false, so the earlier entry stays.
    bool Better(const Image& other) const
    {
        const std::int64_t area = std::int64_t(width) * height, otherArea = std::int64_t(other.width) * other.height;
        return area != otherArea ? area > otherArea : bitCount > other.bitCount;
    }
};

// False for an entry that points outside the file or holds anything but a
// complete uncompressed bitmap with its mask (a PNG image among them).
bool ReadEntry(const std::uint8_t* data, std::size_t size, const std::uint8_t* entry, Image& image)
{
    const std::uint32_t length = Le32(entry + 8);
    const std::uint32_t offset = Le32(entry + 12);
    // The offset is tested first so that size - offset cannot wrap. The minimum length keeps the
    // header reads below inside the entry.
    if (offset > size || length > size - offset || length < InfoHeaderBytes) return false;
    const std::uint8_t* dib = data + offset;
    if (Le32(dib) != InfoHeaderBytes) return false;
    const std::int32_t width = std::int32_t(Le32(dib + 4));
    const std::int32_t doubled = std::int32_t(Le32(dib + 8));
    // The header's height counts colour and mask rows together, so it must be even; a negative
    // (top-down) height is refused. The side limit also keeps the sizes computed below small.
    if (width <= 0 || width > IcoMaxSide || doubled <= 0 || doubled % 2 != 0 || doubled / 2 > IcoMaxSide) return false;
    const int bitCount = int(Le16(dib + 14));
    const std::uint32_t compression = Le32(dib + 16);
    const std::uint32_t usedColours = Le32(dib + 32);
    std::uint64_t tableBytes = 0;
    switch (bitCount) {
    case 1:
    case 4:
    case 8: {
        if (compression != BI_RGB) return false;
        const std::uint32_t full = 1u << bitCount;
        // A count of zero means a full palette and a larger one is cut to it: at 4 bits, 16
        // colours of 4 bytes, 64 bytes.
        tableBytes = 4 * std::uint64_t(usedColours == 0 || usedColours > full ? full : usedColours);
        break;
    }
    case 16:
    case 24:
    case 32:
        // A deeper image may still carry a palette for displays that need one.
        if (compression == BI_BITFIELDS && bitCount != 24)
            tableBytes = 12;
        else if (compression != BI_RGB)
            return false;
        // Multiplied in 64 bits: a huge count cannot wrap to a small table, and fails the length
        // test below instead.
        tableBytes += 4 * std::uint64_t(usedColours);
        break;
    default: return false;
    }

    const int height = doubled / 2;
    // Rows are padded to whole 4-byte units: 17 pixels at 24 bits are 408 bits, hence 52 bytes,
    // and their mask row takes 4.
    const std::uint64_t colourStride = (std::uint64_t(width) * std::uint64_t(bitCount) + 31) / 32 * 4;
    const std::uint64_t maskStride = (std::uint64_t(width) + 31) / 32 * 4;
    const std::uint64_t colourOffset = InfoHeaderBytes + tableBytes;
    const std::uint64_t end = colourOffset + (colourStride + maskStride) * std::uint64_t(height);
    // Measured against the entry's own length, which is already known to lie inside the file.
    // Image is filled only after this, so a refused entry leaves it untouched.
    if (end > length) return false;

    image.dib = dib;
    image.colourOffset = std::size_t(colourOffset);
    image.colourStride = std::size_t(colourStride);
    image.maskStride = std::size_t(maskStride);
    image.bytes = std::size_t(end);
    image.width = width;
    image.height = height;
    image.bitCount = bitCount;
    image.compression = compression;
    return true;
}

std::uint32_t BlendOverWhite(std::uint32_t colour, std::uint32_t alpha)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = (colour >> shift) & 0xFF;
        // Adding 127 rounds the division to the nearest value: colour 10 at alpha 200 gives 16152
        // / 255 = 63, where plain truncation would give 62.
        out |= ((c * alpha + 255 * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

// The colour rows through the bitmap reader, as a bitmap file of the
// picture's own height; then the mask or the alpha bytes over white.
bool DecodeImage(const Image& icon, TBmpImage& image)
{
    // Sized without the mask, which a bitmap file has no place for; the header fields not set
    // below stay zero.
    std::vector<std::uint8_t> file(FileHeaderBytes + icon.colourOffset + icon.colourStride * std::size_t(icon.height));
    file[0] = 'B';
    file[1] = 'M';
    Put32(file.data() + 2, std::uint32_t(file.size()));
    Put32(file.data() + 10, std::uint32_t(FileHeaderBytes + icon.colourOffset));
    std::memcpy(file.data() + FileHeaderBytes, icon.dib, file.size() - FileHeaderBytes);
    // Must follow the copy, which brings in the doubled height; with that left in, the header
    // would promise twice the rows the buffer holds.
    Put32(file.data() + FileHeaderBytes + 8, std::uint32_t(icon.height));
    if (!DecodeBmp(file.data(), file.size(), image)) return false;

    // Rows run bottom-up in both the colours and the mask.
    const std::uint8_t* colours = icon.dib + icon.colourOffset;
    const std::uint8_t* mask = colours + icon.colourStride * std::size_t(icon.height);
    bool alpha = false;
    // Alpha bytes that are all zero count as no alpha, and the mask is used; blending by them
    // would turn the whole picture white. With channel masks the fourth byte need not be alpha, so
    // it is not looked at.
    if (icon.bitCount == 32 && icon.compression == BI_RGB)
        for (int row = 0; row < icon.height && !alpha; ++row)
            for (int x = 0; x < icon.width && !alpha; ++x)
                alpha = colours[std::size_t(row) * icon.colourStride + 4 * std::size_t(x) + 3] != 0;
    for (int row = 0; row < icon.height; ++row) {
        // Pixels holds the top row first, so the stored rows are matched in reverse: of 3 rows,
        // stored row 0 belongs to picture row 2.
        std::uint32_t* pixels = image.Pixels.data() + std::size_t(icon.height - 1 - row) * std::size_t(icon.width);
        const std::uint8_t* colourRow = colours + std::size_t(row) * icon.colourStride;
        const std::uint8_t* maskRow = mask + std::size_t(row) * icon.maskStride;
        for (int x = 0; x < icon.width; ++x) {
            if (alpha)
                pixels[x] = BlendOverWhite(pixels[x], colourRow[4 * std::size_t(x) + 3]);
            else if ((maskRow[x / 8] >> (7 - x % 8)) & 1)
                pixels[x] ^= 0xFFFFFF;
        }
    }
    return true;
}

}  // namespace

bool DecodeIco(const std::uint8_t* data, std::size_t size, TBmpImage& image)
{
    image = TBmpImage();
    // The type word must be 1; cursor files, which share this layout, carry 2.
    if (data == nullptr || size < DirectoryBytes || Le16(data) != 0 || Le16(data + 2) != 1) return false;
    const std::size_t count = Le16(data + 4);
    if (count == 0 || DirectoryBytes + count * EntryBytes > size) return false;

    Image best;
    bool found = false;
    for (std::size_t i = 0; i < count; ++i) {
        Image candidate;
        if (!ReadEntry(data, size, data + DirectoryBytes + i * EntryBytes, candidate)) continue;
        if (!found || candidate.Better(best)) best = candidate;
        found = true;
    }
    if (found && DecodeImage(best, image)) return true;
    // A failed decode may have left something in image, so it is emptied again.
    image = TBmpImage();
    return false;
}

bool LoadIcoFile(const std::string& fileName, TBmpImage& image)
{
    image = TBmpImage();
    std::string bytes;
    if (!ReadFileToString(fileName, bytes, IcoMaxFileBytes)) return false;
    return DecodeIco(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image);
}
