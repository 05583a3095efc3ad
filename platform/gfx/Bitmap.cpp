/*
 * Keeps a picture in image_ and a canvas that draws through the address of that member. Size
 * changes and assignments therefore replace image_'s value in place, and the canvas stays valid
 * with its pen and brush. Files and other images come in through ToBitmapImage, which clears the
 * top bytes. QImage copies share their pixels until one of them is written to.
 */
#include "platform/gfx/Bitmap.h"

#include <algorithm>
#include <cstring>

#include <QImageReader>

#include "platform/base/Bmp.h"
#include "platform/base/Exception.h"
#include "platform/gfx/Canvas.h"

namespace {

QImage WhiteImage(int width, int height)
{
    // A size of 0 gives a null image, and the loop below has no rows to fill.
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    // QImage::fill would set the top byte.
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        std::fill(row, row + image.width(), 0x00FFFFFFu);
    }
    return image;
}

}  // namespace

QImage ToBitmapImage(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        // scanLine detaches out when convertToFormat returned a shared copy, so the caller's image
        // is not changed.
        auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) row[x] &= 0x00FFFFFFu;
    }
    return out;
}

TBitmap::TBitmap() : TBitmap(0, 0) {}

TBitmap::TBitmap(int width, int height) : image_(WhiteImage(width, height)), canvas_(std::make_unique<TCanvas>(&image_))
{
}

// Drawing reaches the outside pixels only while image_ wraps them; an assignment or a real size
// change replaces the wrapper and cuts the tie.
TBitmap::TBitmap(std::uint32_t* pixels, int width, int height, int bytesPerLine)
    : image_(reinterpret_cast<uchar*>(pixels), width, height, bytesPerLine, QImage::Format_RGB32),
      canvas_(std::make_unique<TCanvas>(&image_))
{
}

// The copy needs a canvas bound to its own image_; the other's would draw on the other bitmap.
TBitmap::TBitmap(const TBitmap& other) : image_(other.image_), canvas_(std::make_unique<TCanvas>(&image_)) {}

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this != &other) image_ = other.image_;
    return *this;
}

// Defined here, where TCanvas is a complete type, as unique_ptr needs to delete it.
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height()) return;
    QImage resized = WhiteImage(width, height);
    const int w = std::min(width, Width()), h = std::min(height, Height());
    // Copied row by row, since the two images can differ in row length.
    for (int y = 0; y < h; ++y)
        std::memcpy(resized.scanLine(y), image_.constScanLine(y), std::size_t(w) * sizeof(std::uint32_t));
    image_ = resized;
}

std::uint32_t* TBitmap::ScanLine(int y)
{
    if (y < 0 || y >= Height()) throw Exception("Scan line index out of range");
    // scanLine first gives this bitmap its own pixels if they are shared. The pointer must not be
    // kept across a size change or an assignment.
    return reinterpret_cast<std::uint32_t*>(image_.scanLine(y));
}

const std::uint32_t* TBitmap::ScanLine(int y) const
{
    if (y < 0 || y >= Height()) throw Exception("Scan line index out of range");
    return reinterpret_cast<const std::uint32_t*>(image_.constScanLine(y));
}

void TBitmap::Assign(const TGraphic& source)
{
    if (&source != this) Assign(source.Image());
}

void TBitmap::Assign(const QImage& image) { image_ = ToBitmapImage(image); }

void TBitmap::LoadFromFile(const std::string& fileName)
{
    QImageReader reader(QString::fromStdString(fileName));
    // Refuse pictures whose pixels alone would take more than 256 MB.
    reader.setAllocationLimit(256);
    // Read into a local image, so that a failure throws before the bitmap is touched.
    const QImage image = reader.read();
    if (image.isNull())
        throw Exception("Cannot read the picture " + fileName + ": " + reader.errorString().toStdString());
    Assign(image);
}

void TBitmap::SaveToFile(const std::string& fileName) const
{
    if (!image_.save(QString::fromStdString(fileName))) throw Exception("Cannot write the picture " + fileName);
}

TBmpImage ToBmpImage(const TBitmap& bitmap)
{
    TBmpImage image;
    image.SetSize(bitmap.Width(), bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) image.SetPixel(x, y, row[x]);
    }
    return image;
}
