#pragma once
// Primitives of the drawing library: free functions without state that paint
// on a canvas or bitmap. Coordinates are canvas pixels, colours 0x00BBGGRR.
#include <cstdint>

#include "platform/base/Types.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

// The pen and brush of a canvas (not its font), saved so that a drawing
// routine can hand the canvas back as it found it.
struct CanvasState {
    int PenWidth = 1;
    TColor PenColor = 0;
    byte PenMode = pmCopy;
    byte PenStyle = psSolid;
    TColor BrushColor = 0xFFFFFF;
    byte BrushStyle = bsSolid;

    explicit CanvasState(const TCanvas* canvas);
    // Sets pen width, colour, mode, style, then brush colour and style.
    void Restore(TCanvas* canvas) const;
};

// Draws from the pen position towards (x, y), only the part inside clip
// (all of it when clip is null); the pen ends at (x, y) in every case.
void ClippedLineTo(TCanvas* canvas, const TRect* clip, int x, int y);

// Outline of an ellipse of the given full width and height round (cx, cy),
// made of (width + height) / 8 + 1 clipped segments.
void DrawClippedEllipse(TCanvas* canvas, const TRect* clip, int cx, int cy, int width, int height);

// Writes text with (x, y) as the point named by the framework's alignment
// codes (1 top, 2 bottom, 3 left, 4 right, 5 centred): horizontal 5 centres
// on x, 4 ends at x, others start at x; vertical 5 centres on y, 2 ends at
// y, others put the top at y. False only for a missing canvas.
bool DrawAlignedText(TCanvas* canvas, int x, int y, const AnsiString& text, int horizontal, int vertical);

// The system's text drawing into rect with DT_ flags; true when the text's
// height came out above 0.
bool DrawTextInRect(TCanvas* canvas, const TRect& rect, const AnsiString& text, unsigned flags);

// The source rectangle scaled into the destination, aspect kept and centred.
// False when a canvas is missing or a side is below 2 pixels.
bool CopyRectFit(TCanvas* dest, const TRect& destRect, const TCanvas* source, const TRect& sourceRect);
// The graphic stretched like CopyRectFit; with fillMargins the bands of the
// destination beside it are filled grey first.
bool StretchDrawFit(TCanvas* canvas, const TRect& destRect, const TGraphic* graphic, bool fillMargins);

// Fills the whole bitmap with color; nothing for a missing bitmap.
void ClearBitmap(TBitmap* bitmap, TColor color);

// A status-bar panel: rect filled with color, text in the window-text colour
// with a path ellipsis, 2 pixels in from the left and right.
void DrawStatusPanelText(TCanvas* canvas, TColor color, const TRect& rect, const AnsiString& text);

// The small framed label used for temperatures on images: a black frame
// filled with color round text in black "Small Font", size 7, at (x, y).
void DrawLabelBox(TCanvas* canvas, TColor color, int x, int y, const AnsiString& text);

// A framed progress bar filled with color up to position of maximum.
void DrawProgressBar(TCanvas* canvas, TColor color, const TRect& rect, int position, int maximum);
// The position 0..maximum of a progress bar at mouse x.
int ProgressBarPosFromX(const TRect& rect, int x, int maximum);

// Blend of four neighbours at fractions fx, fy (0..1) with weights that are
// sums of the one-dimensional weights: c10 is the right neighbour, c01 the
// lower one. Works on each byte of bits 0-23.
std::uint32_t BlendCornerColours(float fx, float fy, std::uint32_t c00, std::uint32_t c10, std::uint32_t c01,
                                 std::uint32_t c11);

// Scales sourceRect of source into destRect of dest, blending neighbours.
// False when a bitmap is missing.
bool SmoothStretchBitmap(TBitmap* dest, const TRect& destRect, const TBitmap* source, const TRect& sourceRect);
