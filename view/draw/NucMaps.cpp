/*
 * Shows the gain or offset table of correction data as a false-colour picture in the middle of a
 * bitmap. The two public functions choose the table and whether defects are marked; DrawTableMap
 * does the rest. It paints background and frames through the canvas first, then writes the pixels
 * straight into the scan lines. Without a usable table only the background appears, and the result
 * is still true.
 */
#include "view/draw/NucMaps.h"

#include <algorithm>
#include <vector>

#include "core/text/NumericHelpers.h"
#include "view/draw/CanvasHelpers.h"

namespace {

// Bit 15 of a gain marks a pixel to be shown as defective.
constexpr std::uint16_t DefectiveBit = 0x8000;

// Needs high above low, which DrawTableMap checks. 150 in 100..200 gives 127; values outside the
// range take the end colours.
int PaletteIndex(int v, int low, int high)
{
    const long long i = (static_cast<long long>(v) - low) * 255 / (static_cast<long long>(high) - low);
    return int(std::clamp<long long>(i, 0, 255));
}

template <typename T>
bool DrawTableMap(TBitmap* bitmap, const VNucData* nuc, const std::vector<T>& table, int low, int high,
                  const std::uint32_t* palette, bool markDefective)
{
    if (!bitmap || !palette || high <= low) return false;
    const int W = bitmap->Width(), H = bitmap->Height();
    TCanvas* canvas = bitmap->Canvas();
    const CanvasState state(canvas);
    canvas->Brush.SetColor(clBtnFace);
    canvas->Brush.Style = bsSolid;
    canvas->FillRect(TRect(0, 0, W, H));
    const int iw = nuc ? nuc->GetWidth() : 0, ih = nuc ? nuc->GetHeight() : 0;
    // The size comes from the pixel count; tables that do not fill it are
    // not read.
    if (!nuc || iw < 1 || ih < 1 || static_cast<long long>(iw) * ih > static_cast<long long>(table.size())) {
        state.Restore(canvas);
        return true;
    }
    // Negative when the table is larger than the bitmap, which then shows its middle: W 100 and iw
    // 160 give -30, so drawing starts with table column 30.
    const int ox = W / 2 - iw / 2, oy = H / 2 - ih / 2;
    std::uint32_t colours[256];
    // Converted once up front, because the loop stores entries directly as scan-line pixels.
    SwapRedBluePalette(colours, palette);
    const std::uint32_t red = std::uint32_t(SwapRedBlue(int(clRed)));

    canvas->Brush.SetColor(clBlack);
    canvas->FrameRect(TRect(ox - 2, oy - 2, ox + iw + 2, oy + ih + 2));
    canvas->Brush.SetColor(clWhite);
    canvas->FrameRect(TRect(ox - 1, oy - 1, ox + iw + 1, oy + ih + 1));
    state.Restore(canvas);

    const int x0 = ClampInt(ox, 0, W), x1 = ClampInt(ox + iw, 0, W);
    const int y0 = ClampInt(oy, 0, H), y1 = ClampInt(oy + ih, 0, H);
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* line = bitmap->ScanLine(y);
        const std::size_t rowStart = static_cast<std::size_t>(y - oy) * std::size_t(iw);
        for (int x = x0; x < x1; ++x) {
            const T v = table[rowStart + std::size_t(x - ox)];
            if (markDefective && (std::uint16_t(v) & DefectiveBit))
                line[x] = red;
            else
                line[x] = colours[PaletteIndex(int(v), low, high)];
        }
    }
    return true;
}

}  // namespace

bool DrawNucGainMap(TBitmap* bitmap, const VNucData* nuc, int low, int high, const std::uint32_t* palette)
{
    // Gives DrawTableMap an empty table for a null nuc, so the background is still painted.
    static const std::vector<std::uint16_t> none;
    return DrawTableMap(bitmap, nuc, nuc ? nuc->Gains() : none, low, high, palette, true);
}

bool DrawNucOffsetMap(TBitmap* bitmap, const VNucData* nuc, int low, int high, const std::uint32_t* palette)
{
    static const std::vector<std::int16_t> none;
    // Offsets are signed, so bit 15 is merely their sign and must not be taken for a defect mark.
    return DrawTableMap(bitmap, nuc, nuc ? nuc->Offsets() : none, low, high, palette, false);
}
