/*
 * Loads small hand-written language files and checks the texts, language names, damage flag and
 * log lines that result. A test writes the bytes into a temporary folder, loads them with or
 * without checksum verification, and then looks texts up by id and language index. Bad input is
 * expected to show in the load result, the damage flag or the log, while ScriptedUi confirms where
 * no message box may appear. The last test works on the process-wide list and language index
 * source, which it resets at its end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "platform/base/Exception.h"
#include "platform/base/Folders.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempDir.h"

namespace {

// The checksum is four hexadecimal digits put directly after the body, with no line break after
// them.
std::string WithChecksum(const std::string& body) { return body + LanguageChecksum(body.data(), body.size()); }

// Finds the log through UserDirectory(), so it takes no path. Callers search the result for one
// line instead of comparing it whole, because other loads and look-ups may have logged too.
std::string LanguageLog()
{
    std::string path = UserDirectory() + "QUIRN.lang.log";
    std::string data;
    FILE* f = std::fopen(path.c_str(), "rb");
    // Without a log the result is empty, so a search for an expected line fails its check
    // normally.
    if (!f) return {};
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    std::fclose(f);
    return data;
}

// The first line names the languages; each id line is then followed by one text per language, in
// the order of the names. The checksum is left off so that a test can append a right or a wrong
// one.
const std::string kTwoLanguages = "#A,B\r\n10:\r\na\r\nb\r\n";

}  // namespace

// A fixed value is needed here: the other tests build their files with the same function the
// loader is checked against, so they would still pass if both changed together.
TEST(LanguageList, ChecksumOfAbc) { EXPECT_EQ(LanguageChecksum("abc", 3), "264A"); }

TEST(LanguageList, TwoLanguagesLookedUpByIndex)
{
    TempDir dir;
    ScriptedUi ui;
    dir.Write("QUIRN.lang", WithChecksum(kTwoLanguages));
    VLanguageList list;
    ASSERT_TRUE(list.LoadFromFile(dir.File("QUIRN.lang")));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(list.GetLangCount(), 2);
    EXPECT_STREQ(list.GetLangName(0), "A");
    EXPECT_STREQ(list.GetLangName(1), "B");
    EXPECT_STREQ(list.GetText(10, 1), "b");
    EXPECT_STREQ(list.GetText(10, 0), "a");
    EXPECT_STREQ(list.GetText(10, -1), "a");
    EXPECT_STREQ(list.GetText(10, 2), "a");  // beyond the names: language 0
    // An unknown id in a loaded list gives an empty string and a log line, whereas a list with
    // nothing loaded gives null.
    EXPECT_STREQ(list.GetText(11, 0), "");
    EXPECT_NE(LanguageLog().find("GetText(): Index not found: 11\r\n"), std::string::npos);

    // Names have no fallback to language 0, unlike texts: an index outside the list gives null.
    EXPECT_EQ(list.GetLangName(2), nullptr);
    EXPECT_EQ(list.GetLangName(-1), nullptr);
    EXPECT_NE(LanguageLog().find("GetLangName(): Language index not found: 2\r\n"), std::string::npos);
}

TEST(LanguageList, EmptyListGivesNull)
{
    VLanguageList list;
    EXPECT_EQ(list.GetText(10, 0), nullptr);
    EXPECT_EQ(list.GetLangCount(), 0);
}

TEST(LanguageList, BadChecksumMarksTheListDamagedAndTheFileStillUsed)
{
    TempDir dir;
    ScriptedUi ui;
    dir.Write("bad.lang", kTwoLanguages + "0000");
    VLanguageList list;
    EXPECT_TRUE(list.LoadFromFile(dir.File("bad.lang")));
    EXPECT_TRUE(list.Damaged());
    // The loader only logs: the start tells the user in words.
    EXPECT_TRUE(ui.boxes.empty());
    std::string sum = LanguageChecksum(kTwoLanguages.data(), kTwoLanguages.size());
    // The log shows the sum as two separate bytes, so the four digits are split: 264A would appear
    // as 26 4A.
    EXPECT_NE(LanguageLog().find("LoadFromFile(): Bad checksum. Read: 00 00  Calculated: " + sum.substr(0, 2) + " " +
                                 sum.substr(2, 2) + "\r\n"),
              std::string::npos);
    EXPECT_STREQ(list.GetText(10, 1), "b");

    // Characters that are no hexadecimal digits count as 0 and are logged.
    dir.Write("bad2.lang", kTwoLanguages + "zz" + sum.substr(2, 2));
    EXPECT_TRUE(list.LoadFromFile(dir.File("bad2.lang")));
    EXPECT_TRUE(list.Damaged());
    EXPECT_NE(LanguageLog().find("LoadFromFile(): Error loading checksum\r\n"), std::string::npos);

    // Each load judges its own file; a source has no checksum to fail.
    dir.Write("good.lang", WithChecksum(kTwoLanguages));
    EXPECT_TRUE(list.LoadFromFile(dir.File("good.lang")));
    EXPECT_FALSE(list.Damaged());
    // These are the same bytes that counted as damaged above; with verification off the wrong
    // digits at the end are not judged.
    EXPECT_TRUE(list.LoadFromFile(dir.File("bad.lang"), false));
    EXPECT_FALSE(list.Damaged());
}

TEST(LanguageList, IdLines)
{
    // Spaces around and between digits are dropped, so "1 2 3:" is 123. A line is no id line
    // without a colon, without digits, with any other character, or with a number too large for an
    // int.
    struct Case {
        const char* line;
        int id;  // -1: no id line
    } cases[] = {
        {"1 2 3:", 123}, {"  42 :", 42}, {"12x:", -1}, {"12", -1}, {":", -1}, {"99999999999:", -1}, {"x1:", -1},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A known entry first, so the file loads even when the line is no id line.
        dir.Write("t.lang", std::string("#E\r\n1:\r\none\r\n") + c.line + "\r\ntext\r\n");
        VLanguageList list;
        ASSERT_TRUE(list.LoadFromFile(dir.File("t.lang"), false));
        if (c.id < 0) {
            // A refused line and the "text" after it are both skipped as stray lines, which leaves
            // just entry 1.
            EXPECT_EQ(list.GetEntryCount(), 1);
        } else {
            ASSERT_EQ(list.GetEntryCount(), 2);
            EXPECT_EQ(list.GetEntryId(1), c.id);
            EXPECT_STREQ(list.GetText(c.id, 0), "text");
        }
    }
}

// Ids are 100, 107, 114 and so on, and each count is searched for every id it holds. The misses
// lie below the first id, just after it, and one step past the last: for 100 entries the last id
// is 793 and the probe is 800.
TEST(LanguageList, SearchFindsEveryEntry)
{
    TempDir dir;
    for (int count : {1, 2, 3, 4, 7, 100}) {
        SCOPED_TRACE(count);
        std::string body = "#E\r\n";
        for (int i = 0; i < count; ++i) body += std::to_string(100 + 7 * i) + ":\r\nt" + std::to_string(i) + "\r\n";
        dir.Write("n.lang", WithChecksum(body));
        VLanguageList list;
        ASSERT_TRUE(list.LoadFromFile(dir.File("n.lang")));
        for (int i = 0; i < count; ++i) EXPECT_EQ(std::string(list.GetText(100 + 7 * i, 0)), "t" + std::to_string(i));
        EXPECT_STREQ(list.GetText(99, 0), "");
        EXPECT_STREQ(list.GetText(101, 0), "");
        EXPECT_STREQ(list.GetText(100 + 7 * count, 0), "");
    }
}

// Ids out of order are logged and sorted: the look-up finds every text.
TEST(LanguageList, BlankAndStrayLinesAreSkippedAndDisorderLoggedAndSorted)
{
    TempDir dir;
    dir.Write("s.lang", "#E,F\r\n\r\n   \r\nstray line\r\n20:\r\ne20\r\nf20\r\n\r\n10:\r\ne10\r\nf10\r\n");
    VLanguageList list;
    ASSERT_TRUE(list.LoadFromFile(dir.File("s.lang"), false));
    ASSERT_EQ(list.GetEntryCount(), 2);
    EXPECT_EQ(list.GetEntryId(0), 10);
    EXPECT_EQ(list.GetEntryId(1), 20);
    EXPECT_STREQ(list.GetText(20, 1), "f20");
    EXPECT_STREQ(list.GetText(10, 1), "f10");
    // Entry positions follow the sorted order, so position 0 is id 10 although the file gives it
    // second.
    EXPECT_STREQ(list.GetEntryText(0, 1), "f10");
    EXPECT_NE(LanguageLog().find("ReloadList(): Invalid index: 10 after index: 20\r\n"), std::string::npos);
}

TEST(LanguageList, EscapedLineBreakRoundTrips)
{
    TempDir dir;
    ScriptedUi ui;
    dir.Write("r.src", "#English,Deutsch\r\n5:\r\nfirst\\rsecond\r\nerste\\r\r\n7:\r\n\r\nleer\r\n");
    VLanguageList list;
    ASSERT_TRUE(list.LoadFromFile(dir.File("r.src"), false));
    // A backslash and r in the file become a space and a carriage return in memory. Saving must
    // take that space away again, or the text would grow with every round trip.
    EXPECT_STREQ(list.GetText(5, 0), "first \rsecond");
    EXPECT_STREQ(list.GetText(5, 1), "erste \r");
    // A blank line directly after an id line is the first language's empty text. Skipping it, as
    // between entries, would move "leer" into the wrong language.
    EXPECT_STREQ(list.GetText(7, 0), "");
    EXPECT_STREQ(list.GetText(7, 1), "leer");

    ASSERT_TRUE(list.SaveToFile(dir.File("QUIRN.lang")));
    std::string body = "#English,Deutsch\r\n5:\r\nfirst\\rsecond\r\nerste\\r\r\n7:\r\n\r\nleer\r\n";
    EXPECT_EQ(dir.Read("QUIRN.lang"), WithChecksum(body));

    VLanguageList again;
    ASSERT_TRUE(again.LoadFromFile(dir.File("QUIRN.lang")));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(again.GetLangCount(), 2);
    EXPECT_STREQ(again.GetLangName(1), "Deutsch");
    EXPECT_STREQ(again.GetText(5, 0), "first \rsecond");
    EXPECT_STREQ(again.GetText(7, 1), "leer");
}

TEST(LanguageList, LineEndsAndEncodings)
{
    TempDir dir;
    dir.Write("lf.src", "#E,P\n1:\none\njeden\n2:\ntwo\n\xB9\n");
    VLanguageList list;
    ASSERT_TRUE(list.LoadFromFile(dir.File("lf.src"), false));
    EXPECT_STREQ(list.GetText(1, 1), "jeden");
    EXPECT_STREQ(list.GetText(2, 0), "two");
    EXPECT_STREQ(list.GetText(2, 1), "\xC4\x85");  // Windows-1250 a-ogonek as UTF-8

    // A stray CR or zero byte ends its text but not its line.
    dir.Write("cr.src", std::string("#E,F\r\n1:\r\na\rjunk\r\nb\0junk\r\n2:\r\nc\r\nd\r\n", 36));
    // The length 36 is passed because the literal holds a zero byte, where the string would
    // otherwise end. Loading into the same list replaces its former entries.
    ASSERT_TRUE(list.LoadFromFile(dir.File("cr.src"), false));
    EXPECT_EQ(list.GetEntryCount(), 2);
    EXPECT_STREQ(list.GetText(1, 0), "a");
    EXPECT_STREQ(list.GetText(1, 1), "b");
    EXPECT_STREQ(list.GetText(2, 1), "d");
}

TEST(LanguageList, HostileFilesStayInsideTheBuffer)
{
    struct Case {
        std::string bytes;
        // Loading succeeds once there is at least one id line: "1:" is enough even without names,
        // while names alone are not.
        bool loads;
    } cases[] = {
        {"", false},
        {"#", false},
        {"1:", true},  // an id line without its text: the entry has an empty text
        {"abc", false},
        {"#A,B", false},
        {"#A,B\r\n", false},
        {"#A,B\r\n10:", true},
        {"#A,B\r\n10:\r\na", true},
        {"#A,B\r\n10:\r\na\r\nb", true},
        {"\\", false},
        {"#A,B\r\n10:\r\nend\\", true},
        {"#A,B\r\n10:\r\nend\\r", true},
        {std::string("#A\0B\r\n10:\r\na\0b\r\n", 16), true},
        {"#,,,,\r\n1:\r\n", true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        ScriptedUi ui;
        dir.Write("h.lang", c.bytes);
        VLanguageList list;
        for (bool verify : {true, false}) {
            bool loaded = list.LoadFromFile(dir.File("h.lang"), verify);
            EXPECT_EQ(loaded, c.loads);
            // Files too short for a checksum always count as damaged.
            if (verify && c.bytes.size() < 4) {
                EXPECT_TRUE(list.Damaged());
            }
            // Runs from one below the first language to one past the last, so both fallbacks are
            // tried on every file.
            for (int i = -1; i <= list.GetLangCount(); ++i) {
                list.GetLangName(i);
                for (int id : {0, 1, 10, 11}) {
                    const char* t = list.GetText(id, i);
                    if (t) {
                        // No text may be longer than the file it came from, which would show a
                        // read running past the end. Escapes don't upset this bound, since two
                        // characters become two.
                        EXPECT_LE(std::string(t).size(), c.bytes.size());
                    }
                }
            }
            EXPECT_TRUE(list.SaveToFile(dir.File("saved.lang")));
        }
        EXPECT_TRUE(ui.boxes.empty());
    }
}

TEST(LanguageList, TruncatedEntryGivesEmptyTexts)
{
    TempDir dir;
    dir.Write("t.lang", "#A,B\r\n10:\r\na");
    VLanguageList list;
    ASSERT_TRUE(list.LoadFromFile(dir.File("t.lang"), false));
    EXPECT_STREQ(list.GetText(10, 0), "a");
    // The file ends before the second language's text, which must come back empty, not null.
    EXPECT_STREQ(list.GetText(10, 1), "");

    dir.Write("n.lang", "#\r\n1:\r\nx\r\n");
    ASSERT_TRUE(list.LoadFromFile(dir.File("n.lang"), false));
    EXPECT_EQ(list.GetLangCount(), 1);
    EXPECT_STREQ(list.GetLangName(0), "");
}

TEST(LanguageList, MissingFileAndFailedSave)
{
    TempDir dir;
    VLanguageList list;
    EXPECT_FALSE(list.LoadFromFile(dir.File("missing.lang")));
    EXPECT_EQ(list.GetText(1, 0), nullptr);
    EXPECT_NE(LanguageLog().find("LoadFromFile(): File reading error\r\n"), std::string::npos);

    dir.Write("ok.lang", WithChecksum(kTwoLanguages));
    ASSERT_TRUE(list.LoadFromFile(dir.File("ok.lang")));
    EXPECT_FALSE(list.SaveToFile(dir.File("no/such/folder/QUIRN.lang")));
    EXPECT_NE(LanguageLog().find("SaveToFile(): File writing error\r\n"), std::string::npos);
    EXPECT_STREQ(list.GetText(10, 1), "b");  // a failed save keeps the texts
}

TEST(LanguageList, HexErrorNamesTheTextInTheCurrentLanguage)
{
    TempDir dir;
    // Both texts begin with a space because the message is the quoted input followed directly by
    // the text.
    dir.Write("h.lang", WithChecksum("#E,X\r\n210019:\r\n is no hex.\r\n ist kein Hex.\r\n"));
    ASSERT_TRUE(LanguageList.LoadFromFile(dir.File("h.lang")));
    try {
        HexTextToInt("1G");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "'1G' is no hex.");
    }
    // Index 1 selects the second language, where the exception above was worded in the first.
    SetLanguageIndexSource([] { return 1; });
    EXPECT_EQ(LanguageText(210019), " ist kein Hex.");
    // The source and the list outlive this test, so both are reset for the tests that run after
    // it.
    SetLanguageIndexSource(nullptr);
    LanguageList.Clear();
    // LanguageText turns the missing text of an empty list into an empty string, where GetText
    // gives null.
    EXPECT_EQ(LanguageText(210019), "");
}
