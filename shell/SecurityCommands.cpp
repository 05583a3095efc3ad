// The main window's Security menu: switches through the security dialog,
// the password through the password dialog.
#include <QLineEdit>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/forms/Services.h"
#include "shell/MainForm.h"
#include "shell/PasswordForm.h"
#include "shell/SecurityForm.h"
#include "shell/ShortcutsForm.h"

namespace {

void Stop(int id) { Services().Messages().MessageBox(LanguageText(id), "QUIRN", MB_OK | MB_ICONSTOP); }

AnsiString Typed(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

// The dialog stores the switches itself; the menu is refreshed however it was closed.
void TMainForm::SecurityApplicationLevelItemClick()
{
    if (SecurityForm) SecurityForm->ShowModal();
    RefreshMenu();
}

// Sets a first password or changes the present one. Any failed check shows one message and leaves
// the stored password as it was; the user has to choose the command again.
void TMainForm::SecurityApplicationPasswordItemClick()
{
    if (!PasswordForm) return;
    SecurityPrefs& security = Preferences.SecurityPrefs;
    const bool has = security.HasPassword();
    // The mode settles which edits are read below: in 2 the current password comes first and the
    // new one and its repeat move to the second and third edit.
    PasswordForm->Mode = has ? 2 : 1;
    if (PasswordForm->ShowModal() != mrOk) return;
    const AnsiString current = has ? Typed(PasswordForm->Pass1Edit) : AnsiString();
    AnsiString typed = Typed(has ? PasswordForm->Pass2Edit : PasswordForm->Pass1Edit);
    const AnsiString confirmation = Typed(has ? PasswordForm->Pass3Edit : PasswordForm->Pass2Edit);
    // The current password is checked before the new one is judged, so a wrong one is the first
    // thing reported.
    if (has && !security.CheckPassword(current))
        Stop(123159);
    else if (typed != confirmation)
        Stop(123169);
    else if (typed.size() < 6)
        Stop(123179);
    else if (typed.size() > std::size_t(SecurityPrefs::MaxPasswordLength))
        Stop(123189);
    else
        security.SetPassword(typed);
    RefreshMenu();
}

// Asks for the present password in mode 0, where only the first edit is read, and clears it on a
// match.
void TMainForm::SecurityApplicationDeleteItemClick()
{
    SecurityPrefs& security = Preferences.SecurityPrefs;
    if (!security.HasPassword() || !PasswordForm) return;
    PasswordForm->Mode = 0;
    if (PasswordForm->ShowModal() != mrOk) return;
    if (security.CheckPassword(Typed(PasswordForm->Pass1Edit)))
        security.ClearPassword();  // the switches keep their values
    else
        Stop(123199);
    RefreshMenu();
}

void TMainForm::HelpShortcutsItemClick()
{
    if (ShortcutsForm) ShortcutsForm->ShowModal();
}
