/*
 * Supplies the program folder, set once during static initialization, temporary file names, and
 * the version, whose text is joined from the parts GetVersionPart returns.
 */
#include "core/text/Globals.h"

#include <string>

#include "platform/base/Files.h"
#include "platform/base/Folders.h"

AnsiString ProgramFolder = ProgramDirectory();

AnsiString MakeTempFileName() { return CreateTempFile("brq"); }

int GetVersionPart(int index)
{
    static const int parts[3] = {2, 29, 3};
    return index >= 0 && index < 3 ? parts[index] : 0;
}

AnsiString GetVersionText()
{
    return std::to_string(GetVersionPart(0)) + "." + std::to_string(GetVersionPart(1)) + "." +
           std::to_string(GetVersionPart(2));
}
