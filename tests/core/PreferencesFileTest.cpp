// The settings file layout, checked with byte vectors at chosen offsets, and
// the reader's behaviour on damaged and hostile files.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/Preferences.h"
#include "platform/base/Files.h"
#include "tests/support/TempDir.h"

namespace {

std::string Hex(const std::string& bytes, std::size_t offset, std::size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = offset; i < offset + n && i < bytes.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += digits[byte(bytes[i]) >> 4];
        out += digits[byte(bytes[i]) & 15];
    }
    return out;
}

void PutI32(std::string& bytes, std::size_t offset, std::int32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[offset + i] = char(std::uint32_t(v) >> (8 * i));
}

bool Load(TPreferences& p, const std::string& bytes)
{
    return p.LoadFromBytes(reinterpret_cast<const byte*>(bytes.data()), bytes.size());
}

std::string DefaultImage()
{
    TPreferences p;
    return p.SaveToBytes();
}

std::vector<TColor> Ramp(TColor base)
{
    std::vector<TColor> c(256);
    for (int i = 0; i < 256; ++i) c[i] = base + TColor(i);
    return c;
}

// Every block of a freshly loaded object equals that of a default one.
void ExpectDefaults(TPreferences& p)
{
    EXPECT_EQ(p.SaveToBytes(), DefaultImage());
    for (int i = 0; i < WindowLayoutCount; ++i) EXPECT_EQ(p.WindowLayoutPrefs[i], DefaultWindowPlacement(i));
}

}  // namespace

TEST(PreferencesFile, DefaultFileIs5855BytesWithTheDocumentedBlocks)
{
    std::string f = DefaultImage();
    ASSERT_EQ(f.size(), 5855u);
    EXPECT_EQ(f.substr(0, 16), "QM2QUIRN02.29.03");
    EXPECT_EQ(Hex(f, 16, 7), "01 00 01 01 00 00 00");  // GeneralPrefs
    // Kernel 1 at 23: identity, the centre weight (element 12) at 23 + 48.
    EXPECT_EQ(Hex(f, 23, 4), "00 00 00 00");
    EXPECT_EQ(Hex(f, 71, 4), "01 00 00 00");
    EXPECT_EQ(Hex(f, 271, 4), "01 00 00 00");  // kernel 3's centre
    // ConnectionPrefs at 323, all 76 bytes.
    EXPECT_EQ(Hex(f, 323, 76),
              "00 0a 00 0a 1a 00 00 00 a3 0f 00 00 01 01 01 00 02 00 00 00 64 00 00 00 "
              "01 00 00 00 00 00 f0 41 01 00 00 00 64 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 c8 42 01 01 00 00 00 00 00 00 00 00 80 3f 00 00 80 3f 00 00 00 00 "
              "00 00 00 00");
    // Window layout at 399: the main window, then the first tool window.
    EXPECT_EQ(Hex(f, 399, 20), "00 00 00 00 00 00 00 00 00 04 00 00 00 03 00 00 01 01 00 00");
    EXPECT_EQ(Hex(f, 419, 20), "46 00 00 00 46 00 00 00 64 00 00 00 64 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(f, 539, 20), "be 00 00 00 be 00 00 00 64 00 00 00 64 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(f, 559, 4), "00 00 00 00");             // palette count
    EXPECT_EQ(f.substr(563, 72), std::string(72, '\0'));  // SecurityPrefs
    EXPECT_EQ(Hex(f, 635, 4), "00 00 00 00");             // language
    EXPECT_EQ(f.substr(639, 2048 + 512), std::string(2560, '\0'));
    // PrintPrefs at 3199: option bytes, texts, page options and the A4 page.
    EXPECT_EQ(Hex(f, 3199, 16), "00 00 01 01 01 01 01 01 01 01 01 01 01 01 01 01");
    EXPECT_EQ(f.substr(3215, 1280), std::string(1280, '\0'));
    EXPECT_EQ(Hex(f, 4495, 20), "01 01 00 00 00 00 00 00 00 00 00 00 d2 00 00 00 29 01 00 00");
    EXPECT_EQ(f.substr(4515, 16), std::string(16, '\0'));  // ExtSensorPrefs
    // FireCalcPrefs at 4531: the substance, then the eight floats at 4787.
    EXPECT_EQ(f.substr(4531, 256), std::string(256, '\0'));
    EXPECT_EQ(Hex(f, 4787, 32),
              "00 00 80 3f 00 e0 29 44 a8 7c 37 4c 6f 12 03 3b 00 00 80 3f "
              "ff ff 7f 7f ff ff 7f 7f ff ff 7f 7f");
    EXPECT_EQ(f.substr(4819, 1024), std::string(1024, '\0'));  // device configuration folder
    EXPECT_EQ(Hex(f, 5843, 12), "ff ff 7f 7f ff ff 7f 7f 00 00 00 00");
}

