#pragma once
// The long test language: every English text of the source tree's language
// source about 40 % longer in letters outside ASCII (tools/LanguageFixture.h
// tells how), as the second language "Long" beside English. A window that
// shows every caption whole in it has room for the longer texts of real
// languages.
//
// A test of the whole program writes LongLanguageSource() as the program
// folder's lang/QUIRN.lang.src and chooses Options > Language > Long as a
// user does; any other test calls LoadLongLanguage(), which loads both
// languages and makes the long one current, as LoadEnglishLanguage() loads
// English.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempDir.h"
#include "tools/LanguageFixture.h"

// The index of the long language in its source.
inline constexpr int LongLanguage = 1;

// The source tree's language source with the long language added.
inline std::string LongLanguageSource()
{
    std::ifstream in(std::string(QuirnSourceDir()) + "/lang/QUIRN.lang.src", std::ios::binary);
    return AddLongLanguage(std::string(std::istreambuf_iterator<char>(in), {}));
}

// LanguageList holds English and the long language, compiled as the program
// ships it, and LanguageText and the name tables give the long language.
// Preferences.Language = 0 returns to English.
inline void LoadLongLanguage()
{
    const bool loaded = LanguageList.GetLangCount() == 2 && LanguageList.GetLangName(LongLanguage) &&
                        std::strcmp(LanguageList.GetLangName(LongLanguage), "Long") == 0;
    if (!loaded) {
        TempDir temp;
        temp.Write("QUIRN.lang.src", LongLanguageSource());
        LanguageList.Clear();
        ASSERT_TRUE(LanguageList.LoadFromFile(temp.File("QUIRN.lang.src"), false));
        ASSERT_TRUE(LanguageList.SaveToFile(temp.File("QUIRN.lang")));
        LanguageList.Clear();
        ASSERT_TRUE(LanguageList.LoadFromFile(temp.File("QUIRN.lang")));
        ASSERT_EQ(LanguageList.GetLangCount(), 2);
    }
    FollowSettingsLanguage();
    Preferences.Language = LongLanguage;
    ApplyLanguageToNameTables();
}
