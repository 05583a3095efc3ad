#include "platform/gfx/MetafileReaders.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include "platform/gfx/Metafile.h"

namespace {

using metafileheaders::Le32;

void PutLe32(std::uint8_t* p, std::int32_t value)
{
    const auto v = std::uint32_t(value);
    p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8), p[2] = std::uint8_t(v >> 16), p[3] = std::uint8_t(v >> 24);
}

std::int32_t Int32(const std::uint8_t* p) { return std::int32_t(Le32(p)); }

// libemf2svg sizes the picture by the header's bounds (device pixels), so
// bounds a writer left empty make a picture of a pixel or none. The frame
// (0.01 mm) gives the drawing's extent then, in the device's pixels by the
// header's device size in pixels and millimetres; false when it is empty
// too.
bool GiveEmptyBoundsTheFrame(std::vector<std::uint8_t>& bytes)
{
    std::uint8_t* h = bytes.data();
    if (Int32(h + 16) > Int32(h + 8) && Int32(h + 20) > Int32(h + 12)) return true;
    const double pixelsX = Int32(h + 72), pixelsY = Int32(h + 76), mmX = Int32(h + 80), mmY = Int32(h + 84);
    if (!(pixelsX > 0 && pixelsY > 0 && mmX > 0 && mmY > 0)) return false;
    double edges[4];
    for (int i = 0; i < 4; ++i) {
        const double scale = (i % 2 ? pixelsY / mmY : pixelsX / mmX) / 100;
        edges[i] = std::clamp(std::round(Int32(h + 24 + 4 * i) * scale), -1e9, 1e9);
    }
    if (!(edges[2] > edges[0] && edges[3] > edges[1])) return false;
    for (int i = 0; i < 4; ++i) PutLe32(h + 8 + 4 * i, std::int32_t(edges[i]));
    return true;
}

std::string EnhancedToSvg(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    if (!GiveEmptyBoundsTheFrame(bytes)) return {};
    // Without a namespace prefix: the library closes some prefixed elements
    // without it, which no XML reader takes.
    char name[] = "";
    generatorOptions options{};
    options.nameSpace = name;
    // The plain records only: writers put the same drawing in both forms,
    // and the reader of the newer records is the weaker one.
    options.emfplus = false;
    options.svgDelimiter = true;
    char* out = nullptr;
    std::size_t length = 0;
    const int ok = emf2svg(reinterpret_cast<char*>(bytes.data()), bytes.size(), &out, &length, &options);
    std::string svg = ok && out ? std::string(out, length) : std::string();
    std::free(out);
    return svg;
}

// libwmf places a bitmap twice over: by the image's position and size, and
// then by a transform that moves and scales it as much again. Position and
// size alone are right.
void DropImageTransforms(std::string& svg)
{
    static constexpr char kImage[] = "<image ", kTransform[] = "transform=\"";
    for (std::size_t at = svg.find(kImage); at != std::string::npos; at = svg.find(kImage, at + 1)) {
        const std::size_t end = svg.find("/>", at);
        const std::size_t transform = svg.find(kTransform, at);
        if (transform >= end) continue;
        const std::size_t close = svg.find('"', transform + std::strlen(kTransform));
        if (close < end) svg.erase(transform, close + 1 - transform);
    }
}

std::string WindowsToSvg(const std::uint8_t* data, std::size_t size)
{
    if (!WindowsMetafileBitmapsFit(data, size)) return {};
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api) wmf_api_destroy(api);
        return {};
    }
    std::string svg;
    std::vector<unsigned char> bytes(data, data + size);
    wmfD_Rect bounds{};
    unsigned int width = 0, height = 0;
    wmf_svg_t* device = WMF_SVG_GetData(api);
    if (wmf_mem_open(api, bytes.data(), long(bytes.size())) == wmf_E_None && wmf_scan(api, 0, &bounds) == wmf_E_None &&
        wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None && width > 0 && height > 0) {
        device->out = wmf_stream_create(api, nullptr);
        device->Description = nullptr;
        device->bbox = bounds;
        device->width = width;
        device->height = height;
        // Bitmaps go into the SVG as PNG; otherwise the device would write
        // them to files of their own, and without names for those it
        // leaves them out.
        device->flags |= WMF_SVG_INLINE_IMAGES;
        const bool played = device->out && wmf_play(api, 0, &bounds) == wmf_E_None;
        char* text = nullptr;
        unsigned long length = 0;
        if (device->out) wmf_stream_destroy(api, device->out, &text, &length);
        if (played && text) svg.assign(text, length);
        // The memory stream's buffer came from the API's allocator.
        if (text) wmf_free(api, text);
    }
    wmf_api_destroy(api);
    DropImageTransforms(svg);
    return svg;
}

}  // namespace

std::string MetafileToSvg(const std::uint8_t* data, std::size_t size)
{
    return IsEnhancedMetafile(data, size) ? EnhancedToSvg(data, size) : WindowsToSvg(data, size);
}

QImage DrawMetafile(const std::uint8_t* data, std::size_t size)
{
    const std::string svg = MetafileToSvg(data, size);
    if (svg.empty()) return {};
    QSvgRenderer renderer(QByteArray::fromRawData(svg.data(), qsizetype(svg.size())));
    const QSizeF own = renderer.isValid() ? QSizeF(renderer.defaultSize()) : QSizeF();
    if (!(own.width() >= 1 && own.height() >= 1)) return {};
    const double scale = std::min(1.0, MetafileMaxSide / std::max(own.width(), own.height()));
    const int w = std::clamp(int(std::lround(own.width() * scale)), 1, MetafileMaxSide);
    const int h = std::clamp(int(std::lround(own.height() * scale)), 1, MetafileMaxSide);
    QImage picture(w, h, QImage::Format_RGB32);
    if (picture.isNull()) return {};
    picture.fill(Qt::white);
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(0, 0, w, h));
    painter.end();
    return picture;
}
