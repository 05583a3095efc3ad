/*
 * Paints a blue and a red arrow from character art and adds them to an image list. Paint turns
 * each character into a pixel and lays a light rim around the outline, which sets it off from dark
 * surroundings; AddTemperatureIcons paints both arrows into one picture and hands it to the list
 * with white as the mask colour.
 */
#include "view/draw/TemperatureIcons.h"

#include <cstdint>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Graphics.h"

namespace {

constexpr TColor MaskWhite = 0xFFFFFF;
constexpr TColor Outline = 0x000000;
// Light, yet not the mask colour: the rim stays opaque.
constexpr TColor Rim = 0xF0F0F0;
// In 0x00BBGGRR order the first fill is blue and the second red.
constexpr TColor ColdFill = 0xFF6010;
constexpr TColor HotFill = 0x1020E0;

// 'k' outline, '#' fill, '.' empty; the rim is added around the outline.
// Both arrows end in the outline pixel at the tip, (4, 16).
const char* const kColdArt[TemperatureIconHeight] = {
    "............", "...kkk......", "...k#k......", "...k#k......", "...k#k......", "...k#k......", "...k#k......",
    "...k#k......", "...k#k......", ".kkk#kkk....", ".k#####k....", ".k#####k....", "..k###k.....", "..k###k.....",
    "...k#k......", "...k#k......", "....k.......", "............", "............", "............",
};
const char* const kHotArt[TemperatureIconHeight] = {
    "............", "....k.......", "...k#k......", "...k#k......", "..k###k.....", "..k###k.....", ".k#####k....",
    ".k#####k....", ".kkk#kkk....", "...k#k......", "...k#k......", "...k#k......", "...k#k......", "...k#k......",
    "...k#k......", "...k#k......", "...kkk......", "............", "............", "............",
};

bool IsOutline(const char* const* art, int x, int y)
{
    // Coordinates outside the icon count as no outline, which lets Paint ask for the neighbours of
    // edge pixels.
    return x >= 0 && y >= 0 && x < TemperatureIconWidth && y < TemperatureIconHeight && art[y][x] == 'k';
}

void Paint(TBitmap& bitmap, int left, const char* const* art, TColor fill)
{
    for (int y = 0; y < TemperatureIconHeight; ++y) {
        std::uint32_t* row = bitmap.ScanLine(y) + left;
        for (int x = 0; x < TemperatureIconWidth; ++x) {
            TColor colour = art[y][x] == 'k' ? Outline : art[y][x] == '#' ? fill : MaskWhite;
            // An empty pixel with an outline pixel among its eight neighbours becomes rim; the
            // others keep the mask colour.
            if (art[y][x] == '.')
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (IsOutline(art, x + dx, y + dy)) colour = Rim;
            row[x] = ColorToPixel(colour);
        }
    }
}

}  // namespace

bool AddTemperatureIcons(TImageList& list)
{
    if (list.Width() != TemperatureIconWidth || list.Height() != TemperatureIconHeight) return false;
    // Side by side: the list cuts the picture into its two images.
    TBitmap picture(2 * TemperatureIconWidth, TemperatureIconHeight);
    // The cold arrow goes first because DrawMinMaxMarkers takes icon 0 for the minimum and icon 1
    // for the maximum.
    Paint(picture, 0, kColdArt, ColdFill);
    Paint(picture, TemperatureIconWidth, kHotArt, HotFill);
    list.AddMasked(&picture, MaskWhite);
    return true;
}
