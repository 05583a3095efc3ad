#pragma once
// A device-independent bitmap as video frames carry it: rows stored bottom
// up, 24-bit BGR (or 32-bit BGRX) pixels, every row padded to 4 bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

class TBitmap;

class VDibSection {
public:
    // Black pixels; negative sizes count as 0, a bit count other than 32
    // as 24. Throws std::bad_alloc when memory is short.
    VDibSection(int width, int height, int bitCount = 24);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitCount() const { return bitCount_; }
    std::size_t RowBytes() const { return rowBytes_; }
    std::size_t ImageSize() const { return bits_.size(); }
    const std::uint8_t* Bits() const { return bits_.data(); }

    // Copies the rows and columns this bitmap shares with a 32-bit one.
    void Assign(const TBitmap& bitmap);
    // Grows with every Assign, so a writer can tell a repeated picture.
    std::uint64_t Version() const { return version_; }

    // Bytes per row of a picture of that width and bit count.
    static std::size_t RowBytesOf(int width, int bitCount);

private:
    int width_, height_, bitCount_;
    std::size_t rowBytes_;
    std::vector<std::uint8_t> bits_;
    std::uint64_t version_ = 0;
};
