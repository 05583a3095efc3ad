#include "platform/gfx/Metafile.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include "platform/base/Files.h"

namespace {

// How long a reader may take, and the most SVG it may hand back.
constexpr unsigned kChildSeconds = 10;
constexpr std::size_t kMaxSvgBytes = std::size_t(64) << 20;

std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// The header record (type 1) with " EMF" at offset 40, and the file at
// least as long as the header says.
bool IsEnhanced(const std::uint8_t* data, std::size_t size)
{
    return size >= 88 && Le32(data) == 1 && Le32(data + 40) == 0x464D4520 && Le32(data + 48) <= size;
}

// The placeable header's key, then (or at once) the plain header: type 1
// (memory) or 2 (disk), 9 words long, version 1 or 3. Its sizes count
// 16-bit words; the reader allocates by the largest record's, so both must
// lie within the bytes there are.
bool IsWindows(const std::uint8_t* data, std::size_t size)
{
    const std::size_t start = size >= 4 && Le32(data) == 0x9AC6CDD7u ? 22 : 0;
    if (size < start + 18) return false;
    const std::uint8_t* h = data + start;
    const std::uint64_t words = Le32(h + 6), largest = Le32(h + 12);
    return (Le16(h) == 1 || Le16(h) == 2) && Le16(h + 2) == 9 && (Le16(h + 4) == 0x0100 || Le16(h + 4) == 0x0300) &&
           words * 2 <= size - start && largest <= words;
}

std::string EnhancedToSvg(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> bytes(data, data + size);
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
    const int ok = emf2svg(bytes.data(), bytes.size(), &out, &length, &options);
    std::string svg = ok && out ? std::string(out, length) : std::string();
    std::free(out);
    return svg;
}

std::string WindowsToSvg(const std::uint8_t* data, std::size_t size)
{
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
        const bool played = device->out && wmf_play(api, 0, &bounds) == wmf_E_None;
        char* text = nullptr;
        unsigned long length = 0;
        if (device->out) wmf_stream_destroy(api, device->out, &text, &length);
        if (played && text) svg.assign(text, length);
        // The memory stream's buffer came from the API's allocator.
        if (text) wmf_free(api, text);
    }
    wmf_api_destroy(api);
    return svg;
}

// The readers are not hardened against hostile files, so they run in a
// child process that hands back the SVG through a pipe: a fault in a reader
// ends only the child, and one that runs too long is stopped by its alarm.
std::string ConvertInChild(const std::uint8_t* data, std::size_t size)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return {};
    }
    if (child == 0) {
        ::close(pipe[0]);
        ::alarm(kChildSeconds);
        const std::string svg = IsEnhanced(data, size) ? EnhancedToSvg(data, size) : WindowsToSvg(data, size);
        bool ok = !svg.empty();
        for (std::size_t done = 0; ok && done < svg.size();) {
            const ssize_t n = ::write(pipe[1], svg.data() + done, svg.size() - done);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += std::size_t(n);
        }
        ::_exit(ok ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string svg;
    bool tooLong = false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (svg.size() + std::size_t(n) > kMaxSvgBytes) {
            tooLong = true;
            break;
        }
        svg.append(buffer, std::size_t(n));
    }
    // A child still writing finds the pipe closed and ends.
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (tooLong || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return svg;
}

}  // namespace

bool IsMetafile(const std::uint8_t* data, std::size_t size)
{
    return data && (IsEnhanced(data, size) || IsWindows(data, size));
}

bool DecodeMetafile(const std::uint8_t* data, std::size_t size, TBmpImage& image)
{
    image = TBmpImage();
    if (!IsMetafile(data, size) || std::int64_t(size) > MetafileMaxFileBytes) return false;
    const std::string svg = ConvertInChild(data, size);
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
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < w; ++x) image.SetPixel(x, y, row[x] & 0xFFFFFF);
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
