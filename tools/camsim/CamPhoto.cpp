/*
 * Draws a small synthetic scene and packs it into a FOTO element. CamPhotoElement fixes the size,
 * Scene gives the colour at each coordinate, and Put16 stores it as two bytes, row after row from
 * the top without padding. The faults act at either end: one skips the drawing, the other cuts the
 * finished pixel data.
 */
#include "tools/camsim/CamPhoto.h"

#include <algorithm>
#include <cmath>

#include "core/records/Foto.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb Scene(int x, int y, int w, int h)
{
    const int horizon = h * 3 / 5;
    // The house: a dark wall with a lit window, left of the middle.
    const int wallLeft = w / 5, wallRight = w / 2, wallTop = h * 2 / 5;
    if (x >= wallLeft && x < wallRight && y >= wallTop && y < h * 4 / 5) {
        const bool window = x >= wallLeft + (wallRight - wallLeft) / 3 && x < wallLeft + 2 * (wallRight - wallLeft) / 3 &&
                            y >= wallTop + (h / 5) / 3 && y < wallTop + 2 * (h / 5) / 3 + h / 20;
        return window ? Rgb{250, 220, 90} : Rgb{120, 60, 40};
    }
    // The green brightens towards the bottom edge: with h = 120 the horizon is 72, so row 72 gets
    // 110 and row 119 gets 110 + 80 * 47 / 48 = 188.
    if (y >= horizon) return Rgb{40, 110 + 80 * (y - horizon) / std::max(1, h - horizon), 30};
    if (std::hypot(x - 0.8 * w, y - 0.2 * h) < h / 8.0) return Rgb{255, 230, 60};
    return Rgb{90 + 100 * y / std::max(1, horizon), 150 + 60 * y / std::max(1, horizon), 235};
}

// Two bytes big-endian, bit-inverted: red 0..4, green 5..9 with its lowest
// of six bits in bit 15, blue 10..14.
void Put16(std::uint8_t* p, Rgb c)
{
    const unsigned r = unsigned(c.r) >> 3, g = unsigned(c.g) >> 2, b = unsigned(c.b) >> 3;
    // White (255, 255, 255) fills all sixteen bits and is stored as 00 00 after the inversion;
    // black is stored as FF FF.
    const unsigned q = (r | (g >> 1) << 5 | b << 10 | (g & 1) << 15) ^ 0xFFFFu;
    p[0] = std::uint8_t(q >> 8);
    p[1] = std::uint8_t(q);
}

}  // namespace

CamBytes CamPhotoElement(int width, int height, CamPhotoFault fault)
{
    if (fault == CamPhotoFault::Empty) return CamBareElement(Tag::FOTO);
    const int w = std::max(1, width), h = std::max(1, height);
    VFoto foto;
    foto.Width = w;
    foto.Height = h;
    foto.LeftTop = TPoint(0, 0);
    foto.RightTop = TPoint(w, 0);
    foto.LeftBottom = TPoint(0, h);
    foto.RightBottom = TPoint(w, h);
    foto.PixelFormat = VFoto::Format16Bit;
    foto.Data.resize(std::size_t(w) * std::size_t(h) * 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Put16(foto.Data.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 2, Scene(x, y, w, h));
    // Width and Height keep their values, so a 4 x 2 picture still announces 16 bytes of pixels
    // but carries 8.
    if (fault == CamPhotoFault::Damaged) foto.Data.resize(foto.Data.size() / 2);
    return CamElement(foto);
}
