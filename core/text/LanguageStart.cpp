/*
 * Fills the language list at start-up from two files: an optional source, which is checked and
 * saved as the language file, and then the language file itself. LoadStartLanguage runs both loads
 * on the same list and notes the outcome in a LanguageStart, which LanguageStartText turns into
 * the message to show. A source with a fault is not saved over the language file. The messages
 * take their words from the global LanguageList where it has them, otherwise from the English
 * table here.
 */
#include "core/text/LanguageStart.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "core/text/LanguageList.h"
#include "core/text/ProgramTextIds.h"

namespace {

// These words may be needed before any language holds them (no language
// file, or one from before they were written): they have their English
// here too.
struct StartText {
    int id;
    const char* english;
};
constexpr StartText kStartTexts[] = {
    {123269, "This language source was not used:"},
    {123279, "The previous language file is in use."},
    {123289, "The language file is damaged. Its texts are used as they are, and some may be wrong or missing."},
    {123299,
     "To mend it, put the program's language source (lang/QUIRN.lang.src) back beside the program and "
     "start the program again."},
    {123309, "It lacks %1 of the %2 texts of this program."},
    {123319, "These text ids are in it more than once: %1"},
    {123329, "It is a folder, not a file."},
    {123339, "It cannot be read as a file."},
};

// Repeated ids named in the words; more are told as a count.
constexpr std::size_t kNamedIds = 10;

// LanguageText is empty both when no list is loaded and when the id is unknown, so one test covers
// both before the English is used.
std::string Told(int id)
{
    std::string text = LanguageText(id);
    if (!text.empty()) return text;
    for (const StartText& t : kStartTexts)
        if (t.id == id) return t.english;
    return text;
}

// %2 is searched after %1 has been filled in, so first must not itself contain "%2". A text
// without the marks comes back unchanged.
std::string Filled(std::string text, const std::string& first, const std::string& second = {})
{
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, first);
    if (const std::size_t at = text.find("%2"); at != std::string::npos) text.replace(at, 2, second);
    return text;
}

// Why the source was refused, one line a fault.
std::string Reason(const LanguageStart& start)
{
    switch (start.Fault) {
    case SourceFault::None: return {};
    case SourceFault::Folder: return Told(123329);
    case SourceFault::Unreadable: return Told(123339);
    case SourceFault::Incomplete: break;
    }
    std::string text;
    if (start.MissingTexts > 0)
        text = Filled(Told(123309), std::to_string(start.MissingTexts), std::to_string(ProgramTextIds().size()));
    if (!start.RepeatedIds.empty()) {
        std::string ids;
        for (std::size_t i = 0; i < start.RepeatedIds.size() && i < kNamedIds; ++i)
            ids += (i ? ", " : "") + std::to_string(start.RepeatedIds[i]);
        // The count is of all repeated ids, not of those left out: twelve give ten ids and then "
        // ... (12)".
        if (start.RepeatedIds.size() > kNamedIds)
            ids += " ... (" + std::to_string(start.RepeatedIds.size()) + ")";
        text += (text.empty() ? "" : "\n") + Filled(Told(123319), ids);
    }
    return text;
}

// What stands in the source's place: nothing, a folder, a regular file, or
// something else that is not read (a FIFO would wait for a writer).
SourceFault PlaceFault(const std::string& name, bool& present)
{
    // With an error_code, status() reports failures through the result instead of throwing. A
    // missing source is no fault; a status that could not be determined falls through to
    // Unreadable.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    present = status.type() != std::filesystem::file_type::not_found;
    if (!present) return SourceFault::None;
    if (status.type() == std::filesystem::file_type::directory) return SourceFault::Folder;
    if (status.type() != std::filesystem::file_type::regular) return SourceFault::Unreadable;
    return SourceFault::None;
}

}  // namespace

