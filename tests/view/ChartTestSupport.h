#pragma once
// Helpers for the chart tests: a white picture with the charts' font, a
// test palette in the settings, the language source and pixel searches.
#include <string>
#include <vector>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "tests/view/DrawTestSupport.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/ChartScale.h"
#include "tests/support/SourceDir.h"

// Palette entry i is RGB(i, 255 - i, 128) in the framework's order.
inline TColor TestPaletteColour(int i) { return TColor(i) | TColor(255 - i) << 8 | TColor(128) << 16; }

// Installs the test palette as the only palette of the settings while alive.
class TestPaletteScope {
public:
    static constexpr std::uint16_t Id = 7;
    TestPaletteScope()
    {
        saved_ = Preferences.Palettes;
        Preferences.Palettes.clear();
        TColor colours[256];
        for (int i = 0; i < 256; ++i) colours[i] = TestPaletteColour(i);
        Preferences.AddPalette(colours, "test", Id);
    }
    ~TestPaletteScope() { Preferences.Palettes = saved_; }

private:
    std::vector<PaletteEntry> saved_;
};

// The English language source loaded into LanguageList while alive.
class LanguageScope {
public:
    LanguageScope()
    {
        loaded_ = LanguageList.LoadFromFile(std::string(QuirnSourceDir()) + "/lang/QUIRN.lang.src", false);
    }
    ~LanguageScope() { LanguageList.Clear(); }
    bool Loaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

// A white picture whose canvas has the font the chart windows use.
struct ChartPicture {
    TBitmap Bitmap;
    TCanvas* Canvas;
    TRect Rect;
    explicit ChartPicture(int width, int height)
        : Bitmap(width, height), Canvas(Bitmap.Canvas()), Rect(0, 0, width, height)
    {
        Canvas->Font.Name = "Small Fonts";
        Canvas->Font.SetSize(7);
    }
    TColor At(int x, int y) const { return Canvas->Pixel(x, y); }
};

// Centres of the runs of columns that hold a pixel of colour c within r.
inline std::vector<int> ColumnRunCentres(const TBitmap& b, TColor c, const TRect& r)
{
    std::vector<int> centres;
    int start = -1;
    for (int x = r.left; x <= r.right; ++x) {
        const bool hit = x < r.right && CountColour(b, c, TRect(x, r.top, x + 1, r.bottom)) > 0;
        if (hit && start < 0) start = x;
        if (!hit && start >= 0) {
            centres.push_back((start + x - 1) / 2);
            start = -1;
        }
    }
    return centres;
}

// Rows (top to bottom) holding a pixel of colour c in column x.
inline std::vector<int> RowsOf(const TBitmap& b, TColor c, int x, int top, int bottom)
{
    std::vector<int> rows;
    for (int y = top; y < bottom; ++y)
        if (b.ScanLine(y)[x] == ColorToPixel(c)) rows.push_back(y);
    return rows;
}

// Whether text drawn alone on white with font at (x, y) and the given
// alignment matches the picture's pixels there.
inline bool ShowsText(const TBitmap& b, const TFont& font, const AnsiString& text, int x, int y, int horizontal,
                      int vertical)
{
    ChartPicture ref(b.Width(), b.Height());
    ref.Canvas->Font = font;
    ref.Canvas->Brush.SetColor(clWhite);
    DrawAlignedText(ref.Canvas, x, y, text, horizontal, vertical);
    const TRect box = InkBox(ref.Bitmap, clWhite);
    if (box.IsEmpty()) return false;
    for (int yy = box.top; yy < box.bottom; ++yy)
        for (int xx = box.left; xx < box.right; ++xx)
            if (ref.Bitmap.ScanLine(yy)[xx] != b.ScanLine(yy)[xx]) return false;
    return true;
}
