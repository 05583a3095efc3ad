/*
 * Holds a photo as raw pixel bytes in one of two formats, with its corners and placement, and
 * converts it to and from a tagged element, an image or a picture file. GetPixel is where both
 * formats become one colour value; CopyToImage and through it SaveToFile rely on it. In the other
 * direction LoadFromFile goes through SetImage, which produces the four-byte format. Clear
 * supplies the defaults that construction, copying and reading start from.
 */
#include "core/records/Foto.h"

#include <cstring>
#include <new>

#include "core/records/IconFile.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagElement.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Bmp.h"
#include "platform/base/Exception.h"
#include "platform/base/Numeric.h"

using namespace Tag;

namespace {

// The header and fifteen 12-byte leaves, 188 bytes. A leaf added to MakeTag must be counted here
// too, or the length check at its end throws.
constexpr int InfoTagSize = 8 + 15 * 12;

}  // namespace

void VFoto::Clear()
{
    Data.clear();
    Data.shrink_to_fit();
    // ReadTag clears first, so these values also stand for leaves an element lacks.
    Width = 640;
    Height = 480;
    LeftTop = TPoint(0, 0);
    RightTop = TPoint(640, 0);
    LeftBottom = TPoint(0, 480);
    RightBottom = TPoint(640, 480);
    PixelFormat = Format16Bit;
    OffsetX = OffsetY = 0;
    ScaleX = ScaleY = 0.68f;
}

VFoto& VFoto::operator=(const VFoto& other)
{
    // Without this test, Clear would empty the very data that is to be copied.
    if (this == &other) return *this;
    Clear();
    Width = other.Width;
    Height = other.Height;
    LeftTop = other.LeftTop;
    RightTop = other.RightTop;
    LeftBottom = other.LeftBottom;
    RightBottom = other.RightBottom;
    PixelFormat = other.PixelFormat;
    Data = other.Data;
    return *this;
}

int VFoto::BytesPerPixel() const { return PixelFormat == Format16Bit ? 2 : PixelFormat == FormatRGB0 ? 4 : 0; }

int VFoto::GetSize() const { return int(sizeof(VFoto)) + GetDataSize(); }

int VFoto::GetTagSize() const { return HasData() ? 8 + InfoTagSize + 8 + GetDataSize() : 0; }

bool VFoto::ReadTag(const byte* elem)
{
    Clear();
    if (elem == nullptr || TagGetId(elem) != FOTO) return false;
    const byte* info = FindSalvagedPart(elem, FOTOINFO);
    const byte* data = FindSalvagedPart(elem, FOTODATA);
    if (info == nullptr || data == nullptr) return false;

    struct {
        std::uint32_t tag;
        std::int32_t* field;
    } const ints[] = {
        {FOI_WIDTH, &Width},
        {FOI_HEIGHT, &Height},
        {FOI_LEFTTOPX, &LeftTop.x},
        {FOI_LEFTTOPY, &LeftTop.y},
        {FOI_RIGHTTOPX, &RightTop.x},
        {FOI_RIGHTTOPY, &RightTop.y},
        {FOI_LEFTBOTTOMX, &LeftBottom.x},
        {FOI_LEFTBOTTOMY, &LeftBottom.y},
        {FOI_RIGHTBOTTOMX, &RightBottom.x},
        {FOI_RIGHTBOTTOMY, &RightBottom.y},
        {FOI_PIXELFORMAT, &PixelFormat},
        {FOI_OFFSETX, &OffsetX},
        {FOI_OFFSETY, &OffsetY},
    };
    // A leaf that is not found leaves its field at the default.
    for (const auto& leaf : ints)
        if (const byte* e = FindSalvagedPart(info, leaf.tag)) *leaf.field = std::int32_t(TagGetU32(e));
    // Scales are stored in thousandths: 680 reads as 0.68, and MakeTag rounds it back to 680.
    if (const byte* e = FindSalvagedPart(info, FOI_SCALEX)) ScaleX = float(std::int32_t(TagGetU32(e)) * 0.001);
    if (const byte* e = FindSalvagedPart(info, FOI_SCALEY)) ScaleY = float(std::int32_t(TagGetU32(e)) * 0.001);

    // Only a known pixel format tells whether the stated size fits the data.
    std::int64_t size = TagGetPayloadLength(data);
    // A 640 x 480 photo at two bytes a pixel needs 614400 bytes.
    std::int64_t needed = std::int64_t(Width) * std::int64_t(Height) * BytesPerPixel();
    if (Width <= 0 || Height <= 0 || BytesPerPixel() == 0 || needed > size) {
        // The fields were already overwritten from the element, so the defaults are put back.
        Clear();
        return false;
    }
    const byte* payload = TagGetPayload(data);
    // The whole payload is kept, including bytes beyond those needed, and MakeTag writes them out
    // again.
    Data.assign(payload, payload + size);
    AccountForChildren(info);
    AccountForChildren(elem);
    return true;
}

