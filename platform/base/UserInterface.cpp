/*
 * Routes message boxes, event processing and progress to one replaceable implementation. The
 * pointer starts at a console fallback and returns to it on null, so the calls need no null check.
 */
#include "platform/base/UserInterface.h"

#include <cstdio>

namespace {

class ConsoleInterface : public UserInterface {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        // The low four bits select the buttons, the rest the icon: MB_YESNO with MB_ICONQUESTION
        // is 0x24, which leaves 4 and answers IDYES.
        unsigned buttons = flags & 0x0F;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
    }
    void ProcessMessages() override {}
    void Progress(int, int) override {}
};

ConsoleInterface g_console;
UserInterface* g_ui = &g_console;

}  // namespace

void SetUserInterface(UserInterface* ui) { g_ui = ui ? ui : &g_console; }

UserInterface& CurrentUserInterface() { return *g_ui; }

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    return g_ui->MessageBox(text, caption, flags);
}

void ProcessMessages() { g_ui->ProcessMessages(); }

void ShowProgress(int position, int max) { g_ui->Progress(position, max); }
