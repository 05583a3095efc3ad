#pragma once
// Shell tests run in English and in the long test language (the parameter:
// the language's index). The long language lies beside English in the
// program's folder; a test chooses its language from Options > Language, as
// a user chooses it.
#include <QAction>

#include <string>

#include "tests/shell/ShellFixture.h"
#include "tests/support/LongLanguage.h"

template <class Base = ShellTest>
class InLanguages : public Base, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        Base::SetUp();
        this->program.Write("lang/QUIRN.lang.src", LongLanguageSource());
    }

    static void ChooseLanguage(int language)
    {
        const QList<QAction*> languages = MainForm->Submenu("OptionsLanguageItem")->actions();
        ASSERT_EQ(languages.size(), 2);
        languages[language]->trigger();
        ASSERT_EQ(Preferences.Language, language);
    }
};

inline std::string LanguageName(const testing::TestParamInfo<int>& info) { return info.param ? "Long" : "English"; }
