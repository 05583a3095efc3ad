// The security dialog, the password dialog changing a password and the
// keyboard shortcuts on a real display, each saved as a picture of the
// screen: usage quirn_security_shots <out folder> <work folder> <language source>.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "core/settings/Preferences.h"
#include "shell/PasswordForm.h"
#include "shell/SecurityForm.h"
#include "shell/ShortcutsForm.h"
#include "tests/support/ShotSetup.h"

namespace {

// Shows the window at the top-left corner, sets it up as shown, lets it
// paint and grabs the screen.
bool ShowAndGrab(TForm* form, const std::string& file, const std::function<void()>& setUp = {})
{
    form->move(40, 40);
    form->Show();
    if (setUp) setUp();
    form->raise();
    form->activateWindow();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    const bool saved = Shot::GrabScreen(file);
    std::printf("%s: %s\n", saved ? "screenshot" : "not saved", file.c_str());
    form->Hide();
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out folder> <work folder> <language source>", args)) return 2;
    Shot::FreshUserFolder(args.Folder + "/home");
    Shot::TProjectShot shot(argc, argv, args.Source);
    Application->CreateForm(SecurityForm);
    Application->CreateForm(PasswordForm);
    Application->CreateForm(ShortcutsForm);
    SecurityForm->ApplyLanguage();
    ShortcutsForm->ApplyLanguage();

    int failures = 0;
    QTimer::singleShot(300, [&] {
        Preferences.SecurityPrefs.AskOnRun = 1;
        Preferences.SecurityPrefs.AskOnSave = 1;
        Preferences.SecurityPrefs.AskOnExport = 1;
        failures += !ShowAndGrab(SecurityForm, args.Out + "/quirn-security.png");

        PasswordForm->Mode = 2;
        failures += !ShowAndGrab(PasswordForm, args.Out + "/quirn-password-change.png", [] {
            PasswordForm->Pass1Edit->setText("current");
            PasswordForm->Pass2Edit->setText("new one");
            PasswordForm->Pass3Edit->setFocus();
        });
        failures += !ShowAndGrab(ShortcutsForm, args.Out + "/quirn-shortcuts.png", [] {
            ShortcutsForm->ShortListBox->setCurrentRow(16);
            ShortcutsForm->ShortListBoxClick();
        });
        QApplication::quit();
    });
    QApplication::exec();
    return failures ? 1 : 0;
}
