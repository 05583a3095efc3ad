#pragma once
// A drawing surface with the rules of the system the program was designed
// on, over a 32-bit image whose words are 0x00RRGGBB:
// - no anti-aliasing; lines of width 1 leave out their last pixel, so a
//   polyline touches every pixel once and xor drawing twice restores it;
// - Rectangle, Ellipse and FillRect cover left..right-1 and top..bottom-1;
//   with a clear pen Rectangle and Ellipse fill one pixel less each way;
// - FrameRect and FillRect use the brush and ignore the pen mode; lines and
//   the fills of Rectangle, Ellipse and Polygon combine by the pen mode;
// - styled pens of width 1 continue their pattern from one LineTo to the
//   next and paint the gaps with the brush colour when the brush is solid;
// - TextOut places the top-left of the text cell and fills the cell with the
//   brush colour unless the brush is clear; text ignores the pen mode.
// A canvas can also draw through a painter on a device that cannot be read
// back, such as a printer page: the same calls with the same geometry, text
// stays text; pen modes other than copy draw as copy there, and the device's
// pixels cannot be read (Pixel reports -1).
// Fonts need a QGuiApplication.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QFont>
#include <QImage>
#include <QString>

#include "platform/base/Types.h"
#include "platform/gfx/Graphics.h"

class QPaintDevice;
class QPainter;
class QString;
class TGraphic;

class TCanvas {
public:
    // Draws on target, which must outlive the canvas and stay Format_RGB32.
    explicit TCanvas(QImage* target);
    // Draws through painter, which is active on a device of width x height
    // pixels and outlives the canvas.
    TCanvas(QPainter* painter, int width, int height);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    int Width() const { return device_ ? deviceWidth_ : target_->width(); }
    int Height() const { return device_ ? deviceHeight_ : target_->height(); }
    // The whole drawing surface.
    TRect ClipRect() const { return TRect(0, 0, Width(), Height()); }
    // The image drawn on; null for a canvas on a device.
    // Code that writes through Target() reports the rectangle with Touch.
    QImage* Target() const { return target_; }
    // The bounds of what was drawn on the target since the last TakeTouched
    // (empty: nothing), so that a copy of it can be brought up to date in part.
    void Touch(const TRect& r)
    {
        if (r.IsEmpty()) return;
        if (drawnBox_.IsEmpty()) {
            drawnBox_ = r;
            if (damage_.empty() && OnDamage) OnDamage(r);
        } else {
            drawnBox_ = TRect(std::min(drawnBox_.left, r.left), std::min(drawnBox_.top, r.top),
                              std::max(drawnBox_.right, r.right), std::max(drawnBox_.bottom, r.bottom));
        }
        if (touched_.IsEmpty()) {
            touched_ = r;
            return;
        }
        touched_ = TRect(std::min(touched_.left, r.left), std::min(touched_.top, r.top),
                         std::max(touched_.right, r.right), std::max(touched_.bottom, r.bottom));
    }
    TRect TakeTouched()
    {
        const TRect r = touched_;
        touched_ = TRect();
        return r;
    }
    // The parts of the target whose pixels changed since the last
    // TakeDamage, drawn on (Touch) or written back from a clean copy
    // (Damage): what a screen showing the image has to show again. The first
    // damage after a TakeDamage calls OnDamage with its rectangle.
    void Damage(const TRect& r);
    std::vector<TRect> TakeDamage();
    std::function<void(const TRect&)> OnDamage;
    // The painter of a canvas on a device; null for an image.
    QPainter* DevicePainter() const { return device_; }

