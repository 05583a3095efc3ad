#pragma once
// The English language file, compiled from the language source of the tree
// the tests were built from, in LanguageList. Tests that empty the list
// (or load another one) may run before, so every fixture asks again rather
// than trusting a load earlier in the process.
#include <gtest/gtest.h>

#include <string>

#include "core/text/LanguageList.h"
#include "tests/support/TempDir.h"
#include "tests/support/SourceDir.h"

inline void LoadEnglishLanguage()
{
    if (LanguageList.GetEntryCount() > 0) return;
    TempDir temp;
    ASSERT_TRUE(LanguageList.LoadFromFile(std::string(QuirnSourceDir()) + "/lang/QUIRN.lang.src", false));
    ASSERT_TRUE(LanguageList.SaveToFile(temp.File("QUIRN.lang")));
    LanguageList.Clear();
    ASSERT_TRUE(LanguageList.LoadFromFile(temp.File("QUIRN.lang")));
}
