#pragma once
// What the window tests look at after a field refused its text: the balloon
// that tells it (shown, inside the window or on the screen outside it, over
// neither the field nor any button the window shows), and the selection a
// field paints.
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <string>

// The window's refusal balloon while it is shown.
inline QLabel* ShownBalloon(const QWidget* window)
{
    auto* b = window->findChild<QLabel*>("RefusalBalloon", Qt::FindDirectChildrenOnly);
    return b && b->isVisible() ? b : nullptr;
}

// Where the widget is on the screen.
inline QRect OnScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

inline std::string Where(const QWidget* window, const QRect& balloon, const QWidget* field)
{
    const QRect f = OnScreen(field), w = OnScreen(window);
    char text[200];
    std::snprintf(text, sizeof text, " (on the screen: balloon %dx%d at %d,%d; field %dx%d at %d,%d; window %dx%d at %d,%d)",
                  balloon.width(), balloon.height(), balloon.x(), balloon.y(), f.width(), f.height(), f.x(), f.y(),
                  w.width(), w.height(), w.x(), w.y());
    return text;
}

// What is wrong with the balloon beside the refused field; empty when
// nothing is. It stands inside the window, or where the window has no room
// for it, outside it on the screen.
inline std::string BalloonFault(const QWidget* window, const QWidget* field)
{
    const QLabel* balloon = ShownBalloon(window);
    if (!balloon) return "no balloon";
    const QRect at = OnScreen(balloon);
    if (balloon->isWindow() ? !window->screen()->availableGeometry().contains(at) : !OnScreen(window).contains(at))
        return std::string(balloon->isWindow() ? "the balloon leaves the screen" : "the balloon leaves the window") +
               Where(window, at, field);
    if (at.intersects(OnScreen(field))) return "the balloon covers the field" + Where(window, at, field);
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->window() == window && b->isVisible() && at.intersects(OnScreen(b)))
            return "the balloon covers the button " +
                   (b->objectName().isEmpty() ? b->text() : b->objectName()).toStdString() + Where(window, at, field);
    return {};
}

// Pixels of the selection colours a field would paint, active or inactive,
// as the application's palette has them (a field's own palette may paint
// a selection in its ground colour).
inline int SelectionPixels(QWidget* field)
{
    const QImage image = field->grab().toImage();
    const QPalette p = QApplication::palette();
    const QRgb active = p.color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb inactive = p.color(QPalette::Inactive, QPalette::Highlight).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == active || image.pixel(x, y) == inactive;
    return count;
}
