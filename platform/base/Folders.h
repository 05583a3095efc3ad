#pragma once
#include <string>

// Folder of the running executable, with a trailing '/': the program's
// resources (lang/, Firmware/) are found there.
std::string ProgramDirectory();

// Where the program writes its own files (settings, language file, logs):
// $QUIRN_HOME when set, else the program folder when it is writable, else
// $XDG_CONFIG_HOME/quirn (~/.config/quirn). Created when missing; trailing '/'.
std::string UserDirectory();

// Makes a relative $QUIRN_HOME absolute against the working folder. Called
// once at start, before any thread runs: the hand-over socket's name must be
// a full path (a relative one is taken as a name in the temporary folder).
void MakeUserHomeAbsolute();
