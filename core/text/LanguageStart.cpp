#include "core/text/LanguageStart.h"

#include <algorithm>
#include <vector>

#include "core/text/LanguageList.h"
#include "core/text/ProgramTextIds.h"
#include "platform/base/Files.h"

namespace {

// These words may be needed before any language holds them (no language
// file, or one from before they were written): they have their English
// here too.
struct StartText {
    int id;
    const char* english;
};
constexpr StartText kStartTexts[] = {
    {123269,
     "This language source was not used: it could not be read, or it does not hold the texts of this "
     "program."},
    {123279, "The previous language file is in use."},
    {123289, "The language file is damaged. Its texts are used as they are, and some may be wrong or missing."},
    {123299,
     "To mend it, put the program's language source (lang/QUIRN.lang.src) back beside the program and "
     "start the program again."},
};

std::string Told(int id)
{
    std::string text = LanguageText(id);
    if (!text.empty()) return text;
    for (const StartText& t : kStartTexts)
        if (t.id == id) return t.english;
    return text;
}

}  // namespace

bool HoldsProgramTexts(const VLanguageList& list)
{
    // The file's own order is not trusted: hostile files repeat and shuffle ids.
    std::vector<int> ids;
    ids.reserve(size_t(list.GetEntryCount()));
    for (int i = 0; i < list.GetEntryCount(); ++i) ids.push_back(list.GetEntryId(i));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const std::span<const int> program = ProgramTextIds();
    std::size_t known = 0;
    for (int id : ids) known += std::binary_search(program.begin(), program.end(), id) ? 1 : 0;
    return known * 2 >= program.size();
}

LanguageStart LoadStartLanguage(VLanguageList& list, const std::string& sourceFile, const std::string& languageFile)
{
    LanguageStart start;
    if (FileExists(sourceFile)) {
        if (list.LoadFromFile(sourceFile, false) && HoldsProgramTexts(list)) {
            list.SaveToFile(languageFile);
        } else {
            list.WriteLanguageLog("The language source holds no language of this program: " + sourceFile);
            start.SourceRefused = true;
        }
        list.Clear();
    }
    start.Loaded = list.LoadFromFile(languageFile) && HoldsProgramTexts(list);
    start.Damaged = list.Damaged();
    if (!start.Loaded) list.Clear();
    return start;
}

std::string LanguageStartText(const LanguageStart& start, const std::string& sourceFile,
                              const std::string& languageFile)
{
    std::string refused;
    if (start.SourceRefused) refused = Told(123269) + "\n" + sourceFile;
    // With no language at all the program cannot show a window.
    if (!start.Loaded)
        return (refused.empty() ? "" : refused + "\n\n") +
               "Language file not found or corrupted !\rApplication could not run !";
    std::string text;
    if (start.SourceRefused) text = refused + "\n" + Told(123279);
    if (start.Damaged) text += (text.empty() ? "" : "\n\n") + Told(123289) + "\n" + languageFile + "\n" + Told(123299);
    return text;
}
