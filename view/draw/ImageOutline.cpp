/*
 * Draws a double frame just outside a screen rectangle, with ticks and labels on its four sides in
 * image pixels or a length unit. The ends of both axes are worked out first, then a step that
 * leaves room for the labels, and last the frame and the ticks. An axis with unusable ends or too
 * many ticks loses its scale, while the frame and the other axis are still drawn. The shorter
 * overload takes both units from the settings.
 */
#include "view/draw/ImageOutline.h"

#include <cmath>

#include "core/settings/Preferences.h"
#include "core/text/NumberFormat.h"
#include "core/text/NumericHelpers.h"
#include "core/text/Units.h"
#include "view/draw/CanvasHelpers.h"

namespace {

// More ticks than this on one axis cannot be told apart on any screen; such
// a scale (an absurd pitch) is left out rather than looping for ages.
constexpr double MaxTicks = 100000;

// The scale of one direction: its end values in the drawn unit, the tick distance and the label
// decimals. The tick loop may run only when drawn is set, since that flag stands for finite,
// rising ends and a bounded number of ticks.
struct Axis {
    float from = 0, to = 0, step = 1;
    int decimals = 0;
    bool drawn = false;
};

}  // namespace

// The comparison is strict, so a candidate equal to a rung moves on to the next: 10 pixels gives
// 20. A NaN candidate passes every rung and gets the largest step.
float OutlineScaleStep(float candidate, bool lengthUnits, int& decimals)
{
    decimals = 0;
    if (!lengthUnits) {
        static const float rungs[] = {1, 2, 5, 10, 20, 40, 80};
        for (float r : rungs)
            if (candidate < r) return r;
        return 240;
    }
    struct Rung {
        float bound, step;
        int decimals;
    };
    // Below 0.005 the step is 0.05, as the scale has always drawn it.
    static const Rung rungs[] = {
        {0.0001f, 0.0001f, 4},
        {0.0005f, 0.0005f, 4},
        {0.001f, 0.001f, 3},
        {0.005f, 0.05f, 2},
        {0.01f, 0.01f, 2},
        {0.05f, 0.05f, 2},
        {0.1f, 0.1f, 1},
        {0.2f, 0.2f, 1},
        {0.5f, 0.5f, 1},
        {1, 1, 0},
        {2, 2, 0},
        {5, 5, 0},
        {10, 10, 0},
        {20, 20, 0},
        {50, 50, 0},
        {100, 100, 0},
        {500, 500, 0},
        {1000, 1000, 0},
        {5000, 5000, 0},
        {10000, 10000, 0},
        {50000, 50000, 0},
    };
    for (const Rung& r : rungs)
        if (candidate < r.bound) {
            decimals = r.decimals;
            return r.step;
        }
    // Reached with decimals still 0 from the top, which suits a whole-number step.
    return 100000;
}

