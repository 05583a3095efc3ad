/*
 * Fits one image at a time onto a black off-screen bitmap and shows that bitmap across the window.
 * Frames enter through the ScreenPreviewShow hook, which runs SetImage and then PaintImage;
 * paintEvent merely copies the finished bitmap. That order matters, because SetImage may draw over
 * the corner where PaintImage puts the logo. The hooks capture this form, so FormDestroy empties
 * them.
 */
#include "analysis/ScreenPreviewForm.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

#include "platform/forms/Guard.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphics.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/LogoPicture.h"

TScreenPreviewForm* ScreenPreviewForm = nullptr;

namespace {

constexpr int kLogoMargin = 10;

}  // namespace

// A 640 x 480 image on a 1920 x 1080 screen gets the scale min(3, 2.25) = 2.25, so Dest runs from
// 240,0 to 1680,1080. Code 1 then takes Source 160,120 to 480,360, whose 320 columns fill the same
// 1440 pixels.
ScreenPreviewPlace PlaceScreenPreview(int screenWidth, int screenHeight, int width, int height, int zoomCode)
{
    ScreenPreviewPlace place;
    if (screenWidth < 1 || screenHeight < 1 || width < 1 || height < 1) return place;
    const int w = width, h = height;
    if (zoomCode == 1)
        place.Source = TRect(w / 4, h / 4, 3 * w / 4, 3 * h / 4);
    else if (zoomCode == 2)
        place.Source = TRect(3 * w / 8, 3 * h / 8, 5 * w / 8, 5 * h / 8);
    else
        place.Source = TRect(0, 0, w, h);
    const double s = std::min(double(screenWidth) / w, double(screenHeight) / h);
    place.Dest = TRect(int((screenWidth - w * s) / 2), int((screenHeight - h * s) / 2),
                       int((screenWidth + w * s) / 2), int((screenHeight + h * s) / 2));
    return place;
}

TScreenPreviewForm::TScreenPreviewForm() : Bitmap(640, 480), LogoImageList(LogoWidth, LogoHeight)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    ClearBitmap(&Bitmap, clBlack);
    AddLogoPicture(LogoImageList);
}

void TScreenPreviewForm::FormCreate()
{
    move(0, 0);
    setWindowState(Qt::WindowMaximized);
    WindowRegistry.ScreenPreviewVisible = [this] { return Visible(); };
    WindowRegistry.ScreenPreviewSetVisible = [this](bool visible) { SetVisible(visible); };
    WindowRegistry.ScreenPreviewShow = [this](const TBitmap& image, byte zoomCode) {
        SetImage(&image, zoomCode);
        PaintImage();
    };
}

void TScreenPreviewForm::FormDestroy()
{
    WindowRegistry.ScreenPreviewVisible = nullptr;
    WindowRegistry.ScreenPreviewSetVisible = nullptr;
    WindowRegistry.ScreenPreviewShow = nullptr;
}

void TScreenPreviewForm::SetImage(const TBitmap* source, byte zoomCode)
{
    if (!source) return;
    const int W = width(), H = height();
    if (Bitmap.Width() != W || Bitmap.Height() != H) Bitmap.SetSize(W, H);
    const ScreenPreviewPlace place = PlaceScreenPreview(W, H, source->Width(), source->Height(), zoomCode);
    // Also stops a source without a size, and one so elongated that its short side truncates to no
    // pixels at all.
    if (place.Dest.Width() < 1 || place.Dest.Height() < 1) return;
    TCanvas* c = Bitmap.Canvas();
    c->Brush.Style = bsSolid;
    c->Brush.SetColor(clBlack);
    const TRect& d = place.Dest;
    // Only the strips outside Dest are blackened, since the image overwrites the rest; this also
    // removes what an earlier frame of another shape left there.
    if (d.left > 0) c->FillRect(TRect(0, 0, d.left, H));
    if (d.right < W) c->FillRect(TRect(d.right, 0, W, H));
    if (d.top > 0) c->FillRect(TRect(0, 0, W, d.top));
    if (d.bottom < H) c->FillRect(TRect(0, d.bottom, W, H));
    c->DrawImage(d, source->Image(), place.Source);
}

void TScreenPreviewForm::PaintImage()
{
    LogoImageList.Draw(Bitmap.Canvas(), Bitmap.Width() - LogoImageList.Width() - kLogoMargin, kLogoMargin, 0);
    update();
}

void TScreenPreviewForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Covers the area beyond Bitmap, which stays 640 x 480 until the first SetImage.
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(0, 0, Bitmap.Image());
}

void TScreenPreviewForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        Hide();
    else
        TForm::keyPressEvent(e);
}

void TScreenPreviewForm::mouseDoubleClickEvent(QMouseEvent*) { Hide(); }
