// The long and the pseudo-localised test languages: each text longer in
// letters outside ASCII, with what the program reads out of a text kept, and
// a source the language file loads whole, entry for entry beside English.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/text/LanguageList.h"
#include "tests/support/LongLanguage.h"
#include "tools/LanguageFixture.h"

namespace {

// Characters, not bytes: the long language's letters take two or three.
std::size_t Characters(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

TEST(LanguageFixture, LongTextsKeepWhatTheProgramReadsOutOfThem)
{
    const struct {
        const char* english;
        const char* long_;
    } cases[] = {
        // The mnemonic's letter stays the key; "&&" is an ampersand.
        {"&File", "&Fîĺéĺé"},
        {"Save &as...", "Šáṽéáṽ &ašš..."},
        {"Copy && paste", "Çöƥýöƥ && ƥášţéáš"},
        // A file filter's patterns and an extension in its text stay.
        {"Projects (*.vpr)|*.vpr|All|*", "Ƥŕöĵéçţšŕöĵé (*.vpr)|*.vpr|Åĺĺĺĺ|*"},
        {"QUIRN.cfg", "ǪÜÎŔÑüî.cfg"},
        {"See www.quirn.example or mail help@quirn.example", "Šéééé www.quirn.example öŕŕ ɱáîĺáî help@quirn.example"},
        // Placeholders, escaped line breaks, digits and punctuation stay.
        {"Zoom 100%, %d.\\r%.1f K", "Žööɱöö 100%, %d.\\r%.1f Ķķ"},
        {"1:1", "1:1"},
        // Accented letters alone would read as a blank line.
        {"OK", "ÖĶk"},
        {"Name\tDate", "Ñáɱéáɱ\tĎáţéát"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LongText(c.english), c.long_) << c.english;
}

TEST(LanguageFixture, LongLanguageLoadsEveryTextLongerBesideEnglish)
{
    // English alone, for its count of entries.
    TempDir temp;
    temp.Write("english.src", [] {
        std::ifstream in(std::string(QuirnSourceDir()) + "/lang/QUIRN.lang.src", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    ASSERT_TRUE(LanguageList.LoadFromFile(temp.File("english.src"), false));
    const int entries = LanguageList.GetEntryCount();
    ASSERT_GT(entries, 2000);

    LoadLongLanguage();
    ASSERT_EQ(LanguageList.GetEntryCount(), entries);
    ASSERT_STREQ(LanguageList.GetLangName(LongLanguage), "Long");
    int longer = 0;
    for (int i = 0; i < entries; ++i) {
        const int id = LanguageList.GetEntryId(i);
        const std::string english = LanguageList.GetText(id, 0), text = LanguageList.GetText(id, LongLanguage);
        ASSERT_EQ(text, LongText(english)) << id;
        std::size_t letters = 0;
        for (char c : english) letters += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // A file filter's patterns and addresses do not grow.
        if (letters == 0 || english.find_first_of("|@") != std::string::npos || english.find("www.") != std::string::npos)
            continue;
        EXPECT_GE(Characters(text), Characters(english) + (letters * 4 + 9) / 10 - 1) << id << " " << english;
        longer += Characters(text) * 10 >= Characters(english) * 13;
    }
    // Most texts are about 40 % longer: short words round up, blanks and
    // punctuation do not grow.
    EXPECT_GT(longer, entries * 9 / 10);
    EXPECT_EQ(LanguageText(101001), LanguageList.GetText(101001, LongLanguage));
    Preferences.Language = 0;
    ApplyLanguageToNameTables();
    EXPECT_EQ(LanguageText(101001), "&File");
}

// The pseudo-localised language grows a text by its length, as
// pseudo-localisation does: a short caption to three times its letters.
TEST(LanguageFixture, PseudoTextsGrowShortCaptionsTheMost)
{
    const struct {
        const char* english;
        std::size_t characters;
    } cases[] = {
        // Up to 10 bytes: three times; the mnemonic's mark and letter stay
        // as they are.
        {"OK", 6},
        {"Close", 15},
        {"&File", 11},
        // Up to 20: twice, words each, blanks as they are.
        {"Selected Areas", 27},
        // Up to 70: by 0.4 of each word, rounded up.
        {"Areas of the image; a click on the box shows or hides an area, always", 95},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Characters(PseudoText(c.english)), c.characters) << c.english;
    // What the program reads out of a text is kept as in the long language.
    EXPECT_EQ(PseudoText("Projects (*.vpr)|*.vpr"), "Ƥŕöĵéçţšŕöĵéçţš (*.vpr)|*.vpr");
    EXPECT_EQ(PseudoText("1:1"), "1:1");
}

// English, the long language and the pseudo-localised one in one source,
// each entry's texts in the order of the language names.
TEST(LanguageFixture, PseudoLanguageLoadsAfterTheLongOne)
{
    TempDir temp;
    temp.Write("three.src", AddPseudoLanguage(LongLanguageSource()));
    ASSERT_TRUE(LanguageList.LoadFromFile(temp.File("three.src"), false));
    ASSERT_EQ(LanguageList.GetLangCount(), 3);
    EXPECT_STREQ(LanguageList.GetLangName(1), "Long");
    EXPECT_STREQ(LanguageList.GetLangName(2), "Pseudo");
    const int entries = LanguageList.GetEntryCount();
    ASSERT_GT(entries, 2000);
    for (int i = 0; i < entries; ++i) {
        const int id = LanguageList.GetEntryId(i);
        const std::string english = LanguageList.GetText(id, 0);
        ASSERT_EQ(LanguageList.GetText(id, 1), LongText(english)) << id;
        ASSERT_EQ(LanguageList.GetText(id, 2), PseudoText(english)) << id;
    }
}
