/*
 * Maps the visible MDI area's origin, else the window's own, to screen coordinates.
 */
#include "platform/forms/MainBars.h"

#include <QMdiArea>
#include <QWidget>

int MainBarsBottom(const QWidget* main)
{
    const QWidget* area = main->findChild<QMdiArea*>();
    if (!area || !area->isVisible()) area = main;
    return area->mapToGlobal(QPoint(0, 0)).y();
}
