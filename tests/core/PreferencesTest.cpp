// The operations of the settings object: recent files, palettes, copying,
// the password lock and the fire calculation.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/PasswordDigest.h"
#include "core/settings/Preferences.h"
#include "core/settings/TrendSettings.h"
#include "tests/support/TempDir.h"

namespace {

// Entry i is RgbColor(i, i, i), so a colour read back tells which index it came from: index 200
// must give RgbColor(200, 200, 200).
std::vector<TColor> Grey()
{
    std::vector<TColor> c(256);
    for (int i = 0; i < 256; ++i) c[i] = RgbColor(i, i, i);
    return c;
}

// The palettes are appended in the order of the list, which fixes their positions: {1, 1000, 1001}
// puts id 1001 at position 2. They all share the grey colours and differ only in name and id.
void AddPalettes(TPreferences& p, std::initializer_list<std::uint16_t> ids)
{
    std::vector<TColor> c = Grey();
    for (std::uint16_t id : ids) p.AddPalette(c.data(), "P" + std::to_string(id), id);
}

}  // namespace

TEST(Preferences, AddRecentFileMovesAnExistingNameUpAndDropsTheOldest)
{
    TPreferences p;
    // Each added name goes to the front, so the loop counts down: /f/7 is added first and ends
    // last, /f/0 is added last and ends at index 0.
    for (int i = 7; i >= 0; --i) p.AddRecentFile("/f/" + std::to_string(i));
    // Entries are /f/0 .. /f/7, most recent first.
    p.AddRecentFile("/f/3");
    // /f/3 goes from index 3 to index 0. The three entries above it move down by one, those below
    // it stay, and the list of eight loses none.
    const char* moved[] = {"/f/3", "/f/0", "/f/1", "/f/2", "/f/4", "/f/5", "/f/6", "/f/7"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(p.RecentFiles[i], moved[i]) << i;

    // A new name drops the last entry; names differing in case are different
    // files on this system and both stay.
    p.AddRecentFile("/F/0");
    // The list is full, so all entries move down by one and /f/7 falls off the end.
    const char* added[] = {"/F/0", "/f/3", "/f/0", "/f/1", "/f/2", "/f/4", "/f/5", "/f/6"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(p.RecentFiles[i], added[i]) << i;

    // A name the field cannot hold whole is left out; one that just fits is
    // kept whole, the last of its characters too.
    const std::string fits = "/" + std::string(252, 'x') + "\xc3\xa9";
    // One slash, 252 letters and a final character of two bytes make 255 bytes. The cases below
    // lie just one byte above this, so the length has to be exact.
    ASSERT_EQ(fits.size(), 255u);
    // Each of the three has 256 bytes. The last one (1 + 253 + 2) would be split inside its
    // two-byte character if it were cut at 255, so the name must be refused, not shortened, and
    // the list must stay as it was.
    for (const std::string& tooLong : {std::string(256, 'x'), fits + "x", "/" + std::string(253, 'x') + "\xc3\xa9"}) {
        EXPECT_FALSE(p.AddRecentFile(tooLong));
        for (int i = 0; i < 8; ++i) EXPECT_STREQ(p.RecentFiles[i], added[i]) << i;
    }
    EXPECT_TRUE(p.AddRecentFile(fits));
    EXPECT_EQ(p.RecentFiles[0], fits);
    EXPECT_STREQ(p.RecentFiles[1], "/F/0");
    // The longest name must also survive a save and a load, which shows that the stored field
    // holds all 255 bytes.
    TPreferences restarted;
    const std::string bytes = p.SaveToBytes();
    ASSERT_TRUE(restarted.LoadFromBytes(reinterpret_cast<const byte*>(bytes.data()), bytes.size()));
    EXPECT_EQ(restarted.RecentFiles[0], fits);
}

TEST(Preferences, PaletteLookUpAndIds)
{
    TPreferences p;
    // With no palettes there is no first one to fall back on, so the look-up gives null and the
    // colour is 0. Once palettes exist, an unknown id gives the first of them, as checked further
    // down.
    EXPECT_EQ(p.GetPalette(1), nullptr);
    EXPECT_EQ(p.GetPaletteColour(1, 10), 0u);
    EXPECT_EQ(p.NewPaletteId(0), 1000);

    AddPalettes(p, {1, 1000, 1001});
    // 0 is below the user range, so the lowest free id from 1000 up is taken: 1000 and 1001 are in
    // use, which leaves 1002. Asking for 1001 itself ends at the same id.
    EXPECT_EQ(p.NewPaletteId(0), 1002);
    EXPECT_EQ(p.NewPaletteId(1001), 1002);
    // A wanted id that is free and in the range comes back unchanged. One above the range, such as
    // 60000, is brought down to 9999.
    EXPECT_EQ(p.NewPaletteId(5000), 5000);
    EXPECT_EQ(p.NewPaletteId(9999), 9999);
    EXPECT_EQ(p.NewPaletteId(60000), 9999);

    // FindPalette gives a position in Palettes, not an id, and -1 when the id is unknown.
    EXPECT_EQ(p.FindPalette(1001), 2);
    EXPECT_EQ(p.FindPalette(77), -1);
    EXPECT_EQ(p.GetPalette(77), &p.Palettes[0]);  // unknown id: the first palette
    EXPECT_EQ(p.GetPalette(1000), &p.Palettes[1]);
    EXPECT_EQ(p.GetPaletteColour(1000, 200), RgbColor(200, 200, 200));
    EXPECT_EQ(p.GetPaletteColour(1000, 999), RgbColor(255, 255, 255));  // index clamped

    // DeletePalette takes a position, not an id. With three palettes the valid positions are 0 to
    // 2, so 3 and -1 are refused and nothing is removed.
    EXPECT_FALSE(p.DeletePalette(3));
    EXPECT_FALSE(p.DeletePalette(-1));
    EXPECT_EQ(p.PaletteCount(), 3);
    // Position 1 holds id 1000. Removing it moves id 1001 from position 2 to position 1 and frees
    // 1000, so the next new id is 1000 again and not 1002.
    EXPECT_TRUE(p.DeletePalette(1));
    ASSERT_EQ(p.PaletteCount(), 2);
    EXPECT_EQ(p.Palettes[1].Id, 1001);
    EXPECT_EQ(p.NewPaletteId(0), 1000);

    std::vector<TColor> c = Grey();
    // The name of 60 characters is cut to 47. Two palettes were left, so this one lands at
    // position 2.
    p.AddPalette(c.data(), std::string(60, 'n'), 1000);
    EXPECT_EQ(std::string(p.Palettes[2].Name), std::string(47, 'n'));

    EXPECT_FALSE(IsUserPaletteId(999));
    EXPECT_TRUE(IsUserPaletteId(1000));
    EXPECT_TRUE(IsUserPaletteId(9999));
}

// 8999 palettes take the ids 1000 to 9998 and leave a single free one. A search that stopped
// before the upper end of the range would miss it.
TEST(Preferences, NewPaletteIdFillsTheUserRangeUpTo9999)
{
    TPreferences p;
    std::vector<TColor> c = Grey();
    for (int id = 1000; id <= 9998; ++id) p.AddPalette(c.data(), "u", std::uint16_t(id));
    EXPECT_EQ(p.NewPaletteId(0), 9999);
}

TEST(Preferences, CopyTakesEveryBlockButTheWindowLayout)
{
    TPreferences src;
    src.GeneralPrefs.AlwaysMaximize = 1;
    src.FilterKernels[2].Weights[0] = 4;
    src.ConnectionPrefs.SequenceLength = 9;
    // Placement 0 is set in both objects and placement 5 in the source alone. After the assignment
    // the first must still be the target's own and the second still the default, so a layout that
    // was copied shows in either.
    src.WindowLayoutPrefs[0] = {5, 6, 700, 800, 0, 1};
    src.WindowLayoutPrefs[5].Visible = 1;
    AddPalettes(src, {1, 1000});
    // SetPassword may shorten the text it is given, so it needs a variable and not a literal.
    std::string password = "Secret";
    src.SecurityPrefs.SetPassword(password);
    src.Language = 2;
    src.AddRecentFile("/x.vpr");
    std::strcpy(src.ReportTemplateName, "/t.doc");
    src.PrintPrefs.DataRange = 3;
    src.ExtSensorPrefs.CommPort = 4;
    src.FireCalcPrefs.Mass = 3.0f;
    std::strcpy(src.DeviceConfigFolder, "/dev");
    src.AlarmLimits.LowType = 1;

    TPreferences dst;
    dst.WindowLayoutPrefs[0] = {1, 1, 640, 480, 1, 1};
    // Three palettes in the target against two in the source: the assignment has to replace the
    // list, not add to it, so two are expected afterwards.
    AddPalettes(dst, {5, 6, 7});
    dst = src;

    EXPECT_EQ(dst.WindowLayoutPrefs[0], WindowPlacement({1, 1, 640, 480, 1, 1}));
    EXPECT_EQ(dst.WindowLayoutPrefs[5], DefaultWindowPlacement(5));
    // The layout is the one block the assignment leaves alone. Once it is copied by hand,
    // comparing the saved bytes covers the other blocks together, the password field included:
    // hashing is salted, so those bytes agree only if the field itself was copied.
    for (int i = 0; i < WindowLayoutCount; ++i) dst.WindowLayoutPrefs[i] = src.WindowLayoutPrefs[i];
    // With the layout made equal, both objects write the same file.
    EXPECT_EQ(dst.SaveToBytes(), src.SaveToBytes());
    EXPECT_EQ(dst.PaletteCount(), 2);
    EXPECT_TRUE(dst.SecurityPrefs.CheckPassword("Secret"));
}

TEST(Preferences, SetDefaultsResetsEverything)
{
    TPreferences p;
    AddPalettes(p, {1});
    p.WindowLayoutPrefs[2].Left = 1;
    p.Language = 3;
    p.AddRecentFile("/a");
    std::string password = "Secret";
    p.SecurityPrefs.SetPassword(password);
    p.SetDefaults();
    TPreferences fresh;
    // Comparing with the bytes of a new object checks all that is saved at once, so a saved field
    // that SetDefaults forgets shows up here once a test value is set in it above.
    EXPECT_EQ(p.SaveToBytes(), fresh.SaveToBytes());
    EXPECT_EQ(p.WindowLayoutPrefs[2], DefaultWindowPlacement(2));
}

TEST(PasswordLock, PasswordIsStoredHashedAndChecked)
{
    SecurityPrefs s;
    EXPECT_FALSE(s.HasPassword());
    // Without a password the empty text is accepted and any other text is not.
    EXPECT_TRUE(s.CheckPassword(""));
    EXPECT_FALSE(s.CheckPassword("x"));

    std::string password =
        "Tr\xC3\xBC"
        "bung-42";  // UTF-8 text
    EXPECT_TRUE(s.SetPassword(password));
    EXPECT_TRUE(s.HasPassword());
    EXPECT_TRUE(s.IsPasswordHashed());
    // The field has 64 bytes, so the hashed form fills it up to the terminating zero.
    EXPECT_EQ(std::strlen(s.Password), 63u);
    EXPECT_EQ(std::string(s.Password).find("bung"), std::string::npos);
    EXPECT_TRUE(s.CheckPassword(password));
    EXPECT_FALSE(
        s.CheckPassword("tr\xC3\xBC"
                        "bung-42"));  // case-sensitive
    EXPECT_FALSE(s.CheckPassword(""));

    // The same password hashes differently each time (salted).
    SecurityPrefs t;
    t.SetPassword(password);
    EXPECT_STRNE(s.Password, t.Password);

    // 70 characters are cut to the 63 the field can hold. The caller's string is shortened as
    // well, so the caller can see which password is really in force.
    std::string longer(70, 'k');
    s.SetPassword(longer);
    EXPECT_EQ(longer.size(), 63u);  // the argument is cut too
    EXPECT_TRUE(s.CheckPassword(std::string(63, 'k')));

    s.ClearPassword();
    EXPECT_FALSE(s.HasPassword());
    // All 64 bytes are compared, not just the text up to the first zero, so no remainder of the
    // old hash may stay behind an early terminator.
    EXPECT_EQ(std::string(s.Password, 64), std::string(64, '\0'));
    std::string empty;
    s.SetPassword(empty);
    EXPECT_FALSE(s.HasPassword());
}

TEST(PasswordLock, DigestIsPbkdf2AndFieldsStoredEarlierStillUnlock)
{
    // The array has a 17th byte, the terminator, which is not part of the salt. Both calls below
    // therefore pass 16 as the length.
    const unsigned char salt[] = "AbCdEfGhIjKlMnOp";
    // Keys around the hash's block size, and a legacy text longer than it.
    for (std::size_t length : {0u, 1u, 63u, 64u, 65u, 126u})
        for (int iterations : {1, 2, 1000}) {
            SCOPED_TRACE(std::to_string(length) + " bytes, " + std::to_string(iterations) + " iterations");
            // The letter changes with the length (1 gives b, 65 gives n, since 65 % 26 is 13).
            // HMAC with SHA-256 hashes a key longer than 64 bytes before using it, so 65 and 126
            // take another path than 63 and 64.
            const std::string password(length, char('a' + length % 26));
            unsigned char ours[PasswordDigestBytes], openssl[PasswordDigestBytes];
            PasswordDigest(password, salt, 16, iterations, ours);
            // OpenSSL's result is the reference. The assertion stops the test if the call fails,
            // because the array would then hold no digest to compare with.
            ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.data(), int(length), salt, 16, iterations, EVP_sha256(),
                                        int(PasswordDigestBytes), openssl),
                      1);
            EXPECT_EQ(std::memcmp(ours, openssl, PasswordDigestBytes), 0);
        }

    // "OpenSesame" hashed outside the program (600,000 iterations).
    SecurityPrefs s;
    // This fixed field pins the stored format. If the iteration count, the salt's place or the
    // encoding changed, hashes made and read by the same code would still agree, but passwords
    // already stored in users' files would no longer unlock.
    std::strcpy(s.Password, "$Q1$AbCdEfGhIjKlMnOpzawJ+XueRVTTIKsD+7E6jTJEC4wQNehoZHYMWlp4ORY");
    ASSERT_TRUE(s.IsPasswordHashed());
    EXPECT_TRUE(s.CheckPassword("OpenSesame"));
    EXPECT_FALSE(s.CheckPassword("OpenSesamf"));
}

