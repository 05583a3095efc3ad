// The settings and the language file: the language index after a load, and
// the texts that follow the language of the settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/NameTables.h"
#include "tests/support/TempDir.h"

namespace {

// LanguageList with three languages; emptied again at the end of the test.
class ThreeLanguages : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string body =
            "#English,Deutsch,Cesky\r\n"
            "202019:\r\nJan\r\nJan\r\nLed\r\n"
            "202099:\r\nSep\r\nSept\r\nZ\xC3\xA1\xC5\x99\xC3\xAD\r\n"
            "203019:\r\nNone\r\nKein\r\n\xC5\xBD\xC3\xA1\x64n\xC3\xBD\r\n";
        dir_.Write("QUIRN.lang", body + LanguageChecksum(body.data(), body.size()));
        ASSERT_TRUE(LanguageList.LoadFromFile(dir_.File("QUIRN.lang")));
        ASSERT_EQ(LanguageList.GetLangCount(), 3);
        std::memcpy(areas_, AreaKindNames, sizeof areas_);
        std::memcpy(months_, MonthNames, sizeof months_);
        std::memcpy(filters_, FilterNames, sizeof filters_);
        language_ = Preferences.Language;
        FollowSettingsLanguage();
    }
    void TearDown() override
    {
        SetLanguageIndexSource(nullptr);
        LanguageList.Clear();
        // Every table the language fills goes back, so later tests see the
        // English names whatever ran before them.
        std::memcpy(AreaKindNames, areas_, sizeof areas_);
        std::memcpy(MonthNames, months_, sizeof months_);
        std::memcpy(FilterNames, filters_, sizeof filters_);
        Preferences.Language = language_;
    }

    TempDir dir_;
    char areas_[AreaKindCount][16];
    char months_[MonthCount][4];
    char filters_[FilterCount][32];
    int language_ = 0;
};

}  // namespace

TEST_F(ThreeLanguages, LoadDropsALanguageIndexTheLanguageFileLacks)
{
    struct Case {
        std::int32_t stored, loaded;
    };
    for (Case c : {Case{5, -1}, Case{3, -1}, Case{2, 2}, Case{0, 0}, Case{-1, -1}}) {
        TPreferences p;
        p.Language = c.stored;
        ASSERT_TRUE(p.SaveToFile(dir_.File("lang.cfg")));
        TPreferences q;
        EXPECT_TRUE(q.LoadFromFile(dir_.File("lang.cfg")));
        EXPECT_EQ(q.Language, c.loaded) << c.stored;
    }
    // A failed load gives the default language 0, which the file has.
    TPreferences q;
    EXPECT_FALSE(q.LoadFromFile(dir_.File("missing.cfg")));
    EXPECT_EQ(q.Language, 0);
}

TEST_F(ThreeLanguages, NameTablesAndTextsFollowTheLanguageOfTheSettings)
{
    Preferences.Language = 1;
    ApplyLanguageToNameTables();
    EXPECT_STREQ(MonthNames[8], "Sep");  // "Sept" cut to three characters
    EXPECT_STREQ(FilterNames[0], "Kein");
    EXPECT_EQ(LanguageText(202019), "Jan");

    Preferences.Language = 2;
    ApplyLanguageToNameTables();
    EXPECT_STREQ(MonthNames[0], "Led");
    EXPECT_STREQ(MonthNames[8], "Z\xC3\xA1");  // never half a character
    EXPECT_EQ(LanguageText(203019), "\xC5\xBD\xC3\xA1\x64n\xC3\xBD");
}
