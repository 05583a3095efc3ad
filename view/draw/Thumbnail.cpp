/*
 * Paints small framed previews of a temperature frame, one output word at a time. DrawThumbnail
 * takes the frame size and display sub-range from the record and calls DrawThumbnailPicture for
 * the icon, then for the preview. That function first settles the rectangle the scaled frame
 * fills, then picks each word by its position: sampled value, inner frame, outer frame or
 * background.
 */
#include "view/draw/Thumbnail.h"

#include <algorithm>
#include <cfloat>

#include "core/records/QuirnRecord.h"
#include "platform/base/Numeric.h"

namespace {

constexpr std::uint32_t Background = 0xE8F8E8;
constexpr std::uint32_t InnerFrame = 0xFFFFFF;
constexpr std::uint32_t OuterFrame = 0x000000;
constexpr std::uint32_t NoValue = 0xC0C0C0;

}  // namespace

bool DrawThumbnailPicture(std::uint32_t** rows, int areaWidth, int areaHeight, const std::uint32_t* palette,
                          const float* temperatures, int frameWidth, int frameHeight, float rangeMin, float rangeMax)
{
    if (!rows || !palette || areaWidth < 1 || areaHeight < 1) return false;
    const int A = areaWidth, B = areaHeight;
    const int pw = A + 4, ph = B + 4;
    if (!temperatures || frameWidth < 1 || frameHeight < 1) {
        for (int y = 0; y < ph; ++y) std::fill(rows[y], rows[y] + pw, Background);
        return true;
    }
    const int w = frameWidth, h = frameHeight;
    const float sx = float(A) / float(w), sy = float(B) / float(h);
    int x0, x1, y0, y1;
    // The axis with the smaller scale fills its area; the other is centred using that same scale.
    // A 120 x 120 frame in a 40 x 30 area has sx 0.333 and sy 0.25, so x runs from 20 - 15 + 2 = 7
    // up to 37 and y from 2 up to 32.
    if (sx < sy) {
        x0 = 2;
        x1 = A + 2;
    } else {
        x0 = TruncToInt(A / 2 - w * sy * 0.5 + 2);
        x1 = TruncToInt(w * sy + x0);
    }
    if (sy < sx) {
        y0 = 2;
        y1 = B + 2;
    } else {
        y0 = TruncToInt(B / 2 - h * sx * 0.5 + 2);
        y1 = TruncToInt(h * sx + y0);
    }
    const float range = rangeMax - rangeMin;
    for (int y = 0; y < ph; ++y) {
        std::uint32_t* out = rows[y];
        for (int x = 0; x < pw; ++x) {
            std::uint32_t c = Background;
            if (x >= x0 && x < x1 && y >= y0 && y < y1) {
                // Being inside the rectangle means x1 > x0 and y1 > y0, so neither division is by
                // zero, and ix stays below w: with w = 120 and x from 7 to 36, the last column
                // reads 29 * 120 / 30 = 116.
                const long long ix = static_cast<long long>(x - x0) * w / (x1 - x0);
                const long long iy = static_cast<long long>(y - y0) * h / (y1 - y0);
                const float v = temperatures[iy * w + ix];
                // Tested before the mapping, which would give FLT_MAX a palette colour.
                if (v == FLT_MAX) {
                    c = NoValue;
                } else {
                    // An empty range puts every value at one end.
                    const int index =
                        range != 0.0f ? TruncToInt((v - rangeMin) * 255.0f / range) : (v > rangeMin ? 255 : 0);
                    // Values outside the range take an end colour; 25 in 20..30 gives 127.5, cut
                    // to entry 127.
                    c = palette[std::clamp(index, 0, 255)];
                }
            } else if (((x == x0 - 1 || x == x1) && y >= y0 - 1 && y <= y1) ||
                       ((y == y0 - 1 || y == y1) && x >= x0 - 1 && x <= x1)) {
                c = InnerFrame;
            } else if (((x == x0 - 2 || x == x1 + 1) && y >= y0 - 2 && y <= y1 + 1) ||
                       ((y == y0 - 2 || y == y1 + 1) && x >= x0 - 2 && x <= x1 + 1)) {
                c = OuterFrame;
            }
            out[x] = c;
        }
    }
    return true;
}

bool DrawThumbnail(std::uint32_t** previewRows, std::uint32_t** iconRows, const std::uint32_t* palette,
                   const float* temperatures, VQuirnRecord* record, bool large)
{
    if (!previewRows || !iconRows || !palette || !temperatures || !record) return false;
    const VFrame* frame = record->GetCurrentFrame();
    // With no current frame the zero size leaves both pictures plain background.
    const int w = frame ? frame->Width : 0, h = frame ? frame->Height : 0;
    const float low = record->ViewParams.SubRangeMin, high = record->ViewParams.SubRangeMax;
    DrawThumbnailPicture(iconRows, ThumbnailIconWidth, ThumbnailIconHeight, palette, temperatures, w, h, low, high);
    const int A = large ? ThumbnailLargeWidth : ThumbnailSmallWidth;
    const int B = large ? ThumbnailLargeHeight : ThumbnailSmallHeight;
    DrawThumbnailPicture(previewRows, A, B, palette, temperatures, w, h, low, high);
    return true;
}