TEST(PasswordLock, SavedFileNeverHoldsThePasswordInClear)
{
    TempDir dir;
    TPreferences p;
    std::string password = "OpenSesame";
    p.SecurityPrefs.SetPassword(password);
    p.SecurityPrefs.AskOnOpen = 1;
    ASSERT_TRUE(p.SaveToFile(dir.File("a.cfg")));
    std::string f = dir.Read("a.cfg");
    EXPECT_EQ(f.find("OpenSesame"), std::string::npos);
    // The security block starts at byte 563 of the file and the password field 8 bytes into it.
    // The marker there shows that the hashed form was written.
    EXPECT_EQ(f.substr(563 + 8, 4), "$Q1$");

    TPreferences q;
    ASSERT_TRUE(q.LoadFromFile(dir.File("a.cfg")));
    EXPECT_TRUE(q.SecurityPrefs.CheckPassword("OpenSesame"));
    EXPECT_FALSE(q.SecurityPrefs.CheckPassword("opensesame"));
    EXPECT_EQ(q.SecurityPrefs.AskOnOpen, 1);
}

TEST(PasswordLock, LegacyPlainPasswordUnlocksAndIsRewrittenHashed)
{
    TempDir dir;
    TPreferences blank;
    std::string f = blank.SaveToBytes();
    f[563] = 1;  // ask before running
    // Nine characters are copied without a terminator; the zero that ends the text is the one
    // already in the blank field.
    std::memcpy(f.data() + 563 + 8, "Legacy-Pw", 9);
    dir.Write("QUIRN.cfg", f);

    TPreferences p;
    ASSERT_TRUE(p.LoadFromFile(dir.File("QUIRN.cfg")));
    EXPECT_TRUE(p.SecurityPrefs.HasPassword());
    EXPECT_FALSE(p.SecurityPrefs.IsPasswordHashed());
    EXPECT_TRUE(p.SecurityPrefs.CheckPassword("Legacy-Pw"));
    EXPECT_FALSE(p.SecurityPrefs.CheckPassword("legacy-pw"));

    // Loading leaves the old plain text in place, and saving is the step that turns it into a
    // hash. The saved file must no longer contain the text but must keep the flag at byte 563.
    ASSERT_TRUE(p.SaveToFile(dir.File("QUIRN.cfg")));
    std::string saved = dir.Read("QUIRN.cfg");
    EXPECT_EQ(saved.find("Legacy-Pw"), std::string::npos);
    EXPECT_EQ(saved.substr(563, 1), std::string(1, '\1'));

    TPreferences q;
    ASSERT_TRUE(q.LoadFromFile(dir.File("QUIRN.cfg")));
    EXPECT_TRUE(q.SecurityPrefs.IsPasswordHashed());
    EXPECT_TRUE(q.SecurityPrefs.CheckPassword("Legacy-Pw"));
}

