#include "analysis/ToolForm.h"

#include "view/WindowRegistry.h"

TToolForm::TToolForm()
{
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
}

TMDIChild* TToolForm::ActiveProjectWindow()
{
    const auto& active = WindowRegistry.Main.ActiveProjectWindow;
    return active ? active() : nullptr;
}

void TToolForm::hideEvent(QHideEvent* e)
{
    TForm::hideEvent(e);
    if (WindowRegistry.Main.RefreshMenu) WindowRegistry.Main.RefreshMenu();
}
