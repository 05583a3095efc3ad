#include "platform/gfx/MetafileReaders.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include "platform/gfx/Metafile.h"

namespace {

using metafileheaders::Le16;
using metafileheaders::Le32;

void PutLe32(std::uint8_t* p, std::int32_t value)
{
    const auto v = std::uint32_t(value);
    p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8), p[2] = std::uint8_t(v >> 16), p[3] = std::uint8_t(v >> 24);
}

std::int32_t Int32(const std::uint8_t* p) { return std::int32_t(Le32(p)); }

// libemf2svg sizes the picture by the header's bounds (device pixels) as
// if their right and bottom edges lay outside it, where they lie inside:
// the copy it reads has them one further. Bounds a writer left empty would
// make a picture of a pixel or none; the frame (0.01 mm, inclusive too)
// gives the drawing's extent then, in the device's pixels by the header's
// device size in pixels and millimetres. False when both are empty.
bool GiveTheLibraryOuterBounds(std::vector<std::uint8_t>& bytes)
{
    std::uint8_t* h = bytes.data();
    double edges[4];
    if (Int32(h + 16) > Int32(h + 8) && Int32(h + 20) > Int32(h + 12)) {
        for (int i = 0; i < 4; ++i) edges[i] = double(Int32(h + 8 + 4 * i)) + (i < 2 ? 0 : 1);
    } else {
        const double pixelsX = Int32(h + 72), pixelsY = Int32(h + 76), mmX = Int32(h + 80), mmY = Int32(h + 84);
        if (!(pixelsX > 0 && pixelsY > 0 && mmX > 0 && mmY > 0)) return false;
        for (int i = 0; i < 4; ++i) {
            const double scale = (i % 2 ? pixelsY / mmY : pixelsX / mmX) / 100;
            edges[i] = std::round((Int32(h + 24 + 4 * i) + (i < 2 ? 0.0 : 1.0)) * scale);
        }
    }
    for (double& edge : edges) edge = std::clamp(edge, -1e9, 1e9);
    if (!(edges[2] > edges[0] && edges[3] > edges[1])) return false;
    for (int i = 0; i < 4; ++i) PutLe32(h + 8 + 4 * i, std::int32_t(edges[i]));
    return true;
}

// libemf2svg reads a description without a length up to its first null
// character, and every description a second time from past its first
// string for its whole length again: past its end either way. The picture
// needs none of it, so the copy the library reads has none.
void DropDescription(std::vector<std::uint8_t>& bytes)
{
    PutLe32(bytes.data() + 60, 0);
    PutLe32(bytes.data() + 64, 0);
}

