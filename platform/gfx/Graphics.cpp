/*
 * Reduces drawing attributes to plain values: colours to 0x00BBGGRR, a pen mode to one combined
 * pixel word, font heights to points and back, and font names to the faces used for them. The
 * functions share no state, so the order of calls does not matter.
 */
#include "platform/gfx/Graphics.h"

#include <cstdlib>

namespace {

// a * b / c rounded half away from zero, as the system's MulDiv.
int MulDiv(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    // Doubling both sides adds half of c in whole numbers, which needs c above 0. For a Height of
    // -11, Size gets p = -792, then (1584 + 96) / 192 = 8, and the sign is put back afterwards.
    const long long q = (std::llabs(p) * 2 + c) / (2LL * c);
    return static_cast<int>(p < 0 ? -q : q);
}

}  // namespace

TColor ColorToRGB(TColor color)
{
    if ((color & 0xFF000000u) == 0) return color;
    // A top byte other than 0x80 is simply dropped: 0x02000080 gives 0x000080.
    if ((color & 0xFF000000u) != 0x80000000u) return color & 0x00FFFFFF;
    // One fixed light scheme for every system colour the program names.
    switch (color) {
    case clScrollBar: return 0xC8C8C8;
    case clBackground: return 0x000000;
    case clWindow: return 0xFFFFFF;
    case clWindowFrame: return 0x646464;
    case clWindowText: return 0x000000;
    case clHighlight: return 0xD77800;
    case clHighlightText: return 0xFFFFFF;
    case clBtnFace: return 0xF0F0F0;
    case clBtnShadow: return 0xA0A0A0;
    case clGrayText: return 0x6D6D6D;
    case clBtnText: return 0x000000;
    case clBtnHighlight: return 0xFFFFFF;
    case cl3DLight: return 0xE3E3E3;
    case clInfoText: return 0x000000;
    case clInfoBk: return 0xE1FFFF;
    default: return 0x000000;
    }
}

std::uint32_t ApplyPenMode(TPenMode mode, std::uint32_t p, std::uint32_t d)
{
    std::uint32_t r;
    switch (mode) {
    case pmBlack: r = 0; break;
    case pmWhite: r = 0xFFFFFF; break;
    case pmNop: r = d; break;
    case pmNot: r = ~d; break;
    case pmCopy: r = p; break;
    case pmNotCopy: r = ~p; break;
    case pmMergePenNot: r = p | ~d; break;
    case pmMaskPenNot: r = p & ~d; break;
    case pmMergeNotPen: r = ~p | d; break;
    case pmMaskNotPen: r = ~p & d; break;
    case pmMerge: r = p | d; break;
    case pmNotMerge: r = ~(p | d); break;
    case pmMask: r = p & d; break;
    case pmNotMask: r = ~(p & d); break;
    case pmXor: r = p ^ d; break;
    case pmNotXor: r = ~(p ^ d); break;
    default: r = p; break;
    }
    // Complementing sets the top byte: pmNot on 0x00FF0000 gives 0xFF00FFFF, cut here to
    // 0x0000FFFF.
    return r & 0x00FFFFFF;
}

int TFont::Size() const { return -MulDiv(Height, 72, ScreenPixelsPerInch); }

// 8 points give 768 / 72, rounded to 11, so Height becomes -11. Heights -10 and -11 both read back
// as 8 points, so writing back a size can change the height.
void TFont::SetSize(int points) { Height = -MulDiv(points, ScreenPixelsPerInch, 72); }

std::string MapFontName(const std::string& name)
{
    std::string lower;
    for (char c : name) lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (lower == "courier new" || lower == "courier") return "DejaVu Sans Mono";
    if (lower == "arial narrow") return "DejaVu Sans Condensed";
    if (lower == "ms sans serif" || lower == "small fonts" || lower == "arial" || lower == "tahoma" ||
        lower == "ms shell dlg" || lower == "ms shell dlg 2")
        return "DejaVu Sans";
    // The caller's own spelling is returned, not the lowered copy.
    return name;
}
