#pragma once
// Drawing attributes of the framework the program was designed on: pen,
// brush and font with their numeric codes, the named colours, the system
// colours and the DrawText format flags. The codes are stored by callers
// (a canvas state keeps pen mode, pen style and brush style as bytes), so
// they keep the framework's values.
#include <cstdint>
#include <string>

#include "platform/base/Types.h"

// Named colours, 0x00BBGGRR.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// System colours: the top bit set and the system colour index below. They
// resolve through ColorToRGB to one fixed scheme, so drawings do not depend
// on the desktop's theme.
constexpr TColor clScrollBar = 0x80000000;
constexpr TColor clBackground = 0x80000001;
constexpr TColor clWindow = 0x80000005;
constexpr TColor clWindowFrame = 0x80000006;
constexpr TColor clWindowText = 0x80000008;
constexpr TColor clHighlight = 0x8000000D;
constexpr TColor clHighlightText = 0x8000000E;
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clBtnShadow = 0x80000010;
constexpr TColor clGrayText = 0x80000011;
constexpr TColor clBtnText = 0x80000012;
constexpr TColor clBtnHighlight = 0x80000014;
constexpr TColor cl3DLight = 0x80000016;
constexpr TColor clInfoText = 0x80000017;
constexpr TColor clInfoBk = 0x80000018;

// The plain 0x00BBGGRR value of a colour, system colours resolved.
TColor ColorToRGB(TColor color);

// The 32-bit scan-line word (0x00RRGGBB) of a colour.
inline std::uint32_t ColorToPixel(TColor color)
{
    const TColor c = ColorToRGB(color);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The colour (0x00BBGGRR) of a scan-line word; the top byte is ignored.
inline TColor PixelToColor(std::uint32_t pixel)
{
    return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

// Pen modes: how the pen colour P combines with the pixel D already there.
enum TPenMode : byte {
    pmBlack = 0,        // 0
    pmWhite = 1,        // 1
    pmNop = 2,          // D
    pmNot = 3,          // ~D
    pmCopy = 4,         // P
    pmNotCopy = 5,      // ~P
    pmMergePenNot = 6,  // P | ~D
    pmMaskPenNot = 7,   // P & ~D
    pmMergeNotPen = 8,  // ~P | D
    pmMaskNotPen = 9,   // ~P & D
    pmMerge = 10,       // P | D
    pmNotMerge = 11,    // ~(P | D)
    pmMask = 12,        // P & D
    pmNotMask = 13,     // ~(P & D)
    pmXor = 14,         // P ^ D
    pmNotXor = 15,      // ~(P ^ D)
};

// Applies a pen mode to one scan-line word (top byte of the result is 0).
std::uint32_t ApplyPenMode(TPenMode mode, std::uint32_t pen, std::uint32_t dest);

enum TPenStyle : byte {
    psSolid = 0,
    psDash = 1,
    psDot = 2,
    psDashDot = 3,
    psDashDotDot = 4,
    psClear = 5,
    psInsideFrame = 6,
};

// Hatched brushes are not used by the program.
enum TBrushStyle : byte {
    bsSolid = 0,
    bsClear = 1,
};

// Font styles, combined as bits.
enum TFontStyle : byte {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenMode Mode = pmCopy;
    TPenStyle Style = psSolid;
};

// As in the framework, giving a clear brush a colour makes it solid: code
// that sets a colour and fills expects the fill.
class TBrush {
public:
    TBrushStyle Style = bsSolid;

    TColor Color() const { return color_; }
    void SetColor(TColor color)
    {
        color_ = color;
        if (Style == bsClear) Style = bsSolid;
    }

private:
    TColor color_ = clWhite;
};

// Screen resolution that every font size is converted with, so that text
// metrics do not depend on the machine.
constexpr int ScreenPixelsPerInch = 96;

// Font as the program names it. Height below 0 is the character (em) height
// in pixels, above 0 the cell height (ascent + descent); Size is in points
// at ScreenPixelsPerInch. The face is chosen by MapFontName.
struct TFont {
    std::string Name = "MS Sans Serif";
    TColor Color = clWindowText;
    int Height = -11;
    byte Style = 0;

    // Points: -Height * 72 / 96, rounded half away from zero (a cell height
    // gives a negative size, as in the framework).
    int Size() const;
    // Height = -(size * 96 / 72), rounded half away from zero.
    void SetSize(int points);
};

// The installed face that stands in for a font name of the program:
// "Courier New" and "Courier" map onto "DejaVu Sans Mono", "Arial Narrow"
// onto "DejaVu Sans Condensed", the sans-serif names ("MS Sans Serif",
// "Small Fonts", "Arial", "Tahoma") onto "DejaVu Sans".
// Any other name is returned unchanged; the canvas falls back to DejaVu Sans
// when no installed face has it.
std::string MapFontName(const std::string& name);

// DrawText format flags (values of the system's text drawing).
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;
constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;
