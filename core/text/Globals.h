#pragma once
// Program-wide values: the program folder, the version and temporary files.
// The message pump for long operations is ProcessMessages() of
// platform/base/UserInterface.h.
#include "platform/base/Types.h"
#include "platform/base/UserInterface.h"

// Folder of the executable with a trailing '/': resources such as
// "Firmware/" are found through it. The program's own files (settings,
// language file, logs) go to UserDirectory() instead.
extern AnsiString ProgramFolder;

// Full name of a new, empty temporary file ("brq" prefix); empty when none
// could be made.
AnsiString MakeTempFileName();

// 2, 29, 3 for the indices 0, 1, 2; 0 otherwise.
int GetVersionPart(int index);
// "2.29.3".
AnsiString GetVersionText();
