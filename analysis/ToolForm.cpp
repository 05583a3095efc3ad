/*
 * Supplies the behaviour that tool windows inherit: window flags, access to the active project
 * window, control colours and menu refreshes. The main window is reached through hooks in
 * WindowRegistry.Main, which are tested before each call, so an empty hook is skipped.
 */
#include "analysis/ToolForm.h"

#include <QLineEdit>

#include "platform/gfx/Graphics.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"

TToolForm::TToolForm()
{
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
}

TMDIChild* TToolForm::ActiveProjectWindow()
{
    const auto& active = WindowRegistry.Main.ActiveProjectWindow;
    return active ? active() : nullptr;
}

namespace {

// TColor keeps red in its low byte: 0x0000FF becomes QColor(255, 0, 0). ColorToRGB comes first
// because system colours such as clWindow are not plain RGB values.
QColor ToQColor(TColor colour)
{
    const TColor c = ColorToRGB(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

}  // namespace

void TToolForm::SetFontColour(QWidget* control, TColor colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, ToQColor(colour));
    palette.setColor(QPalette::Text, ToQColor(colour));
    palette.setColor(QPalette::ButtonText, ToQColor(colour));
    control->setPalette(palette);
}

void TToolForm::SetEditState(QLineEdit* edit, bool enabled)
{
    edit->setEnabled(enabled);
    QPalette palette = edit->palette();
    // Each group is set by itself so that the colours also hold while the edit is disabled or its
    // window inactive.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, ToQColor(enabled ? clWindowText : clGrayText));
        palette.setColor(group, QPalette::Base, ToQColor(enabled ? clWindow : cl3DLight));
    }
    edit->setPalette(palette);
}

void TToolForm::RefreshProjectWindow(TMDIChild* child, unsigned flags, bool mainMenu)
{
    child->Refresh(flags);
    if (mainMenu && WindowRegistry.Main.RefreshMenu) WindowRegistry.Main.RefreshMenu();
}

void TToolForm::hideEvent(QHideEvent* e)
{
    TForm::hideEvent(e);
    if (WindowRegistry.Main.RefreshMenu) WindowRegistry.Main.RefreshMenu();
}
