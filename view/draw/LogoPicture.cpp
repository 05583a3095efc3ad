#include "view/draw/LogoPicture.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

namespace {

constexpr TColor kMask = 0xFF00FF;   // transparent
constexpr TColor kPlate = 0x302010;  // dark blue-grey
constexpr TColor kRim = 0xC0C0C0;

// A band from deep blue through red to yellow and white, as cold to hot
// runs on the built-in iron palette.
TColor BandColour(int x, int width)
{
    const int t = 1020 * x / (width - 1);  // 0..1020 over four stretches of 255
    int r = 0, g = 0, b = 0;
    if (t < 255) {
        b = 128 + t / 2;
    } else if (t < 510) {
        r = t - 255;
        b = 255 - (t - 255);
    } else if (t < 765) {
        r = 255;
        g = t - 510;
    } else {
        r = g = 255;
        b = t - 765;
    }
    return TColor(r | g << 8 | b << 16);
}

}  // namespace

bool AddLogoPicture(TImageList& list)
{
    if (list.Width() != LogoWidth || list.Height() != LogoHeight) return false;
    TBitmap picture(LogoWidth, LogoHeight);
    TCanvas* c = picture.Canvas();
    c->Brush.Style = bsSolid;
    c->Brush.SetColor(kMask);
    c->FillRect(TRect(0, 0, LogoWidth, LogoHeight));
    // The plate with its rounded corners: two overlapping rectangles and four circles.
    c->Pen.Color = kPlate;
    c->Brush.SetColor(kPlate);
    const int r = 12;
    c->FillRect(TRect(r, 0, LogoWidth - r, LogoHeight));
    c->FillRect(TRect(0, r, LogoWidth, LogoHeight - r));
    for (const TPoint& corner :
         {TPoint(0, 0), TPoint(LogoWidth - 2 * r, 0), TPoint(0, LogoHeight - 2 * r),
          TPoint(LogoWidth - 2 * r, LogoHeight - 2 * r)})
        c->Ellipse(corner.x, corner.y, corner.x + 2 * r, corner.y + 2 * r);
    // The band under the name.
    const int bandLeft = 14, bandRight = LogoWidth - 14;
    for (int x = bandLeft; x < bandRight; ++x) {
        c->Brush.SetColor(BandColour(x - bandLeft, bandRight - bandLeft));
        c->FillRect(TRect(x, 56, x + 1, 66));
    }
    c->Brush.SetColor(kRim);
    c->FrameRect(TRect(bandLeft - 1, 55, bandRight + 1, 67));
    // The name, centred above the band.
    c->Brush.Style = bsClear;
    c->Font.Name = "Arial";
    c->Font.SetSize(24);
    c->Font.Style = fsBold;
    c->Font.Color = clWhite;
    const AnsiString name = "QUIRN";
    c->TextOut((LogoWidth - c->TextWidth(name)) / 2, 12, name);
    list.AddMasked(&picture, kMask);
    return true;
}
