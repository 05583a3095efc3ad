#include "platform/forms/InputHold.h"

#include <QCoreApplication>
#include <QEvent>

TInputHold::TInputHold()
{
    QCoreApplication::instance()->installEventFilter(this);
    Pass();
}

TInputHold::~TInputHold()
{
    Pass();
    QCoreApplication::instance()->removeEventFilter(this);
}

void TInputHold::Pass() { QCoreApplication::processEvents(); }

bool TInputHold::eventFilter(QObject*, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
        ++dropped_;
        return true;
    case QEvent::Close:
        // A close from the window manager; the program's own closes are not
        // made while the work runs.
        return e->spontaneous();
    default:
        return false;
    }
}
