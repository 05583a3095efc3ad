// The English language source holds every text id the program looks up:
// the ids written in the sources, the main window's computed ids, and the
// ids the windows' own tables give while every window re-texts itself.
#include <QMdiSubWindow>

#include <filesystem>
#include <map>
#include <optional>
#include <cctype>
#include <set>
#include <sstream>

#include "shell/EnvironmentForm.h"
#include "shell/MainMenuTable.h"
#include "tests/shell/ShellFixture.h"

namespace {

namespace fs = std::filesystem;

// The id written as the first argument of a lookup at text[at], if any.
std::optional<int> WrittenId(const std::string& text, std::size_t at)
{
    std::size_t i = at;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t count = i - digits;
    while (i < text.size() && text[i] == ' ') ++i;
    if (count < 6 || count > 7 || i >= text.size() || (text[i] != ')' && text[i] != ',')) return std::nullopt;
    return std::stoi(text.substr(digits, count));
}

// Ids of the lookups with a written id: LanguageText(101001), Text(123029).
std::map<int, std::string> WrittenIds()
{
    std::map<int, std::string> ids;
    for (const char* dir : {"analysis", "camera", "core", "device", "output", "shell", "view"}) {
        const fs::path root = fs::path(QUIRN_SOURCE_DIR) / dir;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            for (const std::string call : {"LanguageText(", "Text(", "GetText("})
                for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                    // Whole names only: SetText( is another function.
                    if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_'))
                        continue;
                    if (const auto id = WrittenId(text, at + call.size()))
                        ids.emplace(*id, entry.path().lexically_relative(QUIRN_SOURCE_DIR).string());
                }
        }
    }
    return ids;
}

// The main window's ids as its table computes them.
std::map<int, std::string> MainWindowIds()
{
    std::map<int, std::string> ids;
    for (const MainItemDef& def : MainMenuItems()) {
        if (def.TextId == 0) continue;
        ids.emplace(def.TextId + 1, def.Name);
        if (def.Texts & txHint) ids.emplace(def.TextId + 2, def.Name);
        if (def.Texts & txButton) ids.emplace(def.TextId + (def.Texts & txButtonHint3 ? 3 : 4), def.Name);
    }
    for (const MainDialogDef& def : MainFileDialogs()) {
        ids.emplace(def.TextId + 7, def.Name);
        ids.emplace(def.TextId + 17, def.Name);
    }
    return ids;
}

std::string EnglishSource()
{
    std::ifstream in(std::string(QUIRN_SOURCE_DIR) + "/lang/QUIRN.lang.src", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<int> SourceIds(const std::string& source)
{
    std::set<int> ids;
    std::istringstream in(source);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.size() < 2 || line.back() != ':') continue;
        line.pop_back();
        if (line.find_first_not_of("0123456789 ") == std::string::npos && line.find_first_of("0123456789") != std::string::npos)
            ids.insert(std::stoi(line));
    }
    return ids;
}

std::vector<std::string> Missing(const std::map<int, std::string>& used, const std::string& source)
{
    const std::set<int> present = SourceIds(source);
    std::vector<std::string> missing;
    for (const auto& [id, where] : used)
        if (!present.count(id)) missing.push_back(std::to_string(id) + " (" + where + ")");
    return missing;
}

std::string WithoutEntry(std::string source, int id)
{
    const std::string key = "\n" + std::to_string(id) + ":";
    const std::size_t at = source.find(key);
    if (at == std::string::npos) return source;
    const std::size_t textEnd = source.find('\n', source.find('\n', at + 1) + 1);
    return source.erase(at, textEnd - at);
}

}  // namespace

TEST(TextIds, EveryWrittenAndComputedIdIsInTheEnglishSource)
{
    const std::string source = EnglishSource();
    std::map<int, std::string> used = WrittenIds();
    ASSERT_GT(used.size(), 100u);
    const std::map<int, std::string> main = MainWindowIds();
    // 458 texts; one item's hint is its caption's text.
    EXPECT_EQ(main.size(), 457u);
    used.insert(main.begin(), main.end());
    EXPECT_EQ(Missing(used, source), std::vector<std::string>{});

    // The check notices one lost entry of either kind.
    const int written = used.rbegin()->first;
    EXPECT_EQ(Missing(used, WithoutEntry(source, written)),
              std::vector<std::string>{std::to_string(written) + " (" + used.at(written) + ")"});
    EXPECT_EQ(Missing(used, WithoutEntry(source, 101001)), std::vector<std::string>{"101001 (FileItem)"});
}

TEST_F(ShellTest, EveryWindowFindsItsTextsInTheEnglishSource)
{
    Start(12);
    MainForm->FileNewItemClick();
    ASSERT_TRUE(EnvironmentForm);
    EnvironmentForm->Show();
    MainForm->ApplyLanguage();
    EnvironmentForm->Hide();
    const std::string log = home.File("QUIRN.lang.log");
    // The language log goes where the process first wrote it.
    if (!FileExists(log)) GTEST_SKIP() << "the language log of this process is elsewhere; run this test alone";
    std::ifstream in(log);
    std::vector<std::string> lost;
    for (std::string line; std::getline(in, line);)
        if (line.find("Index not found") != std::string::npos) lost.push_back(line);
    EXPECT_EQ(lost, std::vector<std::string>{});
}
