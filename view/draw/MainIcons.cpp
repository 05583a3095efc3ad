/*
 * Turns character drawings into icons and hands them to the image list as one masked strip. Paint
 * fills one square of the strip from its drawing, asking IsOutline which empty pixels touch the
 * outline and so become rim; the remaining empty pixels keep the mask colour. The order of the
 * drawings is the order of the images in the list, so callers that draw by index depend on it.
 */
#include "view/draw/MainIcons.h"

#include <cstdint>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Graphics.h"

namespace {

// Pixels of exactly this colour turn transparent, so a fill must not use it.
constexpr TColor MaskWhite = 0xFFFFFF;
constexpr TColor Outline = 0x000000;
// Light, yet not the mask colour: the rim stays opaque.
constexpr TColor Rim = 0xF0F0F0;

// Each row must hold MainIconSize characters, since it is read by index without a length check.
// The fill has its red in the low byte, as 0x1020E0 for the red arrow shows, and matters only
// where a drawing contains '#'.
struct Art {
    const char* rows[MainIconSize];
    TColor fill;
};

// 'k' outline, '#' fill, '.' empty; the rim is added around the outline.
const Art kIcons[MainIconCount] = {
    {{"................", ".......k........", ".......k........", ".......k........", ".......k........",
      "................", "................", "kkkkk.....kkkkk.", "................", "................",
      ".......k........", ".......k........", ".......k........", ".......k........", "................",
      "................"},
     0x000000},
    {{"................", "......kkk.......", "......k#k.......", "......k#k.......", "......k#k.......",
      "......k#k.......", "...kkkk#kkkk....", "....k#####k.....", ".....k###k......", "......k#k.......",
      ".......k........", "................", ".kkkkkkkkkkkkk..", ".k###########k..", ".kkkkkkkkkkkkk..",
      "................"},
     0xFF6010},
    {{"................", ".kkkkkkkkkkkkk..", ".k###########k..", ".kkkkkkkkkkkkk..", "................",
      ".......k........", "......k#k.......", ".....k###k......", "....k#####k.....", "...kkkk#kkkk....",
      "......k#k.......", "......k#k.......", "......k#k.......", "......k#k.......", "......kkk.......",
      "................"},
     0x1020E0},
    {{"................", ".kkkkkkkkkkkkk..", "................", "................", "................",
      "................", ".kkkkkkkkkkkkk..", ".k###########k..", ".k###########k..", ".kkkkkkkkkkkkk..",
      "................", "................", "................", "................", ".kkkkkkkkkkkkk..",
      "................"},
     0x20A020},
    {{"................", "....k....k......", "....k....k......", "....k....k......", "..kkkkkkkkkk....",
      "..k########k....", "..k########k....", "..k########k....", "...k######k.....", "....k####k......",
      ".....kk#kk......", "......k#k.......", "......k#k.......", ".......k#k......", "........k#kkk...",
      ".........kkk...."},
     0x20C0E0},
};

// A position off the square counts as no outline, which lets Paint ask about the neighbours of
// border pixels without checks of its own.
bool IsOutline(const Art& art, int x, int y)
{
    return x >= 0 && y >= 0 && x < MainIconSize && y < MainIconSize && art.rows[y][x] == 'k';
}

void Paint(TBitmap& bitmap, int left, const Art& art)
{
    for (int y = 0; y < MainIconSize; ++y) {
        std::uint32_t* row = bitmap.ScanLine(y) + left;
        for (int x = 0; x < MainIconSize; ++x) {
            const char c = art.rows[y][x];
            TColor colour = c == 'k' ? Outline : c == '#' ? art.fill : MaskWhite;
            // Only empty pixels can become rim, so outline and fill keep their shape. Diagonal
            // neighbours count too: the 'k' in row 1, column 7 of the first drawing lights columns
            // 6 to 8 of row 0.
            if (c == '.')
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (IsOutline(art, x + dx, y + dy)) colour = Rim;
            // Scan lines hold 0x00RRGGBB, the reverse of TColor's byte order, hence the
            // conversion.
            row[x] = ColorToPixel(colour);
        }
    }
}

}  // namespace

bool AddMainIcons(TImageList& list)
{
    if (list.Width() != MainIconSize || list.Height() != MainIconSize) return false;
    // Side by side: the list cuts the picture into its images.
    TBitmap picture(MainIconCount * MainIconSize, MainIconSize);
    // Each icon starts at its own multiple of the icon width: icon 3 begins at column 48.
    for (int i = 0; i < MainIconCount; ++i) Paint(picture, i * MainIconSize, kIcons[i]);
    list.AddMasked(&picture, MaskWhite);
    return true;
}
