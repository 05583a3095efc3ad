#pragma once
// What the small tool windows beside the project windows share: a
// stay-on-top tool window with a close box only, which closing merely hides;
// showing it refreshes it, so a window that is shown is always current; it
// keeps no lasting reference to a project window but asks the main window
// for the active one at every refresh.
#include "platform/forms/Form.h"

class TMDIChild;

class TToolForm : public TForm {
public:
    TToolForm();

    // Texts of the window and its controls in the current language.
    virtual void ApplyLanguage() = 0;
    // Takes the active project window and its selected thermogram anew and
    // sets every control from them, or the empty state without them.
    virtual void RefreshRecord() = 0;

protected:
    // The main window's active project window; null without one.
    static TMDIChild* ActiveProjectWindow();

    void FormShow() override { RefreshRecord(); }
    // The main menu ticks the items of the visible tool windows.
    void hideEvent(QHideEvent* e) override;
};
