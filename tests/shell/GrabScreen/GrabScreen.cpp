// Saves a picture of the whole X screen once it shows something and has
// stopped changing: usage quirn_grab_screen <out.png>. A loaded machine may
// take long to map and paint the program's windows, so the picture waits
// for them, not for a time; it fails when the screen is still empty (one
// colour) after kEventWaitMs, so a program that never showed a window is
// caught.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

#include "tests/support/EventLoop.h"

namespace {

bool Empty(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (image.pixel(x, y) != first) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.png>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1;
    // Settled: two grabs a few event passes apart show the same pixels.
    QImage image, last;
    WaitUntil([&] {
        last = image;
        Pump(100);
        image = screen->grabWindow(0).toImage();
        return !image.isNull() && !Empty(image) && image == last;
    });
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[1]))) return 1;
    if (!Empty(image)) return 0;
    std::fprintf(stderr, "the screen is empty\n");
    return 1;
}