bool HoldsProgramTexts(const VLanguageList& list)
{
    // The file's own order is not trusted: hostile files repeat and shuffle ids.
    std::vector<int> ids;
    ids.reserve(size_t(list.GetEntryCount()));
    for (int i = 0; i < list.GetEntryCount(); ++i) ids.push_back(list.GetEntryId(i));
    std::sort(ids.begin(), ids.end());
    // Without this, one program id repeated many times could make up the half asked for below.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const std::span<const int> program = ProgramTextIds();
    std::size_t known = 0;
    for (int id : ids) known += std::binary_search(program.begin(), program.end(), id) ? 1 : 0;
    // At least half must be there: of 5 program ids, 3 are enough (6 >= 5) and 2 are not (4 < 5).
    return known * 2 >= program.size();
}

// Walks the two ascending id lists side by side. With program ids 1, 2, 3, 5 and entries 1, 3, 3,
// id 2 is missed on reaching 3, 3 is repeated, and 5 is left over at the end: missing is 2.
void CountSourceFaults(const VLanguageList& list, int& missing, std::vector<int>& repeated)
{
    missing = 0;
    repeated.clear();
    const int languages = std::max(list.GetLangCount(), 1);
    // The entries come sorted by id: equal ids stand together.
    const std::span<const int> program = ProgramTextIds();
    std::size_t next = 0;  // the first program id not yet met
    const int count = list.GetEntryCount();
    for (int i = 0; i < count;) {
        const int id = list.GetEntryId(i);
        int end = i + 1;
        while (end < count && list.GetEntryId(end) == id) ++end;
        if (end - i > 1) repeated.push_back(id);
        while (next < program.size() && program[next] < id) {
            ++missing;
            ++next;
        }
        if (next < program.size() && program[next] == id) {
            ++next;
            bool texts = true;
            // One empty text in any language makes the id count as missing, once. Of repeated
            // entries only the first is looked at.
            for (int k = 0; k < languages && texts; ++k) texts = *list.GetEntryText(i, k) != '\0';
            if (!texts) ++missing;
        }
        i = end;
    }
    missing += int(program.size() - next);
}

LanguageStart LoadStartLanguage(VLanguageList& list, const std::string& sourceFile, const std::string& languageFile)
{
    LanguageStart start;
    bool present = false;
    start.Fault = PlaceFault(sourceFile, present);
    if (present && start.Fault == SourceFault::None) {
        // LoadFromFile is also false for a file that was read but holds no texts; that one goes on
        // to the count, where the program's texts are all missing.
        if (!list.LoadFromFile(sourceFile, false) && list.Unread()) {
            start.Fault = SourceFault::Unreadable;
        } else {
            CountSourceFaults(list, start.MissingTexts, start.RepeatedIds);
            if (start.MissingTexts > 0 || !start.RepeatedIds.empty()) start.Fault = SourceFault::Incomplete;
        }
        if (start.Fault == SourceFault::None) list.SaveToFile(languageFile);
        // Has to follow SaveToFile, which writes from the records. Where list is the global
        // LanguageList, it also keeps a refused source's texts out of the reason logged below.
        list.Clear();
    }
    if (start.Fault != SourceFault::None) {
        start.SourceRefused = true;
        list.WriteLanguageLog("The language source was not used: " + sourceFile + " " + Reason(start));
    }
    start.Loaded = list.LoadFromFile(languageFile) && HoldsProgramTexts(list);
    // Read after the second load, so it tells of the language file and not of the source. Damage
    // alone does not clear Loaded.
    start.Damaged = list.Damaged();
    if (!start.Loaded) list.Clear();
    return start;
}

std::string LanguageStartText(const LanguageStart& start, const std::string& sourceFile,
                              const std::string& languageFile)
{
    std::string refused;
    if (start.SourceRefused) {
        const std::string reason = Reason(start);
        refused = Told(123269) + "\n" + sourceFile + (reason.empty() ? "" : "\n" + reason);
    }
    // With no language at all the program cannot show a window.
    if (!start.Loaded)
        return (refused.empty() ? "" : refused + "\n\n") +
               "Language file not found or corrupted !\rApplication could not run !";
    std::string text;
    if (start.SourceRefused) text = refused + "\n" + Told(123279);
    if (start.Damaged) text += (text.empty() ? "" : "\n\n") + Told(123289) + "\n" + languageFile + "\n" + Told(123299);
    // Empty when the source was absent or accepted and the language file is undamaged: there is
    // nothing to tell.
    return text;
}
