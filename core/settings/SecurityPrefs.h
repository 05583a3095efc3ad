#pragma once
// The user's own password lock: seven switches saying which actions ask for
// the password, and the password field. The field never keeps the password
// itself: it holds a salted PBKDF2-SHA256 hash behind a marker. A field
// without the marker is a plain password from an older settings file; it is
// still accepted and becomes a hash the next time the settings are saved.
#include "platform/base/Types.h"

struct SecurityPrefs {
    static constexpr int PasswordSize = 64;
    static constexpr int MaxPasswordLength = PasswordSize - 1;

    byte AskOnRun = 0;
    byte AskOnNew = 0;
    byte AskOnOpen = 0;
    byte AskOnSave = 0;
    byte AskOnPrint = 0;
    byte AskOnExport = 0;
    byte AskOnStartScan = 0;
    char Password[PasswordSize] = {};  // hash text, legacy plain text or empty

    // Cuts text to 63 bytes (never half a character; the argument is
    // shortened too) and stores its hash. An empty text clears the password.
    bool SetPassword(AnsiString& text);
    // Exact, case-sensitive; with no password only the empty text matches.
    bool CheckPassword(const AnsiString& text) const;
    bool HasPassword() const { return Password[0] != 0; }
    // Zeroes the whole field, so no trace of an old password stays behind.
    void ClearPassword();

    // True when the field holds a hash (false for empty or legacy plain text).
    bool IsPasswordHashed() const;
    // Replaces a legacy plain password by its hash; nothing else changes.
    void UpgradeLegacyPassword();
};
