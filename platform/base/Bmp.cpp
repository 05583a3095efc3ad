/*
 * Converts between the bytes of a Windows bitmap file and a TBmpImage. Decoding first reads the
 * headers into a Layout, checking them against the byte count, and only then allocates the pixels
 * and unpacks the rows through a palette, channel masks or plain bytes. Encoding settles the
 * palette and total size before it writes headers and rows. The two file functions add disk access
 * around these in-memory conversions. Rows are top first in memory, while the encoder writes them
 * bottom first and the decoder accepts both orders.
 */
#include "platform/base/Bmp.h"

#include <bit>
#include <climits>
#include <unordered_map>

#include "platform/base/Files.h"

void TBmpImage::SetSize(int width, int height)
{
    // A negative side counts as 0, so Pixels always holds exactly Width times Height entries. The
    // product is formed in size_t because 65535 by 65535 would overflow an int.
    Width = width > 0 ? width : 0;
    Height = height > 0 ? height : 0;
    Pixels.assign(std::size_t(Width) * std::size_t(Height), 0);
}

namespace {

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;
constexpr std::size_t FileHeaderBytes = 14;
constexpr std::size_t InfoHeaderBytes = 40;

std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// One colour channel of a bit-field pixel, widened or narrowed to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    // Set derives shift and bits from the mask, and Get relies on them. For 0xF800 the shift is 11
    // and bits is 5.
    int shift = 0;
    int bits = 0;

    // False for a mask whose bits are not contiguous.
    bool Set(std::uint32_t m)
    {
        mask = m;
        // An absent channel is accepted and reads as 0. It must leave here, since countr_zero(0)
        // gives 32 and shifting a 32-bit value by that is undefined.
        if (m == 0) return true;
        shift = std::countr_zero(m);
        std::uint32_t v = m >> shift;
        bits = std::popcount(v);
        // A contiguous run shifted down is all ones, so adding 1 shares no bit with it: 0x1F &
        // 0x20 is 0. A mask with a gap, such as 5, gives 5 & 6 = 4 and is refused.
        return (v & (v + 1)) == 0;
    }
    std::uint32_t Get(std::uint32_t pixel) const
    {
        if (mask == 0) return 0;
        std::uint32_t v = (pixel & mask) >> shift;
        // A 10-bit value of 1023 is shifted right by 2 to 255; a 5-bit value of 31 is shifted left
        // by 3 to 248.
        return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
    }
};

struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t masks[3] = {};
    std::size_t paletteOffset = 0;
    std::size_t paletteEntryBytes = 4;
    std::size_t paletteCount = 0;
    // Held in 64 bits so that adding the size of the rows to a 32-bit file value cannot wrap
    // before it is compared with the file size.
    std::uint64_t pixelOffset = 0;
};

