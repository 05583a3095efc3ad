/*
 * Sets the wait cursor on construction and undoes it on destruction, for the application or one
 * window.
 */
#include "platform/forms/Hourglass.h"

#include <QGuiApplication>

THourglass::THourglass() : application_(true) { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

THourglass::THourglass(QWidget* window) : window_(window), application_(false)
{
    if (!window) return;
    previous_ = window->cursor();
    window->setCursor(Qt::WaitCursor);
}

THourglass::~THourglass()
{
    // window_ turns null when the window is deleted first.
    if (application_)
        QGuiApplication::restoreOverrideCursor();
    else if (window_)
        window_->setCursor(previous_);
}
