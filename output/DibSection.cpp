/*
 * Holds a picture in the row layout an AVI frame needs and fills it from a 32-bit bitmap. Assign
 * picks a row packer by bit count, turns the rows upside down and raises the version that tells
 * users of the pixels about a change. For 24 bits the packer is chosen once from what the
 * processor supports; both choices give the same bytes.
 */
#include "output/DibSection.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/Bitmap.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

std::size_t VDibSection::RowBytesOf(int width, int bitCount)
{
    // Rounds the bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 3 words or 12
    // bytes.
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

namespace {

// B, G, R bytes of 0x00RRGGBB words.
void PackRowBgrBytes(const std::uint32_t* source, int width, std::uint8_t* row)
{
    for (int x = 0; x < width; ++x, row += 3) {
        const std::uint32_t rgb = source[x];
        row[0] = std::uint8_t(rgb);
        row[1] = std::uint8_t(rgb >> 8);
        row[2] = std::uint8_t(rgb >> 16);
    }
}

#if defined(__x86_64__)
// Four pixels' twelve bytes, first in the register, through one shuffle.
__attribute__((target("ssse3"))) inline __m128i FourBgr(const std::uint32_t* source)
{
    // Index -1 writes a zero byte, so the top four bytes stay clear and neighbouring groups can be
    // joined by OR.
    const __m128i bgr = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source)), bgr);
}

// Sixteen pixels at a time: four shuffles join into three stores.
__attribute__((target("ssse3"))) void PackRowBgrSsse3(const std::uint32_t* source, int width, std::uint8_t* row)
{
    int x = 0;
    for (; x + 16 <= width; x += 16, row += 48) {
        const __m128i a = FourBgr(source + x), b = FourBgr(source + x + 4);
        const __m128i c = FourBgr(source + x + 8), d = FourBgr(source + x + 12);
        // The 48 bytes split as 12 of a with 4 of b, 8 of b with 8 of c, and 4 of c with 12 of d.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 16),
                         _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 32),
                         _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    // The remaining 0 to 15 pixels go one by one, so nothing is written past the row's pixels.
    PackRowBgrBytes(source + x, width - x, row);
}
#endif

using PackRow = void (*)(const std::uint32_t*, int, std::uint8_t*);

PackRow BgrPacker()
{
#if defined(__x86_64__)
    // Only the marked functions are compiled for SSSE3, so the processor must be asked before one
    // is called.
    if (__builtin_cpu_supports("ssse3")) return PackRowBgrSsse3;
#endif
    return PackRowBgrBytes;
}

// B, G, R, 0 bytes of 0x00RRGGBB words.
void PackRowBgrx(const std::uint32_t* source, int width, std::uint8_t* row)
{
    for (int x = 0; x < width; ++x, row += 4) {
        const std::uint8_t bgrx[4] = {std::uint8_t(source[x]), std::uint8_t(source[x] >> 8),
                                      std::uint8_t(source[x] >> 16), 0};
        std::memcpy(row, bgrx, 4);
    }
}

}  // namespace

void VDibSection::Assign(const TBitmap& bitmap)
{
    const int w = std::min(width_, bitmap.Width());
    const int h = std::min(height_, bitmap.Height());
    static const PackRow packBgr = BgrPacker();
    const PackRow pack = bitCount_ == 24 ? packBgr : PackRowBgrx;
    // Source row 0 goes to the last stored row. With a smaller source, the pixels outside the
    // shared area keep their earlier values.
    for (int y = 0; y < h; ++y) pack(bitmap.ScanLine(y), w, bits_.data() + std::size_t(height_ - 1 - y) * rowBytes_);
    ++version_;
}