TEST(PasswordLock, LegacyWindows1250PasswordStillUnlocksAfterTheUpgrade)
{
    // 63 bytes of Windows-1250 that grow beyond the field once decoded.
    SecurityPrefs s;
    // Byte 64 of the field is left alone and ends the text. The 63 bytes decode to 63 characters
    // of two bytes in UTF-8, so the text to compare with has 126 bytes, twice what the field can
    // hold.
    std::memset(s.Password, '\xE8', 63);  // c with caron
    std::string typed;
    for (int i = 0; i < 63; ++i) typed += "\xC4\x8D";
    EXPECT_TRUE(s.CheckPassword(typed));
    // The hash has to be made from the decoded text at its full length. Hashing the raw bytes, or
    // a text cut to the field, would reject the password as the user types it.
    s.UpgradeLegacyPassword();
    EXPECT_TRUE(s.IsPasswordHashed());
    EXPECT_TRUE(s.CheckPassword(typed));
}

TEST(FireCalculation, ComputesBurningTimePowerAndEnergy)
{
    FireCalcPrefs f;
    // The default values are the input. The three results agree with each other: 48100000 divided
    // by 0.735835 is about 65367900.
    ASSERT_TRUE(f.Calculate());
    EXPECT_NEAR(f.BurningTime, 0.735835, 1e-6);
    EXPECT_NEAR(f.AveragePower, 65367903.1, 10.0);
    EXPECT_FLOAT_EQ(f.TotalEnergy, 48100000.0f);
    f.ClearResults();
    EXPECT_EQ(f.BurningTime, FLT_MAX);
}

