#pragma once
// The program's settings object and its file "QUIRN.cfg": a 16-byte signature
// followed by the blocks below in declaration order, the palette entries in
// place of the palette vector (see PreferencesFile.cpp for the byte layout).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/FireCalcPrefs.h"
#include "core/settings/PreferenceBlocks.h"
#include "core/settings/SecurityPrefs.h"
#include "platform/base/Types.h"

class TPreferences {
public:
    static constexpr int RecentFileCount = 8;
    static constexpr int RecentFileSize = 256;
    static constexpr int ReportTemplateSize = 512;
    static constexpr int DeviceConfigFolderSize = 1024;
    static constexpr int UserFilterCount = 3;

    TPreferences();
    // Copying goes through operator= only: it leaves the window layout alone,
    // which a copy constructor could not.
    TPreferences(const TPreferences&) = delete;
    // Copies every block except the window layout, which keeps its values.
    TPreferences& operator=(const TPreferences& other);

    // Every block back to its defaults, no palettes, no recent files, language 0.
    void SetDefaults();
    // The three user filters back to identity kernels.
    void ConstructUserFilterKernels();

    // True only when the whole file was read. A file that ends early (a
    // prefix of a settings file) gives the blocks it holds whole, the others
    // their defaults, and sets *cutShort; any other file (one that cannot be
    // opened, a wrong signature, a damaged palette count) leaves every block
    // at its defaults. On false the caller says so to the user. Afterwards a
    // language index that LanguageList lacks becomes -1.
    bool LoadFromFile(const AnsiString& fileName, bool* cutShort = nullptr);
    // Replaces the file only after every byte was written; the old file stays
    // on failure. A file that the last load of this name could not read is
    // first kept as fileName + ".bak".
    bool SaveToFile(const AnsiString& fileName);

    // The file image of this object. A legacy plain password becomes a hash
    // first, so the image never holds it in clear.
    std::string SaveToBytes();
    // Fills this object from a file image with the rules of LoadFromFile,
    // without the language check.
    bool LoadFromBytes(const byte* data, std::size_t size, bool* cutShort = nullptr);

    // Puts the name at the top of the list; false, and the list unchanged,
    // for a name its field cannot hold whole.
    bool AddRecentFile(const AnsiString& fileName);

    int PaletteCount() const { return int(Palettes.size()); }
    bool AddPalette(const TColor* colours, const AnsiString& name, std::uint16_t id);
    // The palette with that id, else the first one; null without palettes.
    const PaletteEntry* GetPalette(std::uint16_t id) const;
    PaletteEntry* GetPalette(std::uint16_t id)
    {
        return const_cast<PaletteEntry*>(std::as_const(*this).GetPalette(id));
    }
    // Colour of GetPalette(id); black without palettes.
    TColor GetPaletteColour(std::uint16_t id, int index) const;
    int FindPalette(std::uint16_t id) const;
    // First id from start (0: from 1000) that no palette uses, at most 9999.
    std::uint16_t NewPaletteId(std::uint16_t start) const;
    bool DeletePalette(int index);

    ::GeneralPrefs GeneralPrefs;
    FilterKernel FilterKernels[UserFilterCount];  // user filters 1..3 (filter types 8..10)
    ::ConnectionPrefs ConnectionPrefs;
    WindowPlacement WindowLayoutPrefs[WindowLayoutCount];
    std::vector<PaletteEntry> Palettes;
    ::SecurityPrefs SecurityPrefs;
    std::int32_t Language = 0;                               // index into the language file's languages; -1 none
    char RecentFiles[RecentFileCount][RecentFileSize] = {};  // most recent first
    char ReportTemplateName[ReportTemplateSize] = {};
    ::PrintPrefs PrintPrefs;
    ExternalSensorPrefs ExtSensorPrefs;
    ::FireCalcPrefs FireCalcPrefs;
    char DeviceConfigFolder[DeviceConfigFolderSize] = {};
    ::AlarmLimits AlarmLimits;

private:
    void CopyBlocksFrom(const TPreferences& other, bool withLayout);

    // Normalised name of a file that existed but could not be loaded; it is
    // kept as a backup before this object overwrites it.
    std::string unreadableFile_;
};

// The single settings object of the program.
extern TPreferences Preferences;

// "QUIRN.cfg" in the user folder.
std::string SettingsFileName();

// Makes LanguageText follow the language chosen in Preferences; called once
// at start-up.
void FollowSettingsLanguage();

// Refills the name tables of NameTables.h in the language of Preferences.
void ApplyLanguageToNameTables();
