#pragma once
// What the small tool windows beside the project windows share: a
// tool window above the main window (never above the program's dialogs)
// with a close box only, which closing merely hides;
// showing it refreshes it, so a window that is shown is always current; it
// keeps no lasting reference to a project window but asks the main window
// for the active one at every refresh.
#include <QRect>

#include "platform/base/Types.h"
#include "platform/forms/Form.h"

class QLineEdit;
class TMDIChild;

class TToolForm : public TForm {
public:
    TToolForm();

    // Texts of the window and its controls in the current language.
    virtual void ApplyLanguage() = 0;
    // Takes the active project window and its selected thermogram anew and
    // sets every control from them, or the empty state without them.
    virtual void RefreshRecord() = 0;

    // The part of the window the user reads while working (Image View's
    // picture, Measure's values), in the window's own coordinates: the
    // places of the tool windows never put another one over it. Empty for
    // most windows.
    virtual QRect ReadingPart() const { return {}; }

    // The main window's active project window; null without one.
    static TMDIChild* ActiveProjectWindow();

    // Colours of a control with data and without: an edit with data is
    // clWindowText on clWindow, without clGrayText on cl3DLight.
    static void SetFontColour(QWidget* control, TColor colour);
    static void SetEditState(QLineEdit* edit, bool enabled);

protected:
    // After a change: the project window's refresh with the window's own
    // steps, then the main menu when asked.
    static void RefreshProjectWindow(TMDIChild* child, unsigned flags, bool mainMenu);

    void FormShow() override { RefreshRecord(); }
    // The main menu ticks the items of the visible tool windows.
    void hideEvent(QHideEvent* e) override;
};
