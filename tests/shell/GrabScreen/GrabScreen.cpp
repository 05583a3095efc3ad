// Waits, then saves a picture of the whole X screen: usage
// quirn_grab_screen <out.png> <wait ms>. Fails when the screen is still
// empty (one colour), so a program that never showed a window is caught.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <out.png> <wait ms>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    QThread::msleep(std::strtoul(argv[2], nullptr, 10));
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1;
    QImage image = screen->grabWindow(0).toImage();
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[1]))) return 1;
    QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (image.pixel(x, y) != first) return 0;
    std::fprintf(stderr, "the screen is empty\n");
    return 1;
}
