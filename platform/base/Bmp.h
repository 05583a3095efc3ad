#pragma once
// Windows bitmap files (*.bmp): 1-, 4-, 8-, 16-, 24- and 32-bit, uncompressed
// or with bit-field masks. Everything in a file is treated as hostile: header
// fields, palette sizes and the pixel offset are checked against the bytes
// that exist before anything is allocated.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pixels as 32-bit words 0x00RRGGBB (the scan-line form of 32-bit bitmaps),
// row by row, top row first.
struct TBmpImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    void SetSize(int width, int height);  // all pixels black
    std::uint32_t Pixel(int x, int y) const { return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
    void SetPixel(int x, int y, std::uint32_t rgb)
    {
        Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)] = rgb & 0xFFFFFF;
    }
};

// Largest width or height either direction accepts.
constexpr int BmpMaxSide = 65535;
// Largest file LoadBmpFile reads.
constexpr std::int64_t BmpMaxFileBytes = std::int64_t(1) << 30;

// Decodes a whole file image. Channels narrower than 8 bits are widened by a
// left shift (low bits zero), so a 16-bit file gives back exactly the
// colours that were reduced into it. False, leaving image empty, for
// anything that is not a complete, well-formed bitmap.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, TBmpImage& image);

// Encodes bottom-up with a 40-byte info header. bitCount 24 and 32 keep the
// colours; 16 stores red 5, green 6, blue 5 bits through bit-field masks;
// 1, 4 and 8 build a palette of the image's colours and fail when it has more
// than the depth holds. False for another bit count or an empty image.
bool EncodeBmp(const TBmpImage& image, int bitCount, std::vector<std::uint8_t>& out);

bool LoadBmpFile(const std::string& fileName, TBmpImage& image);
// Written beside the target and renamed over it, so a failure keeps the old file.
bool SaveBmpFile(const std::string& fileName, const TBmpImage& image, int bitCount);
