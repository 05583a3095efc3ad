/*
 * Holds the program's settings in memory: it sets their defaults, copies them block by block, and
 * maintains the recent-file and palette lists. Construction and SetDefaults share one path, and
 * assignment and loading share CopyBlocksFrom. Palette lookups by id go through FindPalette, and
 * GetPalette falls back to the first entry. The free functions tie the language lookups to the
 * global object.
 */
#include "core/settings/Preferences.h"

#include <algorithm>
#include <cstring>

#include "core/text/LanguageList.h"
#include "core/text/NameTables.h"
#include "platform/base/Folders.h"
#include "platform/base/TextCodec.h"

TPreferences Preferences;

void FollowSettingsLanguage()
{
    // The lambda reads the global when called instead of capturing a value, so a changed Language
    // needs no new registration.
    SetLanguageIndexSource([] { return int(Preferences.Language); });
}

void ApplyLanguageToNameTables() { ApplyLanguageToNameTables(Preferences.Language); }

std::string SettingsFileName() { return UserDirectory() + "QUIRN.cfg"; }

WindowPlacement DefaultWindowPlacement(int index)
{
    WindowPlacement p;
    if (index == 0) {
        p.Width = 1024;
        p.Height = 768;
        p.Maximized = 1;
        p.Visible = 1;
    } else {
        // Tool windows start hidden and cascaded: entry 1 at (70, 70), entry 7 at (190, 190).
        p.Left = p.Top = 50 + 20 * index;
        p.Width = p.Height = 100;
    }
    return p;
}

TPreferences::TPreferences() { SetDefaults(); }

void TPreferences::SetDefaults()
{
    // The leading :: is needed because the member of the same name hides the type inside the
    // class.
    GeneralPrefs = ::GeneralPrefs{};
    ConstructUserFilterKernels();
    ConnectionPrefs = ::ConnectionPrefs{};
    for (int i = 0; i < WindowLayoutCount; ++i) WindowLayoutPrefs[i] = DefaultWindowPlacement(i);
    Palettes.clear();
    // clear() alone keeps the capacity, and each entry takes over 1 KB.
    Palettes.shrink_to_fit();
    SecurityPrefs = ::SecurityPrefs{};
    Language = 0;
    std::memset(RecentFiles, 0, sizeof RecentFiles);
    std::memset(ReportTemplateName, 0, sizeof ReportTemplateName);
    PrintPrefs = ::PrintPrefs{};
    ExtSensorPrefs = ExternalSensorPrefs{};
    FireCalcPrefs = ::FireCalcPrefs{};
    std::memset(DeviceConfigFolder, 0, sizeof DeviceConfigFolder);
    AlarmLimits = ::AlarmLimits{};
}

void TPreferences::ConstructUserFilterKernels()
{
    for (FilterKernel& k : FilterKernels) k = FilterKernel{};
}

// The blocks are listed by hand: one added to the class must be added here too, or assignment and
// loading drop it. Loading passes withLayout as true, assignment as false. unreadableFile_ is not
// copied and stays with its object.
void TPreferences::CopyBlocksFrom(const TPreferences& other, bool withLayout)
{
    GeneralPrefs = other.GeneralPrefs;
    std::copy(std::begin(other.FilterKernels), std::end(other.FilterKernels), FilterKernels);
    ConnectionPrefs = other.ConnectionPrefs;
    if (withLayout)
        std::copy(std::begin(other.WindowLayoutPrefs), std::end(other.WindowLayoutPrefs), WindowLayoutPrefs);
    Palettes = other.Palettes;
    SecurityPrefs = other.SecurityPrefs;
    Language = other.Language;
    std::memcpy(RecentFiles, other.RecentFiles, sizeof RecentFiles);
    std::memcpy(ReportTemplateName, other.ReportTemplateName, sizeof ReportTemplateName);
    PrintPrefs = other.PrintPrefs;
    ExtSensorPrefs = other.ExtSensorPrefs;
    FireCalcPrefs = other.FireCalcPrefs;
    std::memcpy(DeviceConfigFolder, other.DeviceConfigFolder, sizeof DeviceConfigFolder);
    AlarmLimits = other.AlarmLimits;
}

