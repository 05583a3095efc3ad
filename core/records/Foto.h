#pragma once
// The visible-light photo of a thermogram and where it lies over the thermal
// image.
#include <cstdint>
#include <string>
#include <vector>

#include "core/tags/TagObject.h"
#include "platform/base/Types.h"

struct TBmpImage;

class VFoto : public VTagObject {
public:
    // Two bytes a pixel, big-endian and bit-inverted: blue 10..14, green
    // 5..9 with bit 15 as its sixth (lowest) bit, red 0..4.
    static constexpr std::int32_t Format16Bit = 1;
    // Four bytes a pixel: red, green, blue, 0.
    static constexpr std::int32_t FormatRGB0 = 2;
    // What GetPixel gives for a point outside the photo.
    static constexpr std::uint32_t NoPixel = 0x1FFFFFFF;

    std::vector<std::uint8_t> Data;  // rows top first
    std::int32_t Width, Height;
    TPoint LeftTop, RightTop, LeftBottom, RightBottom;
    std::int32_t PixelFormat;
    std::int32_t OffsetX, OffsetY;
    float ScaleX, ScaleY;

    VFoto() { Clear(); }
    // Copies take the picture and its corners; the placement (offsets and
    // scales) starts again from its defaults.
    VFoto(const VFoto& other) : VFoto() { *this = other; }
    VFoto& operator=(const VFoto& other);

    void Clear() override;
    // Refuses a photo of an unknown pixel format, and one whose width and
    // height need more pixel bytes than the element holds.
    bool ReadTag(const byte* elem) override;
    int GetSize() const override;
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;

    bool HasData() const { return !Data.empty(); }
    int GetDataSize() const { return int(Data.size()); }
    // 0x00RRGGBB; NoPixel outside the photo, 0 for an unknown pixel format.
    std::uint32_t GetPixel(int x, int y) const;
    // The whole photo as GetPixel gives it.
    void CopyToImage(TBmpImage& image) const;

    // Replaces the photo with a bitmap or icon file; on failure the photo is
    // empty.
    bool LoadFromFile(const AnsiString& fileName);
    // Replaces the photo with the picture; false, the photo then empty, for
    // an empty picture or when memory runs out.
    bool SetImage(const TBmpImage& image);
    // Writes a 16-bit bitmap file (the old file stays when that fails).
    bool SaveToFile(const AnsiString& fileName) const;

private:
    // Bytes a pixel of the pixel format, 0 when unknown.
    int BytesPerPixel() const;
};