// Fills the layout field by field, so after false it may be half filled and must not be used. True
// promises that the palette and every row lie within size, which lets DecodeBmp read without
// further bounds checks.
bool ReadLayout(const std::uint8_t* data, std::size_t size, Layout& l)
{
    // The 4 bytes beyond the file header hold the info header's own length, which is read next to
    // choose the header form.
    if (size < FileHeaderBytes + 4 || data[0] != 'B' || data[1] != 'M') return false;
    l.pixelOffset = Le32(data + 10);
    const std::uint8_t* h = data + FileHeaderBytes;
    std::uint32_t headerBytes = Le32(h);
    std::uint32_t usedColours = 0;
    std::size_t afterHeader = 0;
    if (headerBytes == 12) {
        // The old OS/2 core header: 16-bit sizes, 3-byte palette entries.
        if (size < FileHeaderBytes + 12) return false;
        l.width = Le16(h + 4);
        l.height = Le16(h + 6);
        l.bitCount = int(Le16(h + 10));
        l.paletteEntryBytes = 3;
        afterHeader = FileHeaderBytes + 12;
    } else if (headerBytes == 40 || headerBytes == 52 || headerBytes == 56 || headerBytes == 108 ||
               headerBytes == 124) {
        if (size < FileHeaderBytes + headerBytes) return false;
        std::int32_t w = std::int32_t(Le32(h + 4));
        std::int32_t ht = std::int32_t(Le32(h + 8));
        if (ht == INT_MIN) return false;
        l.width = w;
        l.topDown = ht < 0;
        l.height = ht < 0 ? -std::int64_t(ht) : ht;
        l.bitCount = int(Le16(h + 14));
        l.compression = Le32(h + 16);
        usedColours = Le32(h + 32);
        afterHeader = FileHeaderBytes + headerBytes;
        if (l.compression == BI_BITFIELDS || l.compression == BI_ALPHABITFIELDS) {
            // The masks start 40 bytes into the header in either case: after a plain 40-byte
            // header, or inside a longer one. Only in the first case do they push the palette
            // further back.
            const std::uint8_t* m = h + 40;
            if (headerBytes == 40) {
                // The masks follow a plain info header.
                std::size_t maskBytes = l.compression == BI_BITFIELDS ? 12 : 16;
                if (size < afterHeader + maskBytes) return false;
                afterHeader += maskBytes;
            }
            // Only red, green and blue are kept; a fourth mask is skipped.
            for (int i = 0; i < 3; ++i) l.masks[i] = Le32(m + 4 * i);
        }
    } else {
        return false;
    }

    // This bound also keeps the later casts to int and the 64-bit size products in range.
    if (l.width <= 0 || l.height <= 0 || l.width > BmpMaxSide || l.height > BmpMaxSide) return false;
    switch (l.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        if (l.compression != BI_RGB) return false;
        break;
    case 16:
    case 32:
        if (l.compression == BI_RGB) {
            if (l.bitCount == 16) {
                l.masks[0] = 0x7C00;
                l.masks[1] = 0x03E0;
                l.masks[2] = 0x001F;
            } else {
                l.masks[0] = 0xFF0000;
                l.masks[1] = 0xFF00;
                l.masks[2] = 0xFF;
            }
        } else if (l.compression != BI_BITFIELDS && l.compression != BI_ALPHABITFIELDS) {
            return false;
        }
        break;
    default: return false;
    }

    if (l.bitCount <= 8) {
        std::size_t full = std::size_t(1) << l.bitCount;
        // A count of 0 means a full palette, and a larger one is cut to the depth: at 4 bits, 0
        // and 20 both give 16, while 5 stays 5.
        l.paletteCount = usedColours == 0 || usedColours > full ? full : usedColours;
        l.paletteOffset = afterHeader;
        if (l.paletteOffset + l.paletteCount * l.paletteEntryBytes > size) return false;
    }

    // Every row must exist; the last one may lack its padding.
    std::uint64_t bits = std::uint64_t(l.width) * std::uint64_t(l.bitCount);
    // Rows are padded to whole 4-byte units. Three pixels of 24 bits are 72 bits, so the stride is
    // 12 bytes and the last row needs only 9. Two such rows end 21 bytes after the pixel offset.
    std::uint64_t stride = (bits + 31) / 32 * 4;
    std::uint64_t lastRow = (bits + 7) / 8;
    std::uint64_t end = l.pixelOffset + stride * std::uint64_t(l.height - 1) + lastRow;
    return end <= size;
}

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, TBmpImage& image)
{
    // Cleared before any check, so each failure return leaves the image empty.
    image = TBmpImage();
    Layout l;
    if (data == nullptr || !ReadLayout(data, size, l)) return false;

    Channel red, green, blue;
    if (l.bitCount == 16 || l.bitCount == 32) {
        // A 16-bit pixel has no upper half, so mask bits up there are dropped before contiguity is
        // tested.
        std::uint32_t limit = l.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        if (!red.Set(l.masks[0] & limit) || !green.Set(l.masks[1] & limit) || !blue.Set(l.masks[2] & limit))
            return false;
    }
    std::vector<std::uint32_t> palette(l.paletteCount);
    for (std::size_t i = 0; i < l.paletteCount; ++i) {
        const std::uint8_t* e = data + l.paletteOffset + i * l.paletteEntryBytes;
        // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is ignored.
        palette[i] = std::uint32_t(e[2]) << 16 | std::uint32_t(e[1]) << 8 | e[0];
    }

    int width = int(l.width);
    int height = int(l.height);
    image.SetSize(width, height);
    std::size_t stride = (std::size_t(width) * std::size_t(l.bitCount) + 31) / 32 * 4;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* src = data + l.pixelOffset + std::size_t(row) * stride;
        // In a bottom-up file of 3 rows, stored row 0 lands in image row 2.
        int y = l.topDown ? row : height - 1 - row;
        std::uint32_t* dst = image.Pixels.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            std::uint32_t c = 0;
            switch (l.bitCount) {
            case 1:
            case 4:
            case 8: {
                std::size_t bit = std::size_t(x) * std::size_t(l.bitCount);
                // The leftmost pixel sits in the highest bits. At 4 bits, pixel 2 starts at bit 8
                // and takes the upper half of byte 1 with shift 4; pixel 3 takes the lower half
                // with shift 0.
                std::uint32_t index = (src[bit / 8] >> (8 - l.bitCount - int(bit % 8))) & ((1u << l.bitCount) - 1);
                // A file may store fewer colours than its depth allows, so an index past the
                // palette becomes black.
                c = index < palette.size() ? palette[index] : 0;
                break;
            }
            case 16: {
                std::uint32_t p = Le16(src + 2 * std::size_t(x));
                c = red.Get(p) << 16 | green.Get(p) << 8 | blue.Get(p);
                break;
            }
            case 24: {
                const std::uint8_t* p = src + 3 * std::size_t(x);
                c = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
                break;
            }
            case 32: {
                std::uint32_t p = Le32(src + 4 * std::size_t(x));
                c = red.Get(p) << 16 | green.Get(p) << 8 | blue.Get(p);
                break;
            }
            }
            dst[x] = c;
        }
    }
    return true;
}

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