    TPoint PenPos() const { return penPos_; }
    void SetPenPos(TPoint p) { MoveTo(p.x, p.y); }
    void MoveTo(int x, int y);
    // Draws from the pen position to (x, y), without (x, y) itself for pens
    // of width 1, and moves the pen there.
    void LineTo(int x, int y);
    // Lines through the points (the pen position is left alone).
    void Polyline(const std::vector<TPoint>& points);
    // Filled with the brush and outlined with the pen, closed.
    void Polygon(const std::vector<TPoint>& points);

    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect& r) { Ellipse(r.left, r.top, r.right, r.bottom); }
    void FillRect(const TRect& r);
    // One-pixel frame just inside r in the brush colour.
    void FrameRect(const TRect& r);

    // Colour of a pixel; -1 (all bits) outside the surface, as the system's
    // GetPixel reports CLR_INVALID.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    // Text is UTF-8. TextOut moves the pen to the end of the text's cell.
    void TextOut(int x, int y, const AnsiString& text);
    int TextWidth(const AnsiString& text) const;
    int TextHeight(const AnsiString& text) const;
    // The system's DrawText: the text laid out in rect by the DT_ flags
    // (horizontal and vertical alignment, single line, end and path
    // ellipsis, no clip, calculate rectangle, no prefix); returns the height
    // of the text drawn, 0 when nothing was laid out. With DT_CALCRECT it
    // draws nothing and sets rect's right and bottom to the text's extent.
    int DrawText(const AnsiString& text, TRect& rect, unsigned flags);

    // Pictures, copied pixel for pixel; stretched by nearest pixel.
    void Draw(int x, int y, const TGraphic* graphic);
    void StretchDraw(const TRect& rect, const TGraphic* graphic);
    void CopyRect(const TRect& dest, const TCanvas* source, const TRect& sourceRect);
    // Part src of image stretched into dest by nearest pixel; pixels whose
    // alpha is below one half are left out.
    void DrawImage(const TRect& dest, const QImage& image, const TRect& src);

    // The Qt font that stands for Font.
    QFont QtFont() const;

private:
    void PlotPen(int x, int y, std::uint32_t color);
    void FillSpan(int y, int x0, int x1, std::uint32_t color, bool penMode);
    void DrawThinLine(int x0, int y0, int x1, int y1, bool lastPixel);
    void DrawWideLine(int x0, int y0, int x1, int y1);
    bool PatternOn();
    void StretchImage(const TRect& dest, const QImage& source, const TRect& sourceRect);
    void BeginPainter(QPainter& painter, bool penMode);
    void EndPainter(QPainter& painter, const TRect& touched);
    void DrawTextLine(const QString& text, int x, int y, const TRect* clip);
    // What text is measured against: the image or the device.
    const QPaintDevice* Surface() const;
    // Width, cell height and ascent of text in the current font on the
    // surface. Kept per font and resolution: the overlays measure the same
    // few labels in two or three fonts on every frame, and each measurement
    // shapes the text anew.
    struct TextMeasure {
        int Width = 0, Height = 0, Ascent = 0;
    };
    TextMeasure Measure(const QString& text) const;

    // Drawing through the device painter (CanvasDevice.cpp).
    void DeviceLine(int x0, int y0, int x1, int y1);
    void DevicePolygon(const std::vector<TPoint>& points);
    void DeviceRectangle(const TRect& r);
    void DeviceEllipse(const TRect& r);
    void DeviceFill(const TRect& r, TColor color);
    void DeviceImage(const TRect& dest, const QImage& source, const TRect& src);
    void DeviceText(const QString& text, int x, int y, int ascent, const TRect* clip);

    QImage* target_ = nullptr;
    QPainter* device_ = nullptr;
    int deviceWidth_ = 0, deviceHeight_ = 0;
    TPoint penPos_;
    int patternPos_ = 0;
    TRect touched_;
    // Damage: the bounds of what was drawn, and the parts written back.
    TRect drawnBox_;
    std::vector<TRect> damage_;
    // A font as the caches below know it again.
    struct FontKey {
        std::string name;
        int height = 0;
        unsigned char style = 0;
        bool Is(const TFont& f) const { return name == f.Name && height == f.Height && style == f.Style; }
    };
    struct MeasureCache {
        FontKey font;
        int dpiX = 0, dpiY = 0;
        int cellHeight = 0, ascent = 0;
        std::vector<std::pair<QString, int>> widths;
    };
    mutable std::vector<MeasureCache> measures_;
    // The Qt fonts of the last few Fonts asked for: building one (and sizing
    // a cell height) costs more than the text drawn with it.
    struct FontCache {
        FontKey key;
        QFont font;
    };
    mutable std::vector<FontCache> fonts_;
    // Labels drawn before, each as the mask of its glyphs: the overlays draw
    // the same few on every frame, and a painter shapes and draws them anew
    // each time. The mask holds the cell and its cell height all round.
    struct TextMask {
        FontKey font;
        QString text;
        QImage glyphs;  // alpha set where the text sets a pixel
    };
    std::vector<TextMask> textMasks_;
    const TextMask* FindTextMask(const QString& text) const;
    void KeepTextMask(const QString& text, const TextMeasure& m);
};
