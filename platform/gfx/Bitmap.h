#pragma once
// Pictures: TGraphic is anything a canvas can draw (Draw, StretchDraw);
// TBitmap is a 32-bit picture with scan lines of 0x00RRGGBB words and a
// canvas of its own.
#include <cstdint>
#include <memory>
#include <string>

#include <QImage>

class TCanvas;

class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The picture's pixels as a 32-bit image.
    virtual const QImage& Image() const = 0;
};

class TBitmap : public TGraphic {
public:
    // A new bitmap is white.
    TBitmap();
    TBitmap(int width, int height);
    // A bitmap over width x height pixels that it does not own, rows
    // bytesPerLine apart (a part of a larger picture): the pixels must
    // outlive the bitmap and every copy of its image.
    TBitmap(std::uint32_t* pixels, int width, int height, int bytesPerLine);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap() override;

    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    const QImage& Image() const override { return image_; }

    // Keeps the pixels of the overlap; new pixels are white. Negative sizes
    // count as 0.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }

    // Row y of width 32-bit words 0x00RRGGBB; throws Exception for a row
    // outside the bitmap.
    std::uint32_t* ScanLine(int y);
    const std::uint32_t* ScanLine(int y) const;

    TCanvas* Canvas() { return canvas_.get(); }

    // Copies another picture, size and pixels.
    void Assign(const TGraphic& source);
    void Assign(const QImage& image);

    // Reads or writes a picture file (format from its contents on reading,
    // from the extension on writing); throws Exception on failure, leaving
    // the bitmap as it was after a failed read.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

private:
    QImage image_;
    std::unique_ptr<TCanvas> canvas_;
};

// An image in the bitmap's pixel form: 32-bit RGB words with the top byte 0.
QImage ToBitmapImage(const QImage& image);

// The bitmap's pixels for the bitmap-file writer (platform/base/Bmp.h).
struct TBmpImage;
TBmpImage ToBmpImage(const TBitmap& bitmap);
