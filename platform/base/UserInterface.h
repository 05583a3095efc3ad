#pragma once
// The few ways core code talks to the person at the screen without knowing
// about windows: a message box, a message pump for long work, and progress.
// The program installs its windowed implementation at start-up; tests
// install scripted ones.
#include <string>

// Message box buttons and icons (combinable flags) and answers.
enum : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7
};

class UserInterface {
public:
    virtual ~UserInterface() = default;
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // Handles the events waiting for the main thread.
    virtual void ProcessMessages() = 0;
    // Progress of a long operation: position of max; max 0 ends it.
    virtual void Progress(int position, int max) = 0;
};

// Installs an implementation (null: the default, which writes messages to
// standard error and answers with the box's first button). Caller owns it.
void SetUserInterface(UserInterface* ui);
UserInterface& CurrentUserInterface();

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags);
void ProcessMessages();
void ShowProgress(int position, int max);
