// The English language source that ships with the program.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/text/LanguageList.h"
#include "core/text/LanguageStart.h"
#include "core/text/NameTables.h"
#include "core/text/ProgramTextIds.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempDir.h"

namespace {

// Checks the shipped English language source against the code that relies on it. Each test loads
// the source into its own VLanguageList and walks the entries by index to collect their ids. Those
// ids are then compared with a compiled copy, with the ids of the name tables, or with
// ProgramTextIds. The last test also empties the shared LanguageList, so that LanguageStartText
// has to find its words without a loaded language.
std::string SourceFile() { return std::string(QuirnSourceDir()) + "/lang/QUIRN.lang.src"; }

}  // namespace

TEST(LanguageSource, IdsIncreaseAndCompileIntoAValidLanguageFile)
{
    TempDir dir;
    ScriptedUi ui;
    VLanguageList source;
    ASSERT_TRUE(source.LoadFromFile(SourceFile(), false)) << SourceFile();
    EXPECT_EQ(source.GetLangCount(), 1);
    EXPECT_STREQ(source.GetLangName(0), "English");

    std::set<int> ids;
    for (int i = 0; i < source.GetEntryCount(); ++i) {
        int id = source.GetEntryId(i);
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " appears twice";
        // The set also catches a repeat that is not next to its twin, which the comparison with
        // the previous id would report only as a wrong order.
        if (i > 0) {
            EXPECT_GT(id, source.GetEntryId(i - 1)) << "id " << id << " out of order";
        }
    }

    ASSERT_TRUE(source.SaveToFile(dir.File("QUIRN.lang")));
    VLanguageList compiled;
    ASSERT_TRUE(compiled.LoadFromFile(dir.File("QUIRN.lang")));
    // The message is evaluated only on failure, so boxes[0] is not read while the list is empty.
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    ASSERT_EQ(compiled.GetEntryCount(), source.GetEntryCount());
    for (int i = 0; i < source.GetEntryCount(); ++i) {
        // Texts are looked up by id, not by index, so this also proves that each id survives
        // compiling.
        int id = source.GetEntryId(i);
        EXPECT_STREQ(compiled.GetText(id, 0), source.GetText(id, 0));
    }
}

TEST(LanguageSource, HoldsTheTextsOfTheCoreHelpers)
{
    VLanguageList source;
    ASSERT_TRUE(source.LoadFromFile(SourceFile(), false));
    std::set<int> ids;
    for (int i = 0; i < source.GetEntryCount(); ++i) ids.insert(source.GetEntryId(i));
    std::set<int> needed = {210019};
    // Each table's ids run in steps of 10 from its base: index 2 here needs 201039.
    for (int i = 0; i < AreaKindCount; ++i) needed.insert(201019 + 10 * i);
    for (int i = 0; i < MonthCount; ++i) needed.insert(202019 + 10 * i);
    for (int i = 0; i < FilterCount; ++i) needed.insert(203019 + 10 * i);
    for (int id : needed) EXPECT_TRUE(ids.count(id)) << "missing text id " << id;
}

TEST(LanguageSource, TheProgramKnowsItsTextIdsAndItsStartWordsInEnglish)
{
    VLanguageList source;
    ASSERT_TRUE(source.LoadFromFile(SourceFile(), false));
    std::vector<int> ids;
    for (int i = 0; i < source.GetEntryCount(); ++i) ids.push_back(source.GetEntryId(i));
    // Vectors compare in order, so a text added to the source needs its id at the same place in
    // ProgramTextIds.
    EXPECT_EQ(std::vector<int>(ProgramTextIds().begin(), ProgramTextIds().end()), ids);
    EXPECT_TRUE(HoldsProgramTexts(source));

    // Without a language that holds them, the start's words are the source's
    // English ones.
    LanguageList.Clear();
    LanguageStart start;
    // With all three flags set, the result holds both paragraphs, the refused source and the
    // damaged file, parted by an empty line.
    start.Loaded = start.SourceRefused = start.Damaged = true;
    auto text = [&](int id) { return std::string(source.GetText(id, 0)); };
    const std::pair<SourceFault, std::string> reasons[] = {{SourceFault::Folder, text(123329)},
                                                           {SourceFault::Unreadable, text(123339)}};
    for (const auto& [fault, reason] : reasons) {
        start.Fault = fault;
        EXPECT_EQ(LanguageStartText(start, "S", "F"), text(123269) + "\nS\n" + reason + "\n" + text(123279) +
                                                          "\n\n" + text(123289) + "\nF\n" + text(123299));
    }
    // An incomplete source can give two reasons, each on its own line, the missing count before
    // the repeated ids.
    start.Fault = SourceFault::Incomplete;
    start.MissingTexts = 2;
    start.RepeatedIds = {101001};
    std::string lacks = text(123309), repeated = text(123319);
    // The 2 is the length of the placeholder, "2" the missing count. A text without its
    // placeholder makes replace throw, which fails the test.
    lacks.replace(lacks.find("%1"), 2, "2");
    lacks.replace(lacks.find("%2"), 2, std::to_string(ProgramTextIds().size()));
    repeated.replace(repeated.find("%1"), 2, "101001");
    EXPECT_EQ(LanguageStartText(start, "S", "F"), text(123269) + "\nS\n" + lacks + "\n" + repeated + "\n" +
                                                      text(123279) + "\n\n" + text(123289) + "\nF\n" +
                                                      text(123299));
}
