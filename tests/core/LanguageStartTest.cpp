// The language at start: a source beside the program is a language only
// when it holds the program's texts; the user's language file survives any
// other source byte for byte, and what happened is told in words.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "core/text/LanguageList.h"
#include "core/text/LanguageStart.h"
#include "core/text/ProgramTextIds.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempDir.h"

namespace {

std::string WithChecksum(const std::string& body) { return body + LanguageChecksum(body.data(), body.size()); }

// A source holding the first `count` texts of the program, each "t<id>".
std::string SourceOfFirstTexts(std::size_t count)
{
    std::string text = "#Test\r\n";
    for (std::size_t i = 0; i < count; ++i) {
        const std::string id = std::to_string(ProgramTextIds()[i]);
        text += id + ":\r\nt" + id + "\r\n";
    }
    return text;
}

// 200,000 random bytes, one line among them reading as a text record.
std::string RandomBytesWithOneRecord()
{
    std::mt19937 random(137);
    std::string bytes(200000, '\0');
    for (char& c : bytes) c = char(random());
    const std::string record = "\r\n101001:\r\ngarbage\r\n";
    bytes.replace(100000, record.size(), record);
    return bytes;
}

class LanguageStartTest : public testing::Test {
protected:
    void SetUp() override
    {
        VLanguageList english;
        ASSERT_TRUE(english.LoadFromFile(std::string(QuirnSourceDir()) + "/lang/QUIRN.lang.src", false));
        ASSERT_TRUE(english.SaveToFile(dir.File("QUIRN.lang")));
        good = dir.Read("QUIRN.lang");
    }
    void TearDown() override { LanguageList.Clear(); }

    std::string Source() const { return dir.File("QUIRN.lang.src"); }
    std::string LanguageFile() const { return dir.File("QUIRN.lang"); }

    TempDir dir;
    ScriptedUi ui;
    std::string good;  // the compiled English language file
};

}  // namespace

TEST_F(LanguageStartTest, ASourceIsALanguageOnlyWhenItHoldsTheProgramsTexts)
{
    const std::size_t half = (ProgramTextIds().size() + 1) / 2;
    std::string oneIdRepeated = "#Test\r\n";
    for (std::size_t i = 0; i < ProgramTextIds().size(); ++i) oneIdRepeated += "101001:\r\nagain\r\n";
    const struct {
        const char* what;
        std::string source;
        bool used;
    } cases[] = {
        {"random bytes with one text record", RandomBytesWithOneRecord(), false},
        {"an empty file", "", false},
        {"one known text many times", oneIdRepeated, false},
        {"one text fewer than half the program's", SourceOfFirstTexts(half - 1), false},
        {"half the program's texts", SourceOfFirstTexts(half), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("QUIRN.lang", good);
        dir.Write("QUIRN.lang.src", c.source);
        const LanguageStart start = LoadStartLanguage(LanguageList, Source(), LanguageFile());
        EXPECT_TRUE(start.Loaded);
        EXPECT_FALSE(start.Damaged);
        EXPECT_EQ(start.SourceRefused, !c.used);
        if (c.used) {
            EXPECT_NE(dir.Read("QUIRN.lang"), good);
            EXPECT_EQ(LanguageText(101001), "t101001");
            EXPECT_EQ(LanguageStartText(start, Source(), LanguageFile()), "");
        } else {
            // The user's language file is kept byte for byte and in use.
            EXPECT_EQ(dir.Read("QUIRN.lang"), good);
            EXPECT_EQ(LanguageText(101001), "&File");
            EXPECT_EQ(LanguageStartText(start, Source(), LanguageFile()),
                      LanguageText(123269) + "\n" + Source() + "\n" + LanguageText(123279));
        }
        EXPECT_TRUE(ui.boxes.empty());
    }
}

TEST_F(LanguageStartTest, ADamagedOrMissingLanguageFileIsToldInWords)
{
    // One byte changed: the checksum tells, the texts are still used.
    std::string damaged = good;
    damaged[damaged.find("&File")] = 'X';
    dir.Write("QUIRN.lang", damaged);
    LanguageStart start = LoadStartLanguage(LanguageList, Source(), LanguageFile());
    EXPECT_TRUE(start.Loaded);
    EXPECT_TRUE(start.Damaged);
    EXPECT_FALSE(start.SourceRefused);
    EXPECT_EQ(LanguageText(101001), "XFile");
    const std::string damagedWords = LanguageText(123289) + "\n" + LanguageFile() + "\n" + LanguageText(123299);
    EXPECT_EQ(LanguageStartText(start, Source(), LanguageFile()), damagedWords);

    // A refused source beside it: both are told, in one text.
    dir.Write("QUIRN.lang.src", RandomBytesWithOneRecord());
    start = LoadStartLanguage(LanguageList, Source(), LanguageFile());
    EXPECT_TRUE(start.Loaded && start.Damaged && start.SourceRefused);
    EXPECT_EQ(dir.Read("QUIRN.lang"), damaged);
    EXPECT_EQ(LanguageStartText(start, Source(), LanguageFile()),
              LanguageText(123269) + "\n" + Source() + "\n" + LanguageText(123279) + "\n\n" + damagedWords);

    // A language file that holds no language of the program is no language:
    // nothing is loaded and the words say the program cannot run.
    const std::string fatal = "Language file not found or corrupted !\rApplication could not run !";
    dir.Write("QUIRN.lang", WithChecksum(SourceOfFirstTexts(3)));
    start = LoadStartLanguage(LanguageList, Source(), LanguageFile());
    EXPECT_FALSE(start.Loaded);
    EXPECT_EQ(LanguageText(101001), "");
    EXPECT_EQ(dir.Read("QUIRN.lang"), WithChecksum(SourceOfFirstTexts(3)));
    const std::string refusedEnglish =
        "This language source was not used: it could not be read, or it does not hold the texts of this program.";
    EXPECT_EQ(LanguageStartText(start, Source(), LanguageFile()), refusedEnglish + "\n" + Source() + "\n\n" + fatal);
    std::remove(Source().c_str());
    std::remove(LanguageFile().c_str());
    start = LoadStartLanguage(LanguageList, Source(), LanguageFile());
    EXPECT_FALSE(start.Loaded || start.SourceRefused || start.Damaged);
    EXPECT_EQ(LanguageStartText(start, Source(), LanguageFile()), fatal);
    EXPECT_TRUE(ui.boxes.empty());
}
