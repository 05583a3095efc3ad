/*
 * Draws a small handle centred on a point, its kind choosing shape, size and fill; pen and brush
 * stay changed.
 */
#include "view/draw/Markers.h"

bool DrawMarker(TCanvas* canvas, int x, int y, char kind)
{
    if (!canvas) return false;
    // Where char is signed, a kind of -1 would index before the table; as 255 it takes the black
    // fallback.
    const unsigned char k = static_cast<unsigned char>(kind);
    if (k == 0) return true;
    struct Shape {
        bool circle;
        int half;
        TColor brush;
    };
    static const Shape shapes[] = {
        {false, 2, 0xFF0000},  // 1 blue
        {false, 2, 0x00FFFF},  // 2 yellow
        {false, 3, 0x00FF00},  // 3 lime
        {false, 3, 0x0000FF},  // 4 red
        {true, 2, 0x008000},   // 5 green
        {true, 2, 0x008000},   // 6 green
        {true, 3, 0x00FF00},   // 7 lime
        {true, 3, 0x0000FF},   // 8 red
    };
    const Shape s = k <= 8 ? shapes[k - 1] : Shape{false, 2, 0x000000};
    canvas->Pen.Color = clBlack;
    canvas->Brush.SetColor(s.brush);
    // The right and bottom edges are exclusive, so half 2 covers five pixels.
    const TRect r(x - s.half, y - s.half, x + s.half + 1, y + s.half + 1);
    if (s.circle)
        canvas->Ellipse(r);
    else
        canvas->Rectangle(r);
    return true;
}
