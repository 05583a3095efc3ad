#include "output/DibSection.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/Bitmap.h"

std::size_t VDibSection::RowBytesOf(int width, int bitCount)
{
    return (std::size_t(std::max(width, 0)) * std::size_t(bitCount) + 31) / 32 * 4;
}

VDibSection::VDibSection(int width, int height, int bitCount)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bitCount_(bitCount == 32 ? 32 : 24),
      rowBytes_(RowBytesOf(width_, bitCount_)),
      bits_(rowBytes_ * std::size_t(height_), 0)
{
}

void VDibSection::Assign(const TBitmap& bitmap)
{
    const int w = std::min(width_, bitmap.Width());
    const int h = std::min(height_, bitmap.Height());
    const int step = bitCount_ / 8;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* source = bitmap.ScanLine(y);
        std::uint8_t* row = bits_.data() + std::size_t(height_ - 1 - y) * rowBytes_;
        int x = 0;
        if (step == 3) {
            // One four-byte store a pixel, its fourth byte overwritten by the
            // next pixel: the row's last pixel goes byte by byte below.
            for (; x + 1 < w; ++x) {
                const std::uint32_t rgb = source[x];
                const std::uint8_t bgr0[4] = {std::uint8_t(rgb), std::uint8_t(rgb >> 8), std::uint8_t(rgb >> 16), 0};
                std::memcpy(row + std::size_t(x) * 3, bgr0, 4);
            }
        }
        for (; x < w; ++x) {
            const std::uint32_t rgb = source[x];
            std::uint8_t* p = row + std::size_t(x) * step;
            p[0] = std::uint8_t(rgb);
            p[1] = std::uint8_t(rgb >> 8);
            p[2] = std::uint8_t(rgb >> 16);
        }
    }
    ++version_;
}
