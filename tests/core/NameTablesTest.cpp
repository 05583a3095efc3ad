/*
 * Checks the global name tables for area kinds, months and filters: first their English texts,
 * then what they hold once a language is applied. The second test writes its own language file,
 * loads it into the shared LanguageList and applies a language by its column number. Because the
 * tables are overwritten in place, it copies them before the first change and puts them back at
 * the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/text/LanguageList.h"
#include "core/text/NameTables.h"
#include "tests/support/TempDir.h"

TEST(NameTables, EnglishDefaults)
{
    EXPECT_STREQ(AreaKindNames[0], "Point");
    EXPECT_STREQ(AreaKindNames[7], "Full Frame");
    EXPECT_STREQ(MonthNames[0], "Jan");
    EXPECT_STREQ(MonthNames[11], "Dec");
    EXPECT_STREQ(FilterNames[0], "None");
    EXPECT_STREQ(FilterNames[10], "User 3 Filter");
}

TEST(NameTables, FollowTheLanguageAndAreCutToTheirEntries)
{
    char areas[AreaKindCount][16], months[MonthCount][4], filters[FilterCount][32];
    std::memcpy(areas, AreaKindNames, sizeof areas);
    std::memcpy(months, MonthNames, sizeof months);
    std::memcpy(filters, FilterNames, sizeof filters);

    // With no language loaded the tables keep their texts.
    LanguageList.Clear();
    ApplyLanguageToNameTables(0);
    EXPECT_STREQ(MonthNames[8], "Sep");

    // Each entry is an id line followed by one line per language. In these ids the two digits
    // before the last are the table index plus one: 202099 fills MonthNames[8].
    std::string body =
        "#English,Other\r\n"
        "201019:\r\nPoint\r\nA point name much longer than fifteen\r\n"
        "202099:\r\nSep\r\nSept\r\n"
        "202109:\r\nOct\r\n\xC3\x96kt\r\n"  // "Ökt": the cut keeps whole characters
        "203029:\r\nAverage 3x3\r\nMittelwert 3x3\r\n";
    TempDir dir;
    // The checksum is taken over the body alone and appended behind it.
    dir.Write("QUIRN.lang", body + LanguageChecksum(body.data(), body.size()));
    ASSERT_TRUE(LanguageList.LoadFromFile(dir.File("QUIRN.lang")));
    ApplyLanguageToNameTables(1);
    EXPECT_STREQ(AreaKindNames[0], "A point name mu");
    EXPECT_STREQ(AreaKindNames[1], "");  // unknown id: empty text
    EXPECT_STREQ(MonthNames[8], "Sep");
    EXPECT_STREQ(MonthNames[9], "\xC3\x96k");
    EXPECT_STREQ(FilterNames[1], "Mittelwert 3x3");
    ApplyLanguageToNameTables(0);
    EXPECT_STREQ(FilterNames[1], "Average 3x3");

    LanguageList.Clear();
    std::memcpy(AreaKindNames, areas, sizeof areas);
    std::memcpy(MonthNames, months, sizeof months);
    std::memcpy(FilterNames, filters, sizeof filters);
}
