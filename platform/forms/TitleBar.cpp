/*
 * Measures the title in bold and adds the fixed room for icon and buttons.
 */
#include "platform/forms/TitleBar.h"

#include <QFontMetrics>
#include <QWidget>

int TitleBarWidth(const QWidget& window)
{
    QFont bold = window.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + TitleBarButtonsWidth;
}
