/*
 * Turns the character pictures in kArt into pixels and appends them to an image list as masked
 * icons. AddBoxIcons checks the list's size, paints the marks side by side into one strip through
 * ColourOf, and hands the strip over once with MaskWhite as the colour to drop. The order of kArt
 * is thus the order of the appended icons, so moving an entry changes the numbers the header
 * gives.
 */
#include "view/draw/BoxIcons.h"

#include <cstdint>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Graphics.h"

namespace {

// Has to differ from the colour of every opaque character: any pixel of exactly this colour
// disappears from its mark.
constexpr TColor MaskWhite = 0xFFFFFF;

// 'k' black, 'g' grey, 'w' white (opaque), 'b' light blue, 'G' green,
// '.' transparent.
const char* const kArt[BoxIconCount][BoxIconSize] = {
    {"kkkkkkkkkkk", "kwwwwwwwwwk", "kwwwwwwwwwk", "kwwwwwwwwwk", "kwwwwwwwwwk", "kwwwwwwwwwk", "kwwwwwwwwwk",
     "kwwwwwwwwwk", "kwwwwwwwwwk", "kwwwwwwwwwk", "kkkkkkkkkkk"},
    {"...........", "...k.......", "...kk......", "...kkk.....", "...kkkk....", "...kkkkk...", "...kkkk....",
     "...kkk.....", "...kk......", "...k.......", "..........."},
    {"kkkkkkkkkkk", "kwwwwwwwwwk", "kwwwwwwwkwk", "kwwwwwwkkwk", "kwkwwwkkkwk", "kwkkwkkkwwk", "kwkkkkkwwwk",
     "kwwkkkwwwwk", "kwwwkwwwwwk", "kwwwwwwwwwk", "kkkkkkkkkkk"},
    {"kkkkkkkkkkk", "kwwwwwwwwwk", "kwkwwwwwkwk", "kwwkwwwkwwk", "kwwwkwkwwwk", "kwwwwkwwwwk", "kwwwkwkwwwk",
     "kwwkwwwkwwk", "kwkwwwwwkwk", "kwwwwwwwwwk", "kkkkkkkkkkk"},
    {"...........", ".........G.", "........GG.", ".......GGG.", ".G....GGG..", ".GG..GGG...", ".GGGGGG....",
     "..GGGG.....", "...GG......", "...........", "..........."},
    {"ggggggggggg", "gwwwwwwwwwg", "gwwwwwwwwwg", "gwwwwwwwwwg", "gwwwwwwwwwg", "gwwwwwwwwwg", "gwwwwwwwwwg",
     "gwwwwwwwwwg", "gwwwwwwwwwg", "gwwwwwwwwwg", "ggggggggggg"},
    {"ggggggggggg", "gwwwwwwwwwg", "gwwwwwwwgwg", "gwwwwwwggwg", "gwgwwwgggwg", "gwggwgggwwg", "gwggggwwwwg",
     "gwwgggwwwwg", "gwwwgwwwwwg", "gwwwwwwwwwg", "ggggggggggg"},
    {"ggggggggggg", "gwwwwwwwwwg", "gwgwwwwwgwg", "gwwgwwwgwwg", "gwwwgwgwwwg", "gwwwwgwwwwg", "gwwwgwgwwwg",
     "gwwgwwwgwwg", "gwgwwwwwgwg", "gwwwwwwwwwg", "ggggggggggg"},
    {"kkkkkkkkkkk", "kbbbbbbbbbk", "kbbbbbbbkbk", "kbbbbbbkkbk", "kbkbbbkkkbk", "kbkkbkkkbbk", "kbkkkkkbbbk",
     "kbbkkkbbbbk", "kbbbkbbbbbk", "kbbbbbbbbbk", "kkkkkkkkkkk"},
    {"kkkkkkkkkkk", "kwwwwwwwwwk", "kwwwwwwwgwk", "kwwwwwwggwk", "kwgwwwgggwk", "kwggwgggwwk", "kwggggwwwwk",
     "kwwgggwwwwk", "kwwwgwwwwwk", "kwwwwwwwwwk", "kkkkkkkkkkk"},
};

// TColor keeps blue in the high byte, so 'b' is blue 0xFF, green 0xE0, red 0xB0. A character
// without a case of its own becomes transparent, as '.' does.
TColor ColourOf(char c)
{
    switch (c) {
    case 'k': return 0x000000;
    case 'g': return 0x808080;
    case 'w': return 0xFEFEFE;  // white, yet not the mask colour
    case 'b': return 0xFFE0B0;
    case 'G': return 0x20A020;
    default: return MaskWhite;
    }
}

}  // namespace

bool AddBoxIcons(TImageList& list)
{
    // The art is not scaled, so it fits only cells of exactly 11 x 11.
    if (list.Width() != BoxIconSize || list.Height() != BoxIconSize) return false;
    TBitmap picture(BoxIconCount * BoxIconSize, BoxIconSize);
    for (int i = 0; i < BoxIconCount; ++i)
        for (int y = 0; y < BoxIconSize; ++y) {
            // Mark i starts at column i * 11 of the 110-pixel strip: mark 4 fills columns 44..54.
            std::uint32_t* row = picture.ScanLine(y) + i * BoxIconSize;
            for (int x = 0; x < BoxIconSize; ++x) row[x] = ColorToPixel(ColourOf(kArt[i][y][x]));
        }
    list.AddMasked(&picture, MaskWhite);
    return true;
}
