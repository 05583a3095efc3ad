// Draws one picture with every primitive and writes it to the build folder
// as drawing-sample.png, for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/view/DrawTestSupport.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/ImageOutline.h"
#include "view/draw/Markers.h"
#include "view/draw/Thumbnail.h"
#include "tests/support/SourceDir.h"

// Only the two thumbnail calls and the reloaded file are checked. Everything else has to be judged
// by eye in the written picture.
TEST(SampleCanvas, WritesAPictureOfEveryPrimitive)
{
    TBitmap b(560, 420);
    ClearBitmap(&b, clBtnFace);
    TCanvas* c = b.Canvas();

    // A false-colour "image" with its outline.
    TBitmap image(96, 72);
    // Red grows from 0 to 255 across and green from 0 to 255 down, with blue fixed, so a flipped
    // or swapped axis shows at once.
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 96; ++x)
            image.ScanLine(y)[x] = (std::uint32_t(x * 255 / 95) << 16) | (std::uint32_t(y * 255 / 71) << 8) | 0x40;
    // The target is 192 x 144, exactly twice the image.
    const TRect screen(40, 30, 232, 174), imageRect(0, 0, 96, 72);
    SmoothStretchBitmap(&b, screen, &image, imageRect);
    c->Font.Name = "Small Fonts";
    c->Font.SetSize(7);
    DrawImageOutline(c, &screen, &imageRect, 0.5f, 0, 0);

    // Clipped area shapes with markers.
    const CanvasState state(c);
    c->Pen.Style = psDot;
    c->Pen.Color = clWhite;
    c->Brush.SetColor(clBlack);
    DrawClippedEllipse(c, &screen, 200, 100, 90, 60);
    c->MoveTo(60, 160);
    // The end point lies right of the clip rectangle, whose edge is at 232. The line from (60,
    // 160) should stop there at about y = 74.
    ClippedLineTo(c, &screen, 300, 40);
    c->Pen.Style = psSolid;
    // Markers sit 16 pixels apart from x = 76 to 204, all inside the image.
    for (int kind = 1; kind <= 9; ++kind) DrawMarker(c, 60 + kind * 16, 50, char(kind));
    // Brings back the canvas state taken before the dotted pen was set, so the label box does not
    // inherit it.
    state.Restore(c);
    DrawLabelBox(c, 0xFF9844, 120, 120, "23.4");

    // Text placement and rules.
    c->Font.Name = "MS Sans Serif";
    c->Font.SetSize(8);
    c->Brush.SetColor(clWhite);
    c->FrameRect(TRect(300, 30, 540, 60));
    // The rectangle is one pixel inside the frame on every side, so the text's background cannot
    // cover the border.
    DrawTextInRect(c, TRect(301, 31, 539, 59), "/home/user/thermograms/2024/boiler house/north wall.vpr",
                   DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_PATH_ELLIPSIS);
    c->Brush.SetColor(clYellow);
    DrawAlignedText(c, 420, 80, "centred on a point", 5, 5);
    // The red cross meets at (420, 80), the same point passed to DrawAlignedText, and makes an
    // error in centring visible.
    c->Pen.Color = clRed;
    c->MoveTo(410, 80);
    c->LineTo(431, 80);
    c->MoveTo(420, 70);
    c->LineTo(420, 91);
    c->Pen.Color = clBlack;
    c->Brush.SetColor(clLime);
    c->Rectangle(300, 100, 340, 130);
    c->Ellipse(350, 100, 390, 130);
    // A black pen in this mode inverts what it crosses, so the line shows over the lime shapes and
    // the background alike. Mode and width are put back afterwards for the later drawing.
    c->Pen.Mode = pmNotXor;
    c->Pen.Width = 3;
    c->MoveTo(300, 115);
    c->LineTo(390, 115);
    c->Pen.Mode = pmCopy;
    c->Pen.Width = 1;

    // Progress bar and status panel.
    DrawProgressBar(c, clNavy, TRect(40, 200, 300, 216), 37, 100);
    DrawStatusPanelText(c, clSilver, TRect(40, 222, 300, 240), "Frame 37 of 100");

    // Thumbnails from a small temperature field, one pixel without value.
    std::vector<float> t(64 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            t[std::size_t(y * 64 + x)] = 20.0f + 10.0f * std::sin(x * 0.1f) * std::cos(y * 0.13f);
    // This is FLT_MAX, the mark for no temperature. Index 100 is row 1, column 36 of the 64-wide
    // field.
    t[100] = 3.4028235e38f;
    std::vector<std::uint32_t> palette(256);
    for (std::uint32_t i = 0; i < 256; ++i) palette[i] = (i << 16) | ((255 - i) / 2 << 8) | (255 - i);
    // Each bitmap is 4 pixels larger both ways than the size passed to DrawThumbnailPicture. The
    // row lists span the full bitmap height, 34 and 148 rows, not just 30 and 144.
    TBitmap icon(44, 34), large(196, 148);
    std::vector<std::uint32_t*> iconRows, largeRows;
    for (int y = 0; y < 34; ++y) iconRows.push_back(icon.ScanLine(y));
    for (int y = 0; y < 148; ++y) largeRows.push_back(large.ScanLine(y));
    ASSERT_TRUE(DrawThumbnailPicture(iconRows.data(), 40, 30, palette.data(), t.data(), 64, 48, 10.0f, 30.0f));
    ASSERT_TRUE(DrawThumbnailPicture(largeRows.data(), 192, 144, palette.data(), t.data(), 64, 48, 10.0f, 30.0f));
    c->Draw(320, 200, &icon);
    c->Draw(320, 250, &large);
    StretchDrawFit(c, TRect(40, 260, 300, 400), &image, true);

    const std::string file = std::string(QuirnBuildDir()) + "/drawing-sample.png";
    b.SaveToFile(file);
    // PNG is lossless, so the reloaded image must equal the drawn one exactly.
    TBitmap back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.Image(), b.Image()) << "the file holds the picture";
}
