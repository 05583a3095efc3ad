/*
 * Converts TColor values to Qt colours and sets them on labels through the label's palette.
 */
#include "platform/forms/WidgetColour.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

QColor ToQColor(TColor colour)
{
    const TColor rgb = ColorToRGB(colour);
    // TColor has red in its lowest byte, so 0x0000FF is pure red.
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

void SetFontColour(QLabel* label, TColor colour)
{
    QPalette p = label->palette();
    // The label's own palette may still hold a colour set here earlier, so system colours come
    // from the application's.
    const QPalette app = QApplication::palette();
    QColor c;
    if (colour == clWindowText)
        c = app.color(QPalette::Active, QPalette::WindowText);
    else if (colour == clGrayText)
        c = app.color(QPalette::Disabled, QPalette::WindowText);
    else
        c = ToQColor(colour);
    if (p.color(QPalette::WindowText) == c) return;
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}
