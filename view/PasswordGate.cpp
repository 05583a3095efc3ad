/*
 * Lets a command run at once when no password is asked for, and otherwise only on answer 1 from
 * the main window.
 */
#include "view/PasswordGate.h"

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/forms/Services.h"
#include "view/WindowRegistry.h"

bool PassPasswordGate(GuardedAction action)
{
    if (!AsksForPassword(Preferences.SecurityPrefs, action)) return true;
    // Without the main window's question nothing guarded may run.
    const int answer = WindowRegistry.Main.AskPassword ? WindowRegistry.Main.AskPassword() : 2;
    // The fallback answer 2 refuses as well, but silently: the message belongs to 3 alone.
    if (answer == 3)
        Services().Messages().MessageBox(LanguageText(GuardOf(action).WrongPasswordText), "QUIRN",
                                         MB_OK | MB_ICONSTOP);
    return answer == 1;
}
