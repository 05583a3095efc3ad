/*
 * Cuts pictures into equally sized icons and paints them by index. Both ways of adding end in
 * AddImages, which settles transparency once and stores it as alpha, so Draw needs neither mask
 * nor key colour. GetBitmap reuses Draw over a white ground.
 */
#include "platform/gfx/ImageList.h"

#include <algorithm>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

// Sides are at least 1, since AddImages divides by width_.
TImageList::TImageList(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {}

int TImageList::Add(const TBitmap* image, const TBitmap* mask) { return AddImages(image, mask, false, 0); }

int TImageList::AddMasked(const TBitmap* image, TColor maskColor) { return AddImages(image, nullptr, true, maskColor); }

int TImageList::AddImages(const TBitmap* image, const TBitmap* mask, bool useColor, TColor maskColor)
{
    if (!image) return -1;
    const int first = Count();
    // With 16-pixel icons, a picture 50 wide gives 3 and its last 2 columns are dropped; one 10
    // wide still gives 1.
    const int count = std::max(1, image->Width() / width_);
    const std::uint32_t key = ColorToPixel(maskColor);
    for (int n = 0; n < count; ++n) {
        QImage icon(width_, height_, QImage::Format_ARGB32);
        // Starts fully transparent, so whatever a smaller picture does not cover stays that way.
        icon.fill(0u);
        for (int y = 0; y < std::min(height_, image->Height()); ++y) {
            const std::uint32_t* src = image->ScanLine(y);
            const std::uint32_t* m = (mask && y < mask->Height()) ? mask->ScanLine(y) : nullptr;
            auto* out = reinterpret_cast<std::uint32_t*>(icon.scanLine(y));
            for (int x = 0; x < width_; ++x) {
                const int sx = n * width_ + x;
                if (sx >= image->Width()) break;
                const std::uint32_t p = src[sx] & 0x00FFFFFFu;
                bool transparent = useColor && p == key;
                // Where the mask reaches, it overrides the key colour; beyond its edges the pixel
                // keeps the result above, which is opaque when no key is in use.
                if (m && sx < mask->Width()) transparent = (m[sx] & 0x00FFFFFFu) == 0x00FFFFFFu;
                out[x] = transparent ? 0u : (p | 0xFF000000u);
            }
        }
        images_.push_back(icon);
    }
    return first;
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index) const
{
    if (!canvas || index < 0 || index >= Count()) return;
    const QImage& icon = images_[std::size_t(index)];
    QImage* target = canvas->Target();
    if (!target) {
        canvas->DrawImage(TRect(x, y, x + width_, y + height_), icon, TRect(0, 0, width_, height_));
        return;
    }
    // The pixels below are written straight into the target, not through the canvas's drawing
    // calls. The rectangle is passed unclipped; the loops do the clipping.
    canvas->Touch(TRect(x, y, x + width_, y + height_));
    for (int iy = 0; iy < height_; ++iy) {
        const int ty = y + iy;
        if (ty < 0 || ty >= target->height()) continue;
        const auto* src = reinterpret_cast<const std::uint32_t*>(icon.constScanLine(iy));
        auto* out = reinterpret_cast<std::uint32_t*>(target->scanLine(ty));
        for (int ix = 0; ix < width_; ++ix) {
            const int tx = x + ix;
            if (tx < 0 || tx >= target->width() || (src[ix] >> 24) == 0) continue;
            // Target words are 0x00RRGGBB, so the alpha is removed again.
            out[tx] = src[ix] & 0x00FFFFFFu;
        }
    }
}

bool TImageList::GetBitmap(int index, TBitmap* bitmap) const
{
    if (!bitmap || index < 0 || index >= Count()) return false;
    bitmap->SetSize(width_, height_);
    bitmap->Canvas()->Brush.SetColor(0xFFFFFF);
    bitmap->Canvas()->Brush.Style = bsSolid;
    // Must come before Draw, which skips transparent pixels and so lets this white show through.
    bitmap->Canvas()->FillRect(TRect(0, 0, width_, height_));
    Draw(bitmap->Canvas(), 0, 0, index);
    return true;
}
