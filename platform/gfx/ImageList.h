#pragma once
// A row of equally sized small pictures (icons) drawn by index, with
// transparent pixels taken from a mask or a mask colour.
#include <vector>

#include <QImage>

#include "platform/base/Types.h"

class TBitmap;
class TCanvas;

class TImageList {
public:
    TImageList(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return int(images_.size()); }

    // Adds the picture cut into as many images as fit across it (at least
    // one); white mask pixels are transparent. Returns the first new index,
    // -1 for a missing picture.
    int Add(const TBitmap* image, const TBitmap* mask = nullptr);
    // Adds like Add, pixels of maskColor being transparent.
    int AddMasked(const TBitmap* image, TColor maskColor);

    // Draws image index with its top-left at (x, y); nothing for an index
    // outside the list.
    void Draw(TCanvas* canvas, int x, int y, int index) const;
    // Copies image index into bitmap (resized to the list's size; transparent
    // pixels white); false for an index outside the list.
    bool GetBitmap(int index, TBitmap* bitmap) const;

    void Clear() { images_.clear(); }

private:
    int AddImages(const TBitmap* image, const TBitmap* mask, bool useColor, TColor maskColor);

    int width_;
    int height_;
    // ARGB32 with alpha 0 (transparent) or 255.
    std::vector<QImage> images_;
};
