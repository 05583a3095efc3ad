#pragma once
// What the window tests count as a field: a control that takes text or a
// value from the keyboard.
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

// Whether the widget is such a field and not read-only; a combo box counts
// only when its text can be typed, with typedOnly.
inline bool TakesInput(const QWidget* w, bool typedOnly = false)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return !s->isReadOnly();
    if (const auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
    if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) return !p->isReadOnly();
    const auto* c = qobject_cast<const QComboBox*>(w);
    return c && (!typedOnly || c->isEditable());
}