std::string EnhancedToSvg(const std::uint8_t* data, std::size_t size)
{
    if (!EnhancedMetafileHeaderFits(data, size)) return {};
    std::vector<std::uint8_t> bytes(data, data + size);
    DropDescription(bytes);
    if (!GiveTheLibraryOuterBounds(bytes)) return {};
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

// libwmf leaves a bitmap stored top row first out of its drawing; the copy
// it reads has such rows turned over and a positive height.
void TurnTopDownBitmapsOver(std::vector<std::uint8_t>& bytes)
{
    ForEachWindowsMetafileBitmap(bytes.data(), bytes.size(), [](std::uint8_t* p, std::uint64_t n) {
        TMetafileBitmap bitmap;
        if (!MetafileBitmapLayout(p, n, bitmap) || !bitmap.TopDown) return true;
        std::uint8_t* rows = p + bitmap.PixelsAt;
        const std::size_t row = std::size_t(bitmap.RowBytes), height = std::size_t(bitmap.Height);
        for (std::size_t y = 0; y < height / 2; ++y)
            std::swap_ranges(rows + y * row, rows + (y + 1) * row, rows + (height - 1 - y) * row);
        PutLe32(p + 8, std::int32_t(bitmap.Height));
        return true;
    });
}

// Records that neither draw nor change the mapping: escapes, settings,
// objects and saved drawing states.
bool LeavesTheMapping(std::uint16_t function)
{
    static constexpr std::uint16_t kFunctions[] = {0x0626, 0x0102, 0x0104, 0x0105, 0x0106, 0x0107,
                                                   0x012E, 0x0201, 0x0209, 0x001E, 0x02FA, 0x02FB,
                                                   0x02FC, 0x012D, 0x01F0, 0x00F7, 0x0234, 0x0035};
    return std::find(std::begin(kFunctions), std::end(kFunctions), function) != std::end(kFunctions);
}

// Whether any record may draw: one of none of the kinds above, nor one
// that sets up or restores the mapping, nor an end record (the reader
// plays on past it). A record too short to be one leaves the question to
// the library.
bool MayDraw(const std::vector<std::uint8_t>& bytes)
{
    static constexpr std::uint16_t kMapping[] = {0x0000, 0x0103, 0x020B, 0x020C, 0x020D, 0x020E, 0x0127};
    bool may = false;
    ForEachWindowsMetafileRecord(
        bytes.data(), bytes.size(), [&may](const std::uint8_t* record, std::uint64_t words, std::uint64_t) {
            const std::uint16_t function = Le16(record + 4);
            may = words < 3 || (!LeavesTheMapping(function) &&
                                std::find(std::begin(kMapping), std::end(kMapping), function) == std::end(kMapping));
            return !may;
        });
    return may;
}

// The placeable header's frame (logical units) in the device units of
// libwmf's player, which maps a logical point as (point - window origin) x
// pixel size - viewport origin, by the mapping the metafile sets up before
// it first draws; false without a placeable header or with an empty frame.
// libwmf itself places the picture by the bounds of what it draws.
bool PlaceableFrame(const std::vector<std::uint8_t>& bytes, wmfD_Rect& frame)
{
    const std::uint8_t* d = bytes.data();
    if (bytes.size() < 40 || Le32(d) != 0x9AC6CDD7u || Le16(d + 14) == 0) return false;
    auto s16 = [](const std::uint8_t* p) { return double(std::int16_t(Le16(p))); };
    // Each pair as the records give it, y first.
    double window[2] = {}, windowExtent[2] = {}, viewport[2] = {}, viewportExtent[2] = {1024, 1024};
    // 0: the placeable header's units per inch.
    int mode = 0;
    for (std::size_t at = 22 + 2 * std::size_t(Le16(d + 24)); at + 10 <= bytes.size();) {
        const std::uint64_t words = Le32(d + at);
        const std::uint16_t function = Le16(d + at + 4);
        const std::uint8_t* p = d + at + 6;
        if (words < 3 || words * 2 > bytes.size() - at) break;
        double* pair = function == 0x020B   ? window
                       : function == 0x020C ? windowExtent
                       : function == 0x020D ? viewport
                       : function == 0x020E ? viewportExtent
                                            : nullptr;
        if (pair) {
            pair[0] = s16(p), pair[1] = s16(p + 2);
        } else if (function == 0x0103) {
            mode = Le16(p);
        } else if (!LeavesTheMapping(function)) {
            break;
        }
        at += std::size_t(words * 2);
    }
    constexpr double kPointsPerMm = 72 / 25.4;
    double pixel[2];
    switch (mode) {
    case 1: pixel[0] = pixel[1] = 1; break;                    // MM_TEXT
    case 2: pixel[0] = pixel[1] = 0.1 * kPointsPerMm; break;   // MM_LOMETRIC
    case 3: pixel[0] = pixel[1] = 0.01 * kPointsPerMm; break;  // MM_HIMETRIC
    case 4: pixel[0] = pixel[1] = 0.72; break;                 // MM_LOENGLISH
    case 5: pixel[0] = pixel[1] = 0.072; break;                // MM_HIENGLISH
    case 6: pixel[0] = pixel[1] = 0.05; break;                 // MM_TWIPS
    default: pixel[0] = pixel[1] = 72.0 / Le16(d + 14); break;
    }
    for (int i = 0; i < 2; ++i) {
        // MM_ISOTROPIC and MM_ANISOTROPIC scale by the extents; the others
        // only turn with the window's.
        if (mode == 7 || mode == 8) {
            if (windowExtent[i] == 0) return false;
            pixel[i] = viewportExtent[i] / windowExtent[i];
        } else if (windowExtent[i] < 0) {
            pixel[i] = -pixel[i];
        }
    }
    // The placeable header's left, top, right and bottom.
    double edges[4];
    for (int i = 0; i < 4; ++i) {
        const int axis = i % 2 ? 0 : 1;
        edges[i] = (s16(d + 6 + 2 * i) - window[axis]) * pixel[axis] - viewport[axis];
    }
    frame.TL.x = float(std::min(edges[0], edges[2])), frame.BR.x = float(std::max(edges[0], edges[2]));
    frame.TL.y = float(std::min(edges[1], edges[3])), frame.BR.y = float(std::max(edges[1], edges[3]));
    return frame.BR.x > frame.TL.x && frame.BR.y > frame.TL.y;
}

std::string WindowsToSvg(const std::uint8_t* data, std::size_t size)
{
    if (!WindowsMetafileBitmapsFit(data, size)) return {};
    std::vector<unsigned char> bytes(data, data + size);
    // Nothing to draw is refused here: libwmf takes time that grows with
    // the square of the drawing states a file saves, so a file of nothing
    // else would hold the reader up to its time limit.
    if (!MayDraw(bytes)) return {};
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api) wmf_api_destroy(api);
        return {};
    }
    std::string svg;
    TurnTopDownBitmapsOver(bytes);
    wmfD_Rect bounds{}, frame{};
    unsigned int width = 0, height = 0;
    wmf_svg_t* device = WMF_SVG_GetData(api);
    if (wmf_mem_open(api, bytes.data(), long(bytes.size())) == wmf_E_None && wmf_scan(api, 0, &bounds) == wmf_E_None &&
        wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None && width > 0 && height > 0) {
        device->out = wmf_stream_create(api, nullptr);
        device->Description = nullptr;
        // The whole frame with its margins, not only what the metafile
        // draws, stretched over the picture's size.
        device->bbox = PlaceableFrame(bytes, frame) ? frame : bounds;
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
    // Drawn on nothing first: a metafile that leaves every pixel untouched
    // draws nothing, and is refused rather than taken as a white picture.
    QImage drawing(w, h, QImage::Format_ARGB32_Premultiplied);
    QImage picture(w, h, QImage::Format_RGB32);
    if (drawing.isNull() || picture.isNull()) return {};
    drawing.fill(Qt::transparent);
    QPainter painter(&drawing);
    renderer.render(&painter, QRectF(0, 0, w, h));
    painter.end();
    bool drawn = false;
    for (int y = 0; y < h && !drawn; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
        drawn = std::any_of(line, line + w, [](QRgb pixel) { return qAlpha(pixel) != 0; });
    }
    if (!drawn) return {};
    picture.fill(Qt::white);
    painter.begin(&picture);
    painter.drawImage(0, 0, drawing);
    painter.end();
    return picture;
}
