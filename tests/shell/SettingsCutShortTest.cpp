// The settings file cut short between two runs: the next start keeps every
// block the file still holds whole, says so, and the next save keeps the
// file as it was beside the new one.
#include "tests/shell/ShellFixture.h"

#include <cstring>

TEST_F(ShellTest, ACutSettingsFileKeepsEverySettingItHoldsWhole)
{
    Start(12);
    const TColor colours[256] = {};
    ASSERT_TRUE(Preferences.AddPalette(colours, "mine", Preferences.NewPaletteId(0)));
    const int palettes = Preferences.PaletteCount();
    Preferences.AddRecentFile(files.File("a.vpr"));
    const byte address[4] = {10, 1, 2, 3};
    std::memcpy(Preferences.ConnectionPrefs.CameraIp, address, 4);
    AnsiString password = "pw";
    ASSERT_TRUE(Preferences.SecurityPrefs.SetPassword(password));
    Preferences.SecurityPrefs.AskOnOpen = 1;
    Preferences.AlarmLimits.Low = 3.0f;  // the last block
    ASSERT_TRUE(Preferences.SaveToFile(SettingsFileName()));
    const std::string whole = home.Read("QUIRN.cfg");

    // One byte off the end, as a copy that stopped short leaves it.
    const std::string cut = whole.substr(0, whole.size() - 1);
    Application->DestroyForms();
    home.Write("QUIRN.cfg", cut);
    Preferences.SetDefaults();
    CreateStartupForms();
    ProgramFolder = program.Path();
    Start(12);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(705039)});
    EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_TRUE(MainForm->Started);
    EXPECT_EQ(Preferences.PaletteCount(), palettes);
    EXPECT_STREQ(Preferences.RecentFiles[0], files.File("a.vpr").c_str());
    EXPECT_EQ(std::memcmp(Preferences.ConnectionPrefs.CameraIp, address, 4), 0);
    EXPECT_TRUE(Preferences.SecurityPrefs.CheckPassword(password));
    EXPECT_EQ(Preferences.SecurityPrefs.AskOnOpen, 1);
    EXPECT_EQ(Preferences.AlarmLimits, AlarmLimits{});

    // The save writes a whole file and keeps the cut one as the backup.
    ASSERT_TRUE(Preferences.SaveToFile(SettingsFileName()));
    EXPECT_EQ(home.Read("QUIRN.cfg.bak"), cut);
    EXPECT_EQ(home.Read("QUIRN.cfg").size(), whole.size());
}
