/*
 * Checks a file or folder, hands it or an address to the desktop service, and reports failure in a
 * message box. A refusal at once makes the function return false, while a later failure arrives
 * through the callback, after true was returned.
 */
#include "view/DesktopOpen.h"

#include "core/text/LanguageList.h"
#include "platform/base/Files.h"
#include "platform/forms/DesktopPolicy.h"
#include "platform/forms/Services.h"

namespace {

constexpr int TextFileNotFound = 9906037;
constexpr int TextFileIsProgram = 9906038;
constexpr int TextNoDocumentOpener = 9906047;
constexpr int TextOpenerFailed = 9906048;
constexpr int TextFolderNotFound = 9906067;
constexpr int TextNoFolderOpener = 9906068;
constexpr int TextFolderOpenerFailed = 9906069;
constexpr int TextNoAddressOpener = 9906077;
constexpr int TextAddressOpenerFailed = 9906078;

// Returns false in every case, so callers can end a return expression with it.
bool Tell(int text, const std::string& path)
{
    Services().Messages().MessageBox(LanguageText(text) + "\n" + path, "QUIRN", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

}  // namespace

bool OpenDocumentOrTell(const std::string& fileName)
{
    if (!FileExists(fileName)) return Tell(TextFileNotFound, fileName);
    // Tested before the hand-over, so a runnable file does not reach the opener.
    if (IsRunnableFile(fileName)) return Tell(TextFileIsProgram, fileName);
    // The opener may fail after it started, told when it ends.
    return Services().Desktop().OpenDocumentWatched(fileName, [fileName] { Tell(TextOpenerFailed, fileName); }) ||
           Tell(TextNoDocumentOpener, fileName);
}

bool OpenFolderOrTell(const std::string& folder)
{
    if (!DirectoryExists(folder)) return Tell(TextFolderNotFound, folder);
    // The callback captures folder by value because it may run after this function has returned.
    return Services().Desktop().OpenFolderWatched(folder, [folder] { Tell(TextFolderOpenerFailed, folder); }) ||
           Tell(TextNoFolderOpener, folder);
}

bool OpenUrlOrTell(const std::string& url)
{
    return Services().Desktop().OpenUrlWatched(url, [url] { Tell(TextAddressOpenerFailed, url); }) ||
           Tell(TextNoAddressOpener, url);
}
