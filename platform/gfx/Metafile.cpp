#include "platform/gfx/Metafile.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/Files.h"
#include "platform/gfx/MetafileReaders.h"

namespace {

// How long a reader may take, and the most SVG it may hand back.
constexpr unsigned kChildSeconds = 10;
constexpr std::size_t kMaxSvgBytes = std::size_t(64) << 20;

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
        const std::string svg = MetafileToSvg(data, size);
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
    return data && (IsEnhancedMetafile(data, size) || IsWindowsMetafile(data, size));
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
