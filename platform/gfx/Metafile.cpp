#include "platform/gfx/Metafile.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/base/Files.h"
#include "platform/gfx/MetafileReaderProcess.h"
#include "platform/gfx/MetafileReaders.h"

bool IsMetafile(const std::uint8_t* data, std::size_t size)
{
    return data && (IsEnhancedMetafile(data, size) || IsWindowsMetafile(data, size));
}

bool DecodeMetafile(const std::uint8_t* data, std::size_t size, TBmpImage& image)
{
    image = TBmpImage();
    if (!IsMetafile(data, size) || std::int64_t(size) > MetafileMaxFileBytes) return false;
    const std::string svg = ConvertInReaderProcess(data, size);
    if (svg.empty()) return false;
    QSvgRenderer renderer(QByteArray::fromRawData(svg.data(), qsizetype(svg.size())));
    QSizeF size2 = renderer.isValid() ? QSizeF(renderer.defaultSize()) : QSizeF();
    if (!(size2.width() >= 1 && size2.height() >= 1)) return false;
    const double scale = std::min(1.0, MetafileMaxSide / std::max(size2.width(), size2.height()));
    const int w = std::max(1, int(std::lround(size2.width() * scale)));
    const int h = std::max(1, int(std::lround(size2.height() * scale)));
    QImage picture(w, h, QImage::Format_RGB32);
    if (picture.isNull()) return false;
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        renderer.render(&painter, QRectF(0, 0, w, h));
    }
    image.SetSize(w, h);
    std::uint32_t* out = image.Pixels.data();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (const QRgb* end = row + w; row != end; ++row) *out++ = *row & 0xFFFFFF;
    }
    return true;
}

bool LoadMetafileFile(const std::string& fileName, TBmpImage& image)
{
    image = TBmpImage();
    std::string bytes;
    if (!ReadFileToString(fileName, bytes, MetafileMaxFileBytes)) return false;
    return DecodeMetafile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image);
}