TPreferences& TPreferences::operator=(const TPreferences& other)
{
    // Copying onto itself would hand memcpy overlapping ranges.
    if (this != &other) CopyBlocksFrom(other, false);
    return *this;
}

bool TPreferences::AddRecentFile(const AnsiString& fileName)
{
    // The settings file holds each name in a zero-terminated field: a name
    // longer than that is left out of the list, since a cut path names
    // another file or none, and the entry would outlive the run.
    if (fileName.size() >= std::size_t(RecentFileSize) || fileName.find('\0') != AnsiString::npos) return false;
    // The zero fill supplies the terminator and wipes the rest of the slot the name is copied
    // into.
    char name[RecentFileSize] = {};
    std::memcpy(name, fileName.data(), fileName.size());
    // Names are compared exactly: on this file system names that differ in
    // letter case are different files, and both keep their place.
    int drop = RecentFileCount - 1;
    for (int i = 0; i < RecentFileCount; ++i)
        if (std::strncmp(RecentFiles[i], name, RecentFileSize) == 0) drop = i;
    // Runs downwards so that each slot is copied before it is overwritten. A name found in slot 3
    // moves slots 0..2 to 1..3 and leaves 4..7 alone; a new name pushes out the last slot.
    for (int i = drop; i > 0; --i) std::memcpy(RecentFiles[i], RecentFiles[i - 1], RecentFileSize);
    std::memcpy(RecentFiles[0], name, RecentFileSize);
    return true;
}

bool TPreferences::AddPalette(const TColor* colours, const AnsiString& name, std::uint16_t id)
{
    PaletteEntry e;
    // Without colours the entry stays all black.
    if (colours) std::copy(colours, colours + PaletteEntry::ColourCount, e.Colours);
    WriteTextField(e.Name, PaletteEntry::NameSize, name);
    e.Id = id;
    Palettes.push_back(e);
    return true;
}

// With duplicate ids the lowest index wins.
int TPreferences::FindPalette(std::uint16_t id) const
{
    for (std::size_t i = 0; i < Palettes.size(); ++i)
        if (Palettes[i].Id == id) return int(i);
    return -1;
}

// The pointer leads into the vector, so adding or deleting palettes, SetDefaults or an assignment
// can invalidate it.
const PaletteEntry* TPreferences::GetPalette(std::uint16_t id) const
{
    if (Palettes.empty()) return nullptr;
    int i = FindPalette(id);
    return &Palettes[i < 0 ? 0 : std::size_t(i)];
}

TColor TPreferences::GetPaletteColour(std::uint16_t id, int index) const
{
    const PaletteEntry* p = GetPalette(id);
    if (!p) return 0;
    // Indices outside the table take the nearest end: -5 gives colour 0, 300 gives colour 255.
    return p->Colours[std::clamp(index, 0, PaletteEntry::ColourCount - 1)];
}

std::uint16_t TPreferences::NewPaletteId(std::uint16_t start) const
{
    // With start 0 and ids 1000 and 1001 in use the result is 1002; a start above 9999 gives 9999.
    int candidate = start == 0 ? FirstUserPaletteId : start;
    while (candidate < LastUserPaletteId && FindPalette(std::uint16_t(candidate)) >= 0) ++candidate;
    // The search ends at 9999 whether or not that id is taken.
    return std::uint16_t(std::min(candidate, int(LastUserPaletteId)));
}

// Takes a list position, not an id. Later entries move down by one, so indices obtained earlier
// from FindPalette may no longer match.
bool TPreferences::DeletePalette(int index)
{
    if (index < 0 || index >= PaletteCount()) return false;
    Palettes.erase(Palettes.begin() + index);
    return true;
}
