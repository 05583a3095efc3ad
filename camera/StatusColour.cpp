/*
 * Sets a label's text colour by replacing its style sheet with one colour rule.
 */
#include "camera/StatusColour.h"

#include <QLabel>

#include "platform/forms/WidgetColour.h"

void SetStatusColour(QLabel* label, std::uint32_t colour)
{
    label->setStyleSheet(QString("color: %1").arg(ToQColor(TColor(colour)).name()));
}
