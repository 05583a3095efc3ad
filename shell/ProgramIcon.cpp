#include "shell/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include <algorithm>

#include "core/settings/BuiltinPalettes.h"

namespace {

QColor IronColour(int index)
{
    const TColor c = BuiltinPaletteColours(0)[index];
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

QImage DrawProgramIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;

    // The tile.
    const QRectF tile(0.5, 0.5, s - 1.0, s - 1.0);
    p.setPen(QPen(QColor(0x5a, 0x66, 0x7d), std::max(1.0, s / 48.0)));
    p.setBrush(QColor(0x1b, 0x21, 0x2e));
    p.drawRoundedRect(tile, s * 0.18, s * 0.18);

    // The hot spot: white at its centre, through yellow, orange and red to
    // violet at the rim, as the iron palette runs from hot to cold.
    const QPointF centre(s * 0.46, s * 0.46);
    const double radius = s * 0.30;
    QRadialGradient heat(centre, radius, QPointF(s * 0.42, s * 0.40));
    const int stops[][2] = {{0, 255}, {20, 225}, {45, 185}, {70, 140}, {100, 70}};
    for (const auto& stop : stops) heat.setColorAt(stop[0] / 100.0, IronColour(stop[1]));
    p.setPen(Qt::NoPen);
    p.setBrush(heat);
    p.drawEllipse(centre, radius, radius);

    // The lens ring and the tail of the Q.
    QPen ring(QColor(0xe8, 0xee, 0xf6), std::max(1.2, s * 0.075), Qt::SolidLine, Qt::RoundCap);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    const double ringRadius = radius + ring.widthF() * 0.5;
    p.drawEllipse(centre, ringRadius, ringRadius);
    // The tail starts inside the spot and crosses the ring, as a Q's does.
    const QPointF inside = centre + QPointF(1.0, 1.0) * (radius * 0.45);
    p.drawLine(inside, QPointF(s * 0.80, s * 0.86));
    return image;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(DrawProgramIcon(size)));
    return icon;
}