TEST(FireCalculation, FaultyInputsClearTheResults)
{
    struct Case {
        const char* what;
        // A pointer to a member lets one table spoil a different input in each case.
        float FireCalcPrefs::*field;
        float value;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"density 0", &FireCalcPrefs::Density, 0.0f},
        {"hearth area 0", &FireCalcPrefs::HearthArea, 0.0f},
        {"burning speed 0", &FireCalcPrefs::BurningSpeed, -0.0f},
        {"mass NaN", &FireCalcPrefs::Mass, nan},
        {"heat infinite", &FireCalcPrefs::HeatOfCombustion, INFINITY},
        {"time beyond float", &FireCalcPrefs::HearthArea, 1e-44f},
        {"power beyond float", &FireCalcPrefs::HeatOfCombustion, FLT_MAX},
    };
    for (const Case& c : cases) {
        FireCalcPrefs f;
        // A successful calculation comes first so that the results hold real numbers. Otherwise
        // the FLT_MAX checks below could pass on values that were never cleared.
        ASSERT_TRUE(f.Calculate());
        f.*c.field = c.value;
        EXPECT_FALSE(f.Calculate()) << c.what;
        EXPECT_EQ(f.BurningTime, FLT_MAX) << c.what;
        EXPECT_EQ(f.AveragePower, FLT_MAX) << c.what;
        EXPECT_EQ(f.TotalEnergy, FLT_MAX) << c.what;
    }
}

TEST(Preferences, AlarmLimitsCompareLimitsAndTypes)
{
    AlarmLimits a, b;
    EXPECT_TRUE(a == b);
    b.HighType = 1;
    EXPECT_FALSE(a == b);
    // The objects are made equal again first, so that the lower limit alone makes the difference
    // in the last check.
    b = a;
    b.Low = 20.0f;
    EXPECT_FALSE(a == b);
}

TEST(Preferences, TrendSettingsDefaults)
{
    VTrendSettings t;
    EXPECT_EQ(t.TimeScale, 0);
    EXPECT_EQ(t.ShowGrid, 1);
    EXPECT_EQ(t.SeriesVisible[13], 1);
    EXPECT_EQ(t.SeriesColours[0], 0xFF0000u);
    EXPECT_EQ(t.SeriesColours[13], 0xC0C0C0u);
    EXPECT_EQ(t.FullStart, 0.0);
}
