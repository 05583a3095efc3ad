// The calibration editor's graph: the curve of the calibration over raw
// codes 0..65535, the shaded parts outside TMin..TMax and the points.
#include <algorithm>
#include <cstdint>

#include "core/text/NumberFormat.h"
#include "device/CalibParamsForm.h"
#include "platform/base/Numeric.h"
#include "platform/gfx/Canvas.h"
#include "view/draw/CanvasHelpers.h"

namespace {

constexpr TColor kGrey = 0x808080;
constexpr TColor kLightGrey = 0xE0E0E0;

// Keeps far-off values to coordinates the canvas can draw to quickly.
int Screen(double v) { return std::clamp(TruncToInt(v), -32768, 32767); }

}  // namespace

// Repaints the whole graph in layers, from background and shading through grid and labels to curve
// and points, so that later layers lie on top. The plot area starts at x 40, y 10 and measures PW
// by PH; the margins around it hold the labels.
void TCalibParamsForm::DrawCurve()
{
    TCanvas* c = GraphImage->Canvas();
    const int W = GraphImage->Width(), H = GraphImage->Height();
    const int PW = W - 80, PH = H - 30;
    c->Font.Name = "Small Fonts";
    c->Font.SetSize(7);
    c->Pen.Color = clBlack;
    c->Pen.Mode = pmCopy;
    c->Brush.Style = bsSolid;
    // Without both limits, or with no room for a plot, only a grey box is drawn.
    if (Calib.TMin == NoCalibFloat || Calib.TMax == NoCalibFloat || PW < 1 || PH < 1) {
        c->Brush.SetColor(kGrey);
        c->Rectangle(0, 0, W, H);
        return;
    }
    c->Brush.SetColor(clWhite);
    c->Rectangle(0, 0, W, H);

    // The scale starts from the limits. Model 1 widens it to take in every table entry and point,
    // while the polynomial model replaces it with the curve's two end values.
    double lo = Calib.TMin, hi = Calib.TMax;
    if (Calib.Model == 1) {
        for (float t : Calib.Table) {
            lo = std::min(lo, double(t));
            hi = std::max(hi, double(t));
        }
        for (int i = 0; i < PointCount; ++i) {
            lo = std::min(lo, double(Points[i].Temp));
            hi = std::max(hi, double(Points[i].Temp));
        }
    } else if (Calib.Model == VCalib::PolynomialModel) {
        lo = Calib.RawToTemp(0);
        hi = Calib.RawToTemp(65535);
    }
    // Leaves one percent free at either end: 0 to 100 becomes -1 to 101.
    const double span = hi - lo;
    lo -= 0.01 * span;
    hi += 0.01 * span;
    // A calibration whose range has no height still gets a scale.
    if (!(hi > lo)) hi = lo + 1;
    // Screen y grows downwards, so lo lands on the bottom edge, 10 + PH, and hi on the top edge,
    // 10.
    const auto Y = [&](double t) { return Screen((10 + PH) - (t - lo) * PH / (hi - lo)); };
    // The code value "of" falls on the right edge; the product is formed in 64 bits before
    // dividing.
    const auto X = [PW](std::int64_t code, std::int64_t of) { return Screen(double(code * PW / of + 40)); };
    const auto HLine = [c](int x0, int x1, int y) {
        c->MoveTo(x0, y);
        c->LineTo(x1, y);
    };

    const int yMin = Y(Calib.TMin), yMax = Y(Calib.TMax);
    c->Pen.Color = clMaroon;
    c->Brush.SetColor(kLightGrey);
    c->FillRect(TRect(40, yMin, 40 + PW, 10 + PH));
    HLine(40, 40 + PW, yMin);
    c->FillRect(TRect(40, 10, 40 + PW, yMax + 1));
    HLine(40, 40 + PW, yMax);
    c->Pen.Color = clNavy;
    HLine(40, 40 + PW, Y(0));

    c->Brush.SetColor(clWhite);
    // Gives 17 grid lines, labelled 0K to 64K in steps of 4.
    for (std::int64_t code = 0; code <= 65536; code += 4096) {
        const int x = X(code, 65535);
        c->Pen.Color = clSilver;
        c->MoveTo(x, 10);
        c->LineTo(x, 10 + PH);
        c->Pen.Color = clBlack;
        c->LineTo(x, 10 + PH + 5);
        DrawAlignedText(c, x, 10 + PH + 6, std::to_string(code / 1024) + "K", 5, 1);
    }

    c->Pen.Color = clBlack;
    for (int y : {yMin, yMax}) {
        HLine(35, 40, y);
        HLine(40 + PW, 45 + PW, y);
    }
    DrawAlignedText(c, 34, yMin, "TMin", 4, 5);
    DrawAlignedText(c, 34, yMax, "TMax", 4, 5);
    DrawAlignedText(c, 40 + PW + 6, yMin, FloatToText(Calib.TMin, 1), 3, 5);
    DrawAlignedText(c, 40 + PW + 6, yMax, FloatToText(Calib.TMax, 1), 3, 5);
    // FrameRect draws with the brush, not the pen.
    c->Brush.SetColor(clBlack);
    c->FrameRect(TRect(40, 10, 40 + PW + 1, 10 + PH + 1));

    c->Pen.Color = clRed;
    if (Calib.Model == 1) {
        for (int i = 0; i < VCalib::TableSize; ++i) {
            const int x = X(i, 255), y = Y(Calib.Table[i]);
            if (i == 0)
                c->MoveTo(x, y);
            else
                c->LineTo(x, y);
        }
    } else {
        // One curve sample per pixel column: with PW at 512, column 1 shows code 128. Since px
        // stays below PW, the code stays below 65536.
        for (int px = 0; px < PW; ++px) {
            const int y = Y(Calib.RawToTemp(int(std::int64_t(px) * 65536 / PW)));
            if (px == 0)
                c->MoveTo(40, y);
            else
                c->LineTo(px + 40, y);
        }
    }

    c->Pen.Color = clGreen;
    c->Brush.SetColor(clYellow);
    for (int i = 0; i < PointCount; ++i) {
        const int x = X(Points[i].ADC, 65536), y = Y(Points[i].Temp);
        // The right and bottom edges are exclusive, which makes a 3 x 3 mark centred on the point.
        c->Rectangle(x - 1, y - 1, x + 2, y + 2);
    }
}
