/*
 * Builds the list of video encoders and turns one picture into a JPEG held in memory. Build fills
 * the list, GetItem hands out a pointer into it, and that entry's Handler and Quality then steer
 * IsUncompressed and CompressFrame. A later Build or Clear invalidates such pointers.
 */
#include "output/VideoCompressors.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <algorithm>

#include "output/DibSection.h"

std::string FourCCText(std::uint32_t code)
{
    std::string text(4, ' ');
    // The lowest byte comes first, the order in which MakeFourCC packs: 0x47504A4D gives M, J, P,
    // G.
    for (int i = 0; i < 4; ++i) text[std::size_t(i)] = char((code >> (8 * i)) & 0xFF);
    return text;
}

bool IsUncompressed(const VVideoCompressor* entry) { return !entry || entry->Handler == FourCCUncompressed; }

bool CompressFrame(const VVideoCompressor& entry, const VDibSection& picture, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (entry.Handler != FourCCMotionJpeg || picture.Width() < 1 || picture.Height() < 1) return false;
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB888);
    if (image.isNull()) return false;
    const int step = picture.BitCount() / 8;
    for (int y = 0; y < picture.Height(); ++y) {
        // The section's rows are read bottom up: with a height of 240, y = 0 takes row 239.
        const std::uint8_t* source = picture.Bits() + std::size_t(picture.Height() - 1 - y) * picture.RowBytes();
        uchar* row = image.scanLine(y);
        for (int x = 0; x < picture.Width(); ++x, source += step) {
            // Red and blue change places here; at 32 bits step is 4, which skips the fourth byte.
            row[3 * x] = source[2];
            row[3 * x + 1] = source[1];
            row[3 * x + 2] = source[0];
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(std::clamp(entry.Quality, 0, 100));
    if (!writer.write(image)) return false;
    const QByteArray& bytes = buffer.data();
    out.assign(bytes.begin(), bytes.end());
    return !out.empty();
}

int VVideoCompressorList::Build()
{
    static const VVideoCompressor uncompressed{FourCCUncompressed, "Full frames (uncompressed)", 0, 100};
    static const VVideoCompressor motionJpeg{FourCCMotionJpeg, "Motion JPEG", VIDCF_QUALITY, 100};
    Clear();
    items_.push_back(uncompressed);
    // Motion-JPEG only where the JPEG image writer is present.
    if (QImageWriter::supportedImageFormats().contains("jpeg")) items_.push_back(motionJpeg);
    return Count();
}

VVideoCompressor* VVideoCompressorList::GetItem(int index)
{
    // The entry can be changed in place; a Quality set through it lasts until Build makes the list
    // anew.
    return index >= 0 && index < Count() ? &items_[std::size_t(index)] : nullptr;
}
