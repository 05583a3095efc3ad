// The settings file as the program uses it at start and exit: loaded from
// its path, a file that cannot be read kept as ".bak" before the save
// replaces it, the saved file read whole to the same settings, and every
// stored window placement put on a screen.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/settings/Preferences.h"
#include "fuzz/FuzzFiles.h"
#include "platform/base/WorkArea.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string name = fuzzfiles::WriteInput("QUIRN.cfg", data, size);
    DeleteFile(name + ".bak");
    TPreferences settings;
    const bool read = settings.LoadFromFile(name);

    const std::vector<TRect> screens = {TRect(0, 0, 1920, 1080), TRect(1920, -200, 3200, 824)};
    for (const WindowPlacement& p : settings.WindowLayoutPrefs) {
        const TRect placed = PlaceStoredBounds(p.Left, p.Top, p.Width, p.Height, screens);
        fuzzfiles::Check(placed.Width() >= 1 && placed.Width() <= 1 << 15 && placed.Height() >= 1 &&
                         placed.Height() <= 1 << 15);
    }

    // A plain legacy password is hashed on saving (a deliberately slow
    // key derivation): cleared here, or it would set the pace of the run.
    if (settings.SecurityPrefs.HasPassword() && !settings.SecurityPrefs.IsPasswordHashed())
        settings.SecurityPrefs.ClearPassword();
    fuzzfiles::Check(settings.SaveToFile(name));
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (!read) fuzzfiles::Check(fuzzfiles::ReadBack(name + ".bak") == input);
    TPreferences again;
    fuzzfiles::Check(again.LoadFromFile(name));
    fuzzfiles::Check(again.SaveToBytes() == settings.SaveToBytes());
    return 0;
}