int VFoto::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    w.Header(FOTO, std::uint32_t(size))
        .Header(FOTOINFO, InfoTagSize)
        .I32(FOI_WIDTH, Width)
        .I32(FOI_HEIGHT, Height)
        .I32(FOI_LEFTTOPX, LeftTop.x)
        .I32(FOI_LEFTTOPY, LeftTop.y)
        .I32(FOI_RIGHTTOPX, RightTop.x)
        .I32(FOI_RIGHTTOPY, RightTop.y)
        .I32(FOI_LEFTBOTTOMX, LeftBottom.x)
        .I32(FOI_LEFTBOTTOMY, LeftBottom.y)
        .I32(FOI_RIGHTBOTTOMX, RightBottom.x)
        .I32(FOI_RIGHTBOTTOMY, RightBottom.y)
        .I32(FOI_PIXELFORMAT, PixelFormat)
        .I32(FOI_OFFSETX, OffsetX)
        .I32(FOI_OFFSETY, OffsetY)
        .I32(FOI_SCALEX, RoundToInt(double(ScaleX) * 1000))
        .I32(FOI_SCALEY, RoundToInt(double(ScaleY) * 1000))
        .Header(FOTODATA, std::uint32_t(8 + GetDataSize()));
    // The pixel bytes as they are, without padding: the element's length
    // says how many there are.
    int n = w.Written();
    // The copy bypasses the writer, so it runs only when the bytes written so far and the pixels
    // make up exactly the computed size. Otherwise n keeps its value and the check below throws.
    if (n + GetDataSize() == size) {
        std::memcpy(dest + n, Data.data(), Data.size());
        n = size;
    }
    if (n != size) throw Exception("ERROR: VFoto::MakeTag()");
    return n;
}

std::uint32_t VFoto::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width || y >= Height) return NoPixel;
    int bpp = BytesPerPixel();
    // Rows follow one another without padding: at width 640 and four bytes a pixel, point (2, 1)
    // starts at byte (640 + 2) * 4 = 2568.
    std::size_t at = (std::size_t(y) * std::size_t(Width) + std::size_t(x)) * std::size_t(bpp);
    // The fields are public, so Data may hold fewer bytes than width and height ask for; such
    // pixels read as black.
    if (bpp == 0 || at + std::size_t(bpp) > Data.size()) return 0;
    const byte* p = Data.data() + at;
    if (PixelFormat == FormatRGB0) return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    // Bytes FF E0 form 0xFFE0, inverted 0x001F: red is 31, scaled to 248, and the result is
    // 0xF80000.
    std::uint32_t q = (std::uint32_t(p[0]) << 8 | p[1]) ^ 0xFFFF;
    std::uint32_t blue = 8 * ((q >> 10) & 31);
    // The extra bit adds 4, so green reaches 252 where red and blue stop at 248.
    std::uint32_t green = 8 * ((q >> 5) & 31) + 4 * (q >> 15);
    std::uint32_t red = 8 * (q & 31);
    return red << 16 | green << 8 | blue;
}

void VFoto::CopyToImage(TBmpImage& image) const
{
    image.SetSize(Width, Height);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) image.SetPixel(x, y, GetPixel(x, y));
}

bool VFoto::LoadFromFile(const AnsiString& fileName)
{
    Clear();
    TBmpImage image;
    // Each reader refuses the other's files by their first bytes.
    if (!LoadBmpFile(fileName, image) && !LoadIcoFile(fileName, image)) return false;
    // Whatever the file's colour depth, the loaded photo ends up in the four-byte format.
    return SetImage(image);
}

bool VFoto::SetImage(const TBmpImage& image)
{
    Clear();
    // The pixel count must match the dimensions, because GetPixel later finds rows by Width.
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() != std::size_t(image.Width) * std::size_t(image.Height))
        return false;
    try {
        // Colour 0x112233 becomes the bytes 11 22 33 00, the order GetPixel puts together again.
        Data.resize(image.Pixels.size() * 4);
        byte* p = Data.data();
        for (std::uint32_t c : image.Pixels) {
            *p++ = std::uint8_t(c >> 16);
            *p++ = std::uint8_t(c >> 8);
            *p++ = std::uint8_t(c);
            *p++ = 0;
        }
        // The dimensions change only once the memory is there. The corners span the new picture,
        // while offsets and scales stay at the defaults from Clear.
        Width = image.Width;
        Height = image.Height;
        LeftTop = TPoint(0, 0);
        RightTop = TPoint(Width, 0);
        LeftBottom = TPoint(0, Height);
        RightBottom = TPoint(Width, Height);
        PixelFormat = FormatRGB0;
        return true;
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
}

bool VFoto::SaveToFile(const AnsiString& fileName) const
{
    if (!HasData()) return false;
    try {
        // Saving needs a second, unpacked copy of the photo, so it can run out of memory; that is
        // reported as false and the photo itself is unchanged.
        TBmpImage image;
        CopyToImage(image);
        // Sixteen bits a pixel cannot hold the full colours of a four-byte photo, so their low
        // bits are lost in the file.
        return SaveBmpFile(fileName, image, 16);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