TEST(PreferencesFile, PalettesSitBetweenLayoutAndSecurity)
{
    TPreferences p;
    for (int i = 0; i < 3; ++i) {
        std::vector<TColor> c = Ramp(0x00102000u * TColor(i + 1));
        p.AddPalette(c.data(), "Iron " + std::to_string(i), std::uint16_t(1000 + i));
    }
    p.SecurityPrefs.AskOnRun = 1;
    p.Language = 2;
    p.AlarmLimits.Low = -5.0f;
    std::string f = p.SaveToBytes();
    ASSERT_EQ(f.size(), 9119u);
    EXPECT_EQ(Hex(f, 559, 4), "03 00 00 00");
    // Entry 1: colour 0 and 255, the name at byte 1024, the id at 1072.
    const std::size_t e1 = 563 + 1088;
    EXPECT_EQ(Hex(f, e1, 4), "00 40 20 00");
    EXPECT_EQ(Hex(f, e1 + 1020, 4), "ff 40 20 00");
    EXPECT_EQ(f.substr(e1 + 1024, 7), std::string("Iron 1\0", 7));
    EXPECT_EQ(f.substr(e1 + 1031, 41), std::string(41, '\0'));
    EXPECT_EQ(Hex(f, e1 + 1072, 16), "e9 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    const std::size_t P = 563 + 3 * 1088;
    EXPECT_EQ(Hex(f, P, 8), "01 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(f, P + 72, 4), "02 00 00 00");
    EXPECT_EQ(Hex(f, P + 5280, 4), "00 00 a0 c0");

    TPreferences q;
    ASSERT_TRUE(Load(q, f));
    ASSERT_EQ(q.PaletteCount(), 3);
    EXPECT_STREQ(q.Palettes[2].Name, "Iron 2");
    EXPECT_EQ(q.Palettes[2].Id, 1002);
    EXPECT_EQ(q.Palettes[1].Colours[255], 0x002040FFu);
    EXPECT_EQ(q.SaveToBytes(), f);
}

TEST(PreferencesFile, EveryBlockSurvivesASaveAndALoad)
{
    TempDir dir;
    TPreferences p;
    p.GeneralPrefs.TempUnit = 2;
    p.GeneralPrefs.SaveOnExit = 0;
    p.FilterKernels[1].Weights[3] = -7;
    p.ConnectionPrefs.LinkType = 1;
    p.ConnectionPrefs.CameraIp[3] = 99;
    p.ConnectionPrefs.LampDelay[1] = 12.5f;
    p.WindowLayoutPrefs[3] = {1, 2, 300, 400, 0, 1};
    std::vector<TColor> c = Ramp(0x10);
    p.AddPalette(c.data(), "Grey", 7);
    p.SecurityPrefs.AskOnSave = 1;
    p.Language = -1;
    p.AddRecentFile("/data/a.vpr");
    p.AddRecentFile("/data/b.vpr");
    std::strcpy(p.ReportTemplateName, "/data/report.doc");
    p.PrintPrefs.PrintType = 3;
    std::strcpy(p.PrintPrefs.InfoLines[2], "Line three");
    p.PrintPrefs.PageHeight = 280;
    p.ExtSensorPrefs.DeviceType = 1;
    p.ExtSensorPrefs.SensorType4018 = 6;
    std::strcpy(p.FireCalcPrefs.Substance, "Heptane");
    p.FireCalcPrefs.Calculate();
    std::strcpy(p.DeviceConfigFolder, "/data/devices");
    p.AlarmLimits.High = 80.0f;
    p.AlarmLimits.HighType = 1;

    const std::string name = dir.File("all.cfg");
    ASSERT_TRUE(p.SaveToFile(name));
    EXPECT_EQ(FileSize(name), 5855 + 1088);

    TPreferences q;
    ASSERT_TRUE(q.LoadFromFile(name));
    EXPECT_EQ(q.SaveToBytes(), p.SaveToBytes());
    EXPECT_EQ(q.WindowLayoutPrefs[3], p.WindowLayoutPrefs[3]);
    EXPECT_STREQ(q.RecentFiles[0], "/data/b.vpr");
    EXPECT_STREQ(q.PrintPrefs.InfoLines[2], "Line three");
    EXPECT_EQ(q.AlarmLimits, p.AlarmLimits);
    EXPECT_EQ(q.FireCalcPrefs.TotalEnergy, p.FireCalcPrefs.TotalEnergy);
}

TEST(PreferencesFile, AChangedSignatureByteGivesDefaultsAndFalse)
{
    TPreferences good;
    good.GeneralPrefs.TempUnit = 1;
    good.Language = 1;
    std::string f = good.SaveToBytes();
    for (std::size_t at : {0u, 8u, 12u, 15u}) {
        std::string bad = f;
        bad[at] = char(bad[at] ^ 0x01);
        TPreferences p;
        p.GeneralPrefs.DistUnit = 3;
        EXPECT_FALSE(Load(p, bad)) << at;
        ExpectDefaults(p);
    }
}

// A file that only ends early gives every block it holds whole and the
// defaults for the others; a malformed one (a palette count the rest cannot
// hold) gives the defaults for every block.
TEST(PreferencesFile, AFileCutShortKeepsItsWholeBlocks)
{
    TPreferences src;
    src.GeneralPrefs.TempUnit = 2;
    src.ConnectionPrefs.TcpPort = 5000;
    src.WindowLayoutPrefs[3] = {10, 20, 300, 400, 0, 1};
    const TColor colours[256] = {};
    ASSERT_TRUE(src.AddPalette(colours, "mine", 1000));
    src.SecurityPrefs.AskOnPrint = 1;
    src.AddRecentFile("/data/a.vpr");
    src.AlarmLimits.Low = 3.0f;
    const std::string f = src.SaveToBytes();
    ASSERT_EQ(f.size(), 5855u + 1088u);
    const std::size_t P = 563 + 1088;

    struct Cut {
        std::size_t size;
        int general, port;  // kept values, else defaults
        bool layout, palettes, security, recent;
    };
    const TPreferences defaults;
    const int dt = defaults.GeneralPrefs.TempUnit, dp = defaults.ConnectionPrefs.TcpPort;
    const Cut cuts[] = {
        {0, dt, dp, false, false, false, false},
        {9, dt, dp, false, false, false, false},   // inside the signature
        {22, dt, dp, false, false, false, false},  // inside the first block
        {23, 2, dp, false, false, false, false},
        {398, 2, dp, false, false, false, false},    // one byte short of the connection
        {558, 2, 5000, false, false, false, false},  // one byte short of the layout
        {559, 2, 5000, true, false, false, false},
        {600, 2, 5000, true, false, false, false},  // inside the palette array
        {P, 2, 5000, true, true, false, false},
        {P + 72 + 4 + 100, 2, 5000, true, true, true, false},
        {f.size() - 1, 2, 5000, true, true, true, true},  // the last block cut by one byte
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.size);
        TPreferences p;
        p.GeneralPrefs.DistUnit = 3;
        bool cutShort = false;
        EXPECT_FALSE(p.LoadFromBytes(reinterpret_cast<const byte*>(f.data()), c.size, &cutShort));
        EXPECT_TRUE(cutShort);
        EXPECT_EQ(p.GeneralPrefs.TempUnit, c.general);
        EXPECT_EQ(p.GeneralPrefs.DistUnit, defaults.GeneralPrefs.DistUnit);
        EXPECT_EQ(p.ConnectionPrefs.TcpPort, c.port);
        EXPECT_EQ(p.WindowLayoutPrefs[3] == src.WindowLayoutPrefs[3], c.layout);
        EXPECT_EQ(p.PaletteCount(), c.palettes ? 1 : 0);
        EXPECT_EQ(p.SecurityPrefs.AskOnPrint, c.security ? 1 : 0);
        EXPECT_EQ(std::string(p.RecentFiles[0]), c.recent ? "/data/a.vpr" : "");
        EXPECT_EQ(p.AlarmLimits, defaults.AlarmLimits);
    }

    // Malformed: a palette count whose entries are no palettes, another
    // signature; the same with the file cut.
    std::string badCount = f;
    PutI32(badCount, 559, 3);
    std::string otherSignature = f;
    otherSignature[3] = 'X';
    for (const std::string& file : {badCount, otherSignature, otherSignature.substr(0, 9)}) {
        TPreferences p;
        p.GeneralPrefs.DistUnit = 3;
        bool cutShort = true;
        EXPECT_FALSE(p.LoadFromBytes(reinterpret_cast<const byte*>(file.data()), file.size(), &cutShort));
        EXPECT_FALSE(cutShort);
        ExpectDefaults(p);
    }
    TPreferences whole;
    bool cutShort = true;
    EXPECT_TRUE(whole.LoadFromBytes(reinterpret_cast<const byte*>(f.data()), f.size(), &cutShort));
    EXPECT_FALSE(cutShort);
    EXPECT_EQ(whole.AlarmLimits.Low, 3.0f);
}

TEST(PreferencesFile, HostilePaletteCountsAndTextFieldsStayInBounds)
{
    const std::string f = DefaultImage();
    for (std::int32_t count : {-1, INT32_MIN, 5, 1 << 20, INT32_MAX}) {
        std::string bad = f;
        PutI32(bad, 559, count);
        TPreferences p;
        EXPECT_FALSE(Load(p, bad)) << count;
        EXPECT_EQ(p.PaletteCount(), 0) << count;
    }
    // Text fields without their zero are cut inside their field; a recent
    // file's name without its zero is a cut path and left out of the list.
    std::string open = f;
    std::memset(open.data() + 639, 'A', 2048 + 512);  // recent files and report template
    std::memset(open.data() + 563 + 8, 'p', 64);      // password field
    std::memset(open.data() + 4531, 'S', 256);        // substance
    TPreferences q;
    ASSERT_TRUE(Load(q, open));
    for (const auto& name : q.RecentFiles) EXPECT_EQ(name[0], '\0');
    EXPECT_EQ(std::strlen(q.ReportTemplateName), 511u);
    EXPECT_EQ(std::strlen(q.FireCalcPrefs.Substance), 255u);
    EXPECT_EQ(std::strlen(q.SecurityPrefs.Password), 63u);
    std::string again = q.SaveToBytes();
    EXPECT_EQ(again[639 + 255], '\0');
    EXPECT_EQ(again.substr(563 + 8, 4), "$Q1$");  // the cut legacy password is saved hashed
}

// The recent files at offset 639, eight fields of 256 bytes: a name that
// fills its field without its zero, or that grows past it when read as
// Windows-1250, is left out and the names after it move up; an empty name
// still ends the list.
TEST(PreferencesFile, RecentFilesLeaveOutNamesTheirFieldCutShort)
{
    const struct {
        const char* what;
        std::vector<std::string> fields;
        std::vector<std::string> listed;
    } cases[] = {
        {"a name without its zero", {"/a", std::string(256, 'x'), "/c"}, {"/a", "/c"}},
        {"Windows-1250 letters that need 510 bytes", {std::string(255, '\xe9'), "/b"}, {"/b"}},
        {"a Windows-1250 letter that needs one byte past the field",
         {"/" + std::string(253, 'x') + "\xe9", "/b"},
         {"/b"}},
        {"Windows-1250 letters that fit", {"/" + std::string(100, '\xe9')}, {"/" + [] {
             std::string s;
             for (int i = 0; i < 100; ++i) s += "\xc3\xa9";
             return s;
         }()}},
        {"an empty name ends the list", {"/a", "", "/c"}, {"/a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string image = DefaultImage();
        for (std::size_t i = 0; i < c.fields.size(); ++i) image.replace(639 + 256 * i, c.fields[i].size(), c.fields[i]);
        TPreferences p;
        ASSERT_TRUE(Load(p, image));
        std::vector<std::string> listed;
        for (const auto& name : p.RecentFiles)
            if (name[0]) listed.push_back(name);
        EXPECT_EQ(listed, c.listed);
    }
}

TEST(PreferencesFile, AFailedLoadKeepsTheFileAsBakBeforeTheSaveReplacesIt)
{
    TempDir dir;
    const std::string name = dir.File("QUIRN.cfg");
    const std::string damaged = DefaultImage().substr(0, 3000);
    dir.Write("QUIRN.cfg", damaged);

    TPreferences p;
    EXPECT_FALSE(p.LoadFromFile(name));
    EXPECT_FALSE(FileExists(name + ".bak"));  // loading alone writes nothing
    ASSERT_TRUE(p.SaveToFile(name));
    EXPECT_EQ(dir.Read("QUIRN.cfg.bak"), damaged);
    EXPECT_EQ(FileSize(name), 5855);

    // Once replaced, later saves leave the backup alone.
    dir.Write("QUIRN.cfg.bak", "kept");
    ASSERT_TRUE(p.SaveToFile(name));
    EXPECT_EQ(dir.Read("QUIRN.cfg.bak"), "kept");

    // A good file and a missing file make no backup.
    TempDir other;
    TPreferences q;
    EXPECT_FALSE(q.LoadFromFile(other.File("QUIRN.cfg")));
    ASSERT_TRUE(q.SaveToFile(other.File("QUIRN.cfg")));
    EXPECT_TRUE(q.LoadFromFile(other.File("QUIRN.cfg")));
    ASSERT_TRUE(q.SaveToFile(other.File("QUIRN.cfg")));
    EXPECT_FALSE(FileExists(other.File("QUIRN.cfg.bak")));
}

TEST(PreferencesFile, AFailedSaveReportsFalseAndKeepsTheOldFile)
{
    TempDir dir;
    TPreferences p;
    EXPECT_FALSE(p.SaveToFile(dir.File("missing/QUIRN.cfg")));
    // The target is a folder: nothing can replace it.
    ASSERT_TRUE(ForceDirectories(dir.File("QUIRN.cfg")));
    EXPECT_FALSE(p.SaveToFile(dir.File("QUIRN.cfg")));
    EXPECT_TRUE(DirectoryExists(dir.File("QUIRN.cfg")));
}

TEST(PreferencesFile, SettingsFileLivesInTheUserFolder)
{
    const char* home = std::getenv("QUIRN_HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(SettingsFileName(), IncludeTrailingPathDelimiter(home) + "QUIRN.cfg");
}
