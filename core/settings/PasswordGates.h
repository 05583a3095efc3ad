#pragma once
// The commands that ask for the password before they run: the switch of the
// lock that makes each ask and the message a wrong password shows. A
// command asks only while its switch is on and a password is stored.
#include <cstdint>

#include "core/settings/SecurityPrefs.h"

enum class GuardedAction : std::uint8_t {
    Run,             // start of the program; a cancelled question also ends it
    New,             // File > New
    Open,            // File > Open, recent files, dropped files, command line, hand-over
    Save,            // saving a project
    Print,           // File > Print
    ExportText,      // File > Export to text file
    Report,          // File > Report
    ExportPictures,  // File > Export to graphic file
    ExportAvi,       // File > Export to AVI file
    DefaultSettings, // Service > Use default settings
    LoadSettings,    // loading a settings file in the settings dialog
};

struct GuardedActionDef {
    GuardedAction Action;
    // The switch; null for the settings, which every stored password guards.
    byte SecurityPrefs::*Switch;
    int WrongPasswordText;
};

const GuardedActionDef& GuardOf(GuardedAction action);
// True when the action asks for the password under these settings.
bool AsksForPassword(const SecurityPrefs& security, GuardedAction action);