bool EncodeBmp(const TBmpImage& image, int bitCount, std::vector<std::uint8_t>& out)
{
    // Every failure return comes before the first byte is written, so out is empty after false.
    out.clear();
    if (image.Width <= 0 || image.Height <= 0 || image.Width > BmpMaxSide || image.Height > BmpMaxSide ||
        image.Pixels.size() != std::size_t(image.Width) * std::size_t(image.Height))
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;

    std::vector<std::uint32_t> palette;
    std::unordered_map<std::uint32_t, std::uint32_t> indexOf;
    if (bitCount <= 8) {
        std::size_t capacity = std::size_t(1) << bitCount;
        for (std::uint32_t p : image.Pixels) {
            // The unused top byte is masked off here and again when rows are written, so each
            // lookup in indexOf finds its entry.
            p &= 0xFFFFFF;
            if (indexOf.count(p)) continue;
            // Reached only for a new colour, so at 1 bit two colours pass and a third fails.
            if (palette.size() == capacity) return false;
            indexOf.emplace(p, std::uint32_t(palette.size()));
            palette.push_back(p);
        }
    }

    std::uint64_t stride = (std::uint64_t(image.Width) * std::uint64_t(bitCount) + 31) / 32 * 4;
    std::uint64_t imageBytes = stride * std::uint64_t(image.Height);
    std::uint64_t maskBytes = bitCount == 16 ? 12 : 0;
    // Two palette colours put the pixels at 14 + 40 + 8 = 62; a 16-bit image has them at 14 + 40 +
    // 12 = 66.
    std::uint64_t offset = FileHeaderBytes + InfoHeaderBytes + maskBytes + 4 * palette.size();
    std::uint64_t total = offset + imageBytes;
    if (total > 0xFFFFFFFFu) return false;

    out.reserve(std::size_t(total));
    out.push_back('B');
    out.push_back('M');
    Put32(out, std::uint32_t(total));
    Put32(out, 0);
    Put32(out, std::uint32_t(offset));
    Put32(out, InfoHeaderBytes);
    Put32(out, std::uint32_t(image.Width));
    Put32(out, std::uint32_t(image.Height));
    Put16(out, 1);
    Put16(out, std::uint32_t(bitCount));
    // Plain 16-bit files mean 5 bits per channel, so the 6-bit green has to be announced through
    // masks.
    Put32(out, bitCount == 16 ? BI_BITFIELDS : BI_RGB);
    Put32(out, std::uint32_t(imageBytes));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, std::uint32_t(palette.size()));
    Put32(out, 0);
    if (bitCount == 16) {
        Put32(out, 0xF800);
        Put32(out, 0x07E0);
        Put32(out, 0x001F);
    }
    for (std::uint32_t c : palette) Put32(out, c);

    std::size_t rowStart = out.size();
    // The zero fill supplies the row padding and the cleared bytes that the palette case ORs its
    // indices into.
    out.resize(std::size_t(total), 0);
    // Walking up from the last row matches the positive height in the header, which marks a
    // bottom-up file.
    for (int y = image.Height - 1; y >= 0; --y, rowStart += std::size_t(stride)) {
        std::uint8_t* dst = out.data() + rowStart;
        const std::uint32_t* src = image.Pixels.data() + std::size_t(y) * std::size_t(image.Width);
        for (int x = 0; x < image.Width; ++x) {
            std::uint32_t c = src[x] & 0xFFFFFF;
            std::uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                std::size_t bit = std::size_t(x) * std::size_t(bitCount);
                dst[bit / 8] |= std::uint8_t(indexOf[c] << (8 - bitCount - int(bit % 8)));
                break;
            }
            case 16: {
                // 0xFF8040 becomes 31, 32 and 8, packed as 0xFC08. Decoding gives 0xF88040, as the
                // low bits dropped here return as zeros.
                std::uint32_t p = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
                dst[2 * x] = std::uint8_t(p);
                dst[2 * x + 1] = std::uint8_t(p >> 8);
                break;
            }
            case 24:
                dst[3 * x] = std::uint8_t(b);
                dst[3 * x + 1] = std::uint8_t(g);
                dst[3 * x + 2] = std::uint8_t(r);
                break;
            case 32:
                dst[4 * x] = std::uint8_t(b);
                dst[4 * x + 1] = std::uint8_t(g);
                dst[4 * x + 2] = std::uint8_t(r);
                dst[4 * x + 3] = 0;
                break;
            }
        }
    }
    return true;
}

bool LoadBmpFile(const std::string& fileName, TBmpImage& image)
{
    image = TBmpImage();
    std::string bytes;
    if (!ReadFileToString(fileName, bytes, BmpMaxFileBytes)) return false;
    return DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image);
}

bool SaveBmpFile(const std::string& fileName, const TBmpImage& image, int bitCount)
{
    std::vector<std::uint8_t> bytes;
    // Encoding is finished in memory first, so an image that cannot be stored at this depth never
    // touches the target file.
    if (!EncodeBmp(image, bitCount, bytes)) return false;
    return WriteFileReplacing(fileName, std::string(bytes.begin(), bytes.end()));
}
