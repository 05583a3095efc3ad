// The English language source holds every text id the program looks up:
// the ids written in the sources, the main window's computed ids, and the
// ids the windows' own tables give while every window re-texts itself.
#include <QMdiSubWindow>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <cctype>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "shell/EnvironmentForm.h"
#include "shell/MainMenuTable.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/SourceDir.h"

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

// The text without its comments and with every string and character
// literal emptied, lines kept.
std::string CodeOnly(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            if (i < text.size()) out += '\n';
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            for (i += 2; i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'); ++i)
                if (text[i] == '\n') out += '\n';
            ++i;
        } else if (c == '"' || c == '\'') {
            out += c;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

// The name of the call or table whose opening bracket is at text[open]:
// "SetLinkState" for "SetLinkState(", "min" for "std::min<int>(".
std::string CallName(const std::string& text, std::size_t open)
{
    std::size_t end = open;
    if (end > 0 && text[end - 1] == '>') {
        int depth = 0;
        while (end > 0) {
            const char c = text[--end];
            depth += c == '>' ? 1 : c == '<' ? -1 : 0;
            if (depth == 0) break;
        }
    }
    std::size_t begin = end;
    while (begin > 0 && (std::isalnum(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '_')) --begin;
    return text.substr(begin, end - begin);
}

// Ids given whole as an argument of any call, an entry of a braced table, a
// choice or a value assigned: SetLinkState(lsReady, 5510059, StatusGreen),
// Box(ok ? 5511349 : 5511369, flags), {"Hint", 9907186}, id = 5511439;.
// Text ids have six or seven digits and a kind 1..9 in the last; bases of
// computed ids end in 0. Bounds given to min, max and clamp are numbers.
std::vector<int> ArgumentIds(const std::string& source)
{
    const std::string text = CodeOnly(source);
    std::vector<int> ids;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) continue;
        std::size_t end = i;
        while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
        const std::size_t count = end - i;
        std::size_t before = i;
        while (before > 0 && text[before - 1] == ' ') --before;
        std::size_t after = end;
        while (after < text.size() && text[after] == ' ') ++after;
        const bool whole = before > 0 && std::string_view("({,?:=").find(text[before - 1]) != std::string_view::npos &&
                           after < text.size() && std::string_view(")},:;").find(text[after]) != std::string_view::npos;
        const bool digitsOnly = std::all_of(text.begin() + long(i), text.begin() + long(end),
                                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        const bool inWord = i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_');
        if (whole && digitsOnly && !inWord && (count == 6 || count == 7) && text[end - 1] != '0') {
            // The bracket that holds the argument list.
            std::size_t open = before - 1;
            for (int depth = 0; open > 0; --open) {
                const char c = text[open];
                if (c == ')' || c == '}') ++depth;
                if ((c == '(' || c == '{') && depth-- == 0) break;
            }
            const std::string name = CallName(text, open);
            if (name != "min" && name != "max" && name != "clamp") ids.push_back(std::stoi(text.substr(i, count)));
        }
        i = end;
    }
    return ids;
}

// Ids of the lookups with a written id: LanguageText(101001), Text(123029),
// and the ids passed whole to any other call.
std::map<int, std::string> WrittenIds()
{
    std::map<int, std::string> ids;
    for (const char* dir : {"analysis", "camera", "core", "device", "output", "shell", "view"}) {
        const fs::path root = fs::path(QuirnSourceDir()) / dir;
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
                        ids.emplace(*id, entry.path().lexically_relative(QuirnSourceDir()).string());
                }
            for (const int id : ArgumentIds(text))
                ids.emplace(id, entry.path().lexically_relative(QuirnSourceDir()).string());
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
    std::ifstream in(std::string(QuirnSourceDir()) + "/lang/QUIRN.lang.src", std::ios::binary);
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
    // 472 texts; one item's hint is its caption's text.
    EXPECT_EQ(main.size(), 471u);
    used.insert(main.begin(), main.end());
    EXPECT_EQ(Missing(used, source), std::vector<std::string>{});

    // The check notices one lost entry of either kind.
    const int written = used.rbegin()->first;
    EXPECT_EQ(Missing(used, WithoutEntry(source, written)),
              std::vector<std::string>{std::to_string(written) + " (" + used.at(written) + ")"});
    EXPECT_EQ(Missing(used, WithoutEntry(source, 101001)), std::vector<std::string>{"101001 (FileItem)"});
}

TEST(TextIds, IdsPassedToAnyCallAreFound)
{
    const std::string code = R"(
        SetLinkState(lsSetDeviceSettings, 5511119, StatusNavy);
        Box(files == 0 ? 5511359 : camera > files ? 5511329 : 5511319, MB_OK);
        SetState( 3 , 5510189 );
        t.push_back({"RichTextFontNamesCB", P::Hint, 9907186});
        EndCapture(5511059, StatusRed); // SetLinkState(x, 5519999)
        /* Warn(5518889) */ Ask("5517779", '7');
        Fill(AreaKindNames, 201010, languageIndex);
        IntToZeroPaddedStr(int(std::min<std::uint32_t>(s.FileIndex, 999999)), 6);
        if (textId == 5510089) textId = 5511439;
        return n / 1000000 + Id(0x123456) + Id(1234567u) + Id(x1234567);
    )";
    EXPECT_EQ(ArgumentIds(code), (std::vector<int>{5511119, 5511359, 5511329, 5511319, 5510189, 9907186, 5511059,
                                                   5510089, 5511439}));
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
