// Pictures that a file link points at, as the link's page loads them for
// its preview (any format Qt knows, whatever the name says): a picture that
// loads is a 32-bit image within the size limit, and it draws scaled into
// the preview as the page draws it. Pictures that announce more than a
// million pixels are left out: decoding them costs the run its speed and
// goes through the same code.
#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "platform/base/Exception.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzfiles::Setup();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string file = fuzzfiles::WriteInput("icon.bmp", data, size);
    const QSize announced = QImageReader(QString::fromStdString(file)).size();
    // A top-down bitmap announces a negative height.
    if (std::abs(std::int64_t(announced.width()) * announced.height()) > 1000000) return 0;
    TBitmap picture;
    try {
        picture.LoadFromFile(file);
    } catch (const Exception&) {
        return 0;
    }
    const int w = picture.Width(), h = picture.Height();
    fuzzfiles::Check(w > 0 && h > 0 && picture.Image().format() == QImage::Format_RGB32);
    fuzzfiles::Check(std::int64_t(w) * h * 4 <= std::int64_t(256) << 20);
    fuzzfiles::Check(picture.ScanLine(h - 1) != nullptr);
    // The page's preview: 180 x 120, the picture fitted with a margin of 10.
    TBitmap preview(180, 120);
    const float scale = std::min(160.0f / float(w), 100.0f / float(h));
    const int dw = int(float(w) * scale), dh = int(float(h) * scale);
    preview.Canvas()->StretchDraw(TRect((180 - dw) / 2, (120 - dh) / 2, (180 + dw) / 2, (120 + dh) / 2), &picture);
    return 0;
}