void DrawImageOutline(TCanvas* canvas, const TRect* screenRect, const TRect* imageRect, float pixelPitch, byte drawUnit,
                      byte lengthUnit)
{
    if (!canvas || !screenRect || !imageRect) return;
    const int dL = screenRect->left, dT = screenRect->top;
    const int dW = screenRect->right - screenRect->left, dH = screenRect->bottom - screenRect->top;
    // Both sizes are divisors further down, so an empty rectangle has to leave here.
    if (dW <= 0 || dH <= 0) return;
    const int iw = imageRect->right - imageRect->left, ih = imageRect->bottom - imageRect->top;
    const CanvasState state(canvas);

    const bool lengthUnits = drawUnit == 1;
    Axis ax, ay;
    if (lengthUnits) {
        // Ends from the pitch and the image rectangle itself, so they fit
        // every frame size.
        ax.from = ConvertLength(pixelPitch * float(imageRect->left), 0, lengthUnit);
        ax.to = ConvertLength(pixelPitch * float(imageRect->right), 0, lengthUnit);
        ay.from = ConvertLength(pixelPitch * float(imageRect->top), 0, lengthUnit);
        ay.to = ConvertLength(pixelPitch * float(imageRect->bottom), 0, lengthUnit);
    } else {
        ax.from = float(imageRect->left);
        ax.to = float(imageRect->right);
        ay.from = float(imageRect->top);
        ay.to = float(imageRect->bottom);
    }
    // Half the size of one magnified image pixel, which moves a tick from the pixel's edge to its
    // middle: 160 image pixels over 640 give 4 / 2 = 2. An image shown reduced gets 0.
    const int hx = iw > 0 ? (dW / iw) / 2 : 0;
    const int hy = ih > 0 ? (dH / ih) / 2 : 0;
    const int w0 = canvas->TextWidth("0");

    // The scale distance covered by one and a half times the width of a three-digit label. With
    // "000" 24 wide and 320 units over 640 pixels this is 18, for which the pixel ladder gives 20.
    const float sx = float(canvas->TextWidth("000") * double(ax.to - ax.from) * 3.0 * 0.5 / dW);
    // A font height can be negative, which means character height without leading, so its size
    // alone is used.
    const float sy = float(IntAbs(canvas->Font.Height) * double(ay.to - ay.from) * 3.0 * 0.5 / dH);
    ax.step = OutlineScaleStep(sx, lengthUnits, ax.decimals);
    ay.step = OutlineScaleStep(sy, lengthUnits, ay.decimals);
    // Has to come before the tick loop, which divides by the extent and would otherwise run on for
    // as long as the ends allow.
    for (Axis* a : {&ax, &ay})
        a->drawn = iw > 0 && ih > 0 && std::isfinite(a->from) && std::isfinite(a->to) && a->to > a->from &&
                   double(a->to - a->from) / a->step <= MaxTicks;

    canvas->Brush.SetColor(0xFFFFFF);
    // FrameRect draws with the brush. The white line lies one pixel outside the image and the
    // black one two, so neither covers image pixels.
    canvas->FrameRect(TRect(dL - 1, dT - 1, dL + dW + 1, dT + dH + 1));
    canvas->Brush.SetColor(0x000000);
    canvas->FrameRect(TRect(dL - 2, dT - 2, dL + dW + 2, dT + dH + 2));
    canvas->Pen.Color = clBlack;
    canvas->Font.Color = clBlack;
    canvas->Brush.Style = bsClear;

    // Ticks are counted from the first multiple of the step, so that the
    // values do not drift by repeated addition.
    auto ticks = [](const Axis& a, auto&& draw) {
        // Rounding up starts at the first multiple inside the range: from 7 with step 5 gives k =
        // 2, a tick at 10.
        const long long first = CeilToInt(a.from / a.step);
        for (long long k = first;; ++k) {
            const float v = float(double(k) * a.step);
            if (v > a.to) break;
            draw(v);
        }
    };
    if (ax.drawn) {
        ticks(ax, [&](float v) {
            const int px = TruncToInt((v - ax.from) * float(dW) / (ax.to - ax.from) + float(dL) + float(hx));
            // The half-pixel shift can push a tick at the far end past the rectangle. With 0..320
            // over 640 pixels and hx 1, the value 320 would land at 641 and is dropped.
            if (px < screenRect->left || px > screenRect->right) return;
            const AnsiString label = FloatToText(v, ax.decimals);
            // The ticks point outward and start beyond the two frame lines, their length following
            // the width of a digit.
            canvas->MoveTo(px, dT - 2 - w0 / 2);
            canvas->LineTo(px, dT - 2);
            canvas->MoveTo(px, dT + dH + 2);
            canvas->LineTo(px, dT + dH + w0 / 2 + 2);
            DrawAlignedText(canvas, px, dT - 3 - (2 * w0) / 3, label, 5, 2);
            DrawAlignedText(canvas, px, dT + dH + (2 * w0) / 3 + 1, label, 5, 1);
        });
    }
    if (ay.drawn) {
        ticks(ay, [&](float v) {
            // Values grow downward like the image rows, so no flip is needed here.
            const int py = TruncToInt((v - ay.from) * float(dH) / (ay.to - ay.from) + float(dT) + float(hy));
            if (py < screenRect->top || py > screenRect->bottom) return;
            const AnsiString label = FloatToText(v, ay.decimals);
            canvas->MoveTo(dL - 2 - w0 / 2, py);
            canvas->LineTo(dL - 2, py);
            canvas->MoveTo(dL + dW + 2, py);
            canvas->LineTo(dL + dW + w0 / 2 + 2, py);
            DrawAlignedText(canvas, dL - 2 - (2 * w0) / 3, py - 1, label, 4, 5);
            DrawAlignedText(canvas, dL + dW + (2 * w0) / 3 + 2, py - 1, label, 3, 5);
        });
    }
    state.Restore(canvas);
}

void DrawImageOutline(TCanvas* canvas, const TRect* screenRect, const TRect* imageRect, float pixelPitch)
{
    DrawImageOutline(canvas, screenRect, imageRect, pixelPitch, Preferences.GeneralPrefs.ImageUnit,
                     Preferences.GeneralPrefs.DistUnit);
}
