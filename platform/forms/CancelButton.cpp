/*
 * Binds Escape to a button through a window-owned shortcut, checking the button's state at each
 * key press.
 */
#include "platform/forms/CancelButton.h"

#include <QAbstractButton>
#include <QShortcut>

void SetCancelButton(QWidget* window, QAbstractButton* button)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, button, [button] {
        if (button->isVisible() && button->isEnabled()) button->click();
    });
}
