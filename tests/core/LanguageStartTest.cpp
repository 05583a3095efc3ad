// The language at start: a source beside the program is a language only
// when it holds the program's texts; the user's language file survives any
// other source byte for byte, and what happened is told in words.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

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

namespace {

// The program's English source cut into its names line and its records
// (an id line, its text line and the comment lines after them), as
// written.
struct SourceRecords {
    std::string names;
    std::vector<std::string> records;

    SourceRecords()
    {
        std::ifstream in(std::string(QuirnSourceDir()) + "/lang/QUIRN.lang.src", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        const auto lineEnd = [&text](std::size_t at) { return std::min(text.find('\n', at), text.size() - 1) + 1; };
        std::size_t at = lineEnd(0);
        names = text.substr(0, at);
        while (at < text.size()) {
            const std::size_t end = lineEnd(at);
            const std::string line = text.substr(at, end - at);
            const bool id = line.find_first_not_of("0123456789 ") == line.find(':') && line.find(':') > 0 &&
                            line.find(':') + 2 == line.size();
            if (id || records.empty()) {
                const std::size_t recordEnd = lineEnd(end);
                records.push_back(text.substr(at, recordEnd - at));
                at = recordEnd;
            } else {
                records.back() += line;
                at = end;
            }
        }
    }

    std::string Whole() const { return Joined(records); }
    std::string Joined(const std::vector<std::string>& some) const
    {
        std::string text = names;
        for (const std::string& r : some) text += r;
        return text;
    }
};

std::string FirstBytes(const std::string& text, int percent) { return text.substr(0, text.size() * percent / 100); }

std::string ZeroedBytes(std::string text, int percent)
{
    std::fill_n(text.begin(), text.size() * percent / 100, '\0');
    return text;
}

// A source given beside the program: whether it is taken, and for a
// refused one how many ids it repeats (none: it lacks texts).
struct Shape {
    std::string what;
    std::string source;
    bool used = false;
    int missing = 0;
    std::size_t repeated = 0;
};

// The words as a block of the table's file.
std::string Indented(const std::string& text)
{
    std::string out = "    ";
    for (char c : text) out += c == '\n' ? std::string("\n    ") : std::string(1, c);
    return out;
}

std::vector<Shape> SourceShapes()
{
    const SourceRecords src;
    const std::vector<std::string>& r = src.records;
    const int all = int(r.size());
    const std::string whole = src.Whole();
    std::mt19937 random(119);
    std::vector<Shape> shapes;
    shapes.push_back({"the whole source", whole, true});
    for (int percent : {50, 55, 70, 90})
        shapes.push_back({"its first " + std::to_string(percent) + " % of bytes", FirstBytes(whole, percent)});
    const std::size_t kept = std::size_t(all) * 51 / 100;
    shapes.push_back({"its last 51 % of records", src.Joined({r.end() - long(kept), r.end()})});
    std::vector<std::string> some = r;
    std::shuffle(some.begin(), some.end(), random);
    some.resize(kept);
    shapes.push_back({"a random 51 % of its records, shuffled", src.Joined(some)});
    for (int percent : {25, 40})
        shapes.push_back({"its first " + std::to_string(percent) + " % of bytes zeroed", ZeroedBytes(whole, percent)});
    std::vector<std::string> moved = r;
    for (int i : {10, all / 2, all - 30}) std::swap(moved[std::size_t(i)], moved[std::size_t(i) + 7]);
    shapes.push_back({"3 pairs of records out of order", src.Joined(moved), true});
    std::vector<std::string> twice;
    for (const std::string& record : r) {
        twice.push_back(record);
        const std::size_t id = record.find('\n') + 1, text = record.find('\n', id);
        std::string garbage = record.substr(0, text);
        for (std::size_t i = id; i < garbage.size(); ++i) garbage[i] = char('!' + random() % 90);
        twice.push_back(garbage + "\n");
    }
    shapes.push_back({"every record twice, the second garbage", src.Joined(twice), false, 0, r.size()});
    std::string bytes = whole;
    // The last digit of the first id line from each place on.
    for (std::size_t at : {std::size_t(src.names.size()), bytes.size() / 3, bytes.size() / 2, bytes.size() * 4 / 5}) {
        at = bytes.find(":\n", at);
        while (!std::isdigit(static_cast<unsigned char>(bytes[at - 1]))) at = bytes.find(":\n", at + 1);
        bytes[at - 1] = 'x';
    }
    shapes.push_back({"4 id lines with a damaged byte", bytes});
    std::vector<std::string> lines = r;
    for (int i : {100, 1000, 2000}) lines[std::size_t(i)] = lines[std::size_t(i)].substr(0, lines[std::size_t(i)].find('\n') + 1);
    shapes.push_back({"3 text lines left out", src.Joined(lines)});
    std::vector<std::string> empty = r;
    empty[5] = empty[5].substr(0, empty[5].find('\n') + 1) + "\n";
    shapes.push_back({"one text empty", src.Joined(empty)});
    std::vector<std::string> one = r;
    one.insert(one.begin() + 20, r[20]);
    shapes.push_back({"one record twice", src.Joined(one), false, 0, 1});
    shapes.push_back({"random bytes with one text record", RandomBytesWithOneRecord()});
    shapes.push_back({"an empty file", ""});
    return shapes;
}

}  // namespace

// Each shape of a damaged source leaves the user's language file as it was,
// byte for byte and in use, and the start says which source was refused and
// why; a source whole but for the order of its records is taken, sorted.
TEST_F(LanguageStartTest, ASourceReplacesTheLanguageFileOnlyWhenItIsWhole)
{
    const int program = int(ProgramTextIds().size());
    std::FILE* table = std::fopen("language-shapes.md", "w");
    ASSERT_TRUE(table);
    std::fprintf(table, "# Language sources at start\n\nEach source written beside the program over a good "
                        "language file; the file's bytes compared afterwards.\n\n");
    for (const Shape& c : SourceShapes()) {
        SCOPED_TRACE(c.what);
        dir.Write("QUIRN.lang", good);
        dir.Write("QUIRN.lang.src", c.source);
        const LanguageStart start = LoadStartLanguage(LanguageList, Source(), LanguageFile());
        EXPECT_TRUE(start.Loaded);
        EXPECT_FALSE(start.Damaged);
        EXPECT_EQ(start.SourceRefused, !c.used);
        // Every shape compiles to the good file or leaves it: either way
        // its bytes are the good ones and its texts in use.
        const bool kept = dir.Read("QUIRN.lang") == good;
        EXPECT_TRUE(kept);
        EXPECT_EQ(LanguageText(101001), "&File");
        const std::string told = LanguageStartText(start, Source(), LanguageFile());
        if (c.used) {
            EXPECT_EQ(told, "");
        } else {
            EXPECT_EQ(start.Fault, SourceFault::Incomplete);
            if (c.repeated) {
                EXPECT_EQ(start.RepeatedIds.size(), c.repeated);
                EXPECT_EQ(start.MissingTexts, 0);
            } else {
                EXPECT_GT(start.MissingTexts, 0);
                EXPECT_TRUE(start.RepeatedIds.empty());
            }
            EXPECT_EQ(told.rfind(LanguageText(123269) + "\n" + Source() + "\n", 0), 0u) << told;
            EXPECT_NE(told.find(LanguageText(123279)), std::string::npos) << told;
        }
        std::fprintf(table, "## %s\n%s; %d of %d texts missing, %zu ids repeated; the good file %s\n\n%s\n\n",
                     c.what.c_str(), c.used ? "taken" : "refused", start.MissingTexts, program,
                     start.RepeatedIds.size(), kept ? "kept byte for byte" : "CHANGED",
                     told.empty() ? "(nothing told)" : Indented(told).c_str());
        EXPECT_TRUE(ui.boxes.empty());
    }
    std::fclose(table);
    // The words count what is missing and name what is repeated.
    dir.Write("QUIRN.lang.src", SourceRecords().Joined({}));
    LanguageStart start = LoadStartLanguage(LanguageList, Source(), LanguageFile());
    EXPECT_EQ(start.MissingTexts, program);
    const SourceRecords src;
    std::vector<std::string> doubled = {src.records[0], src.records[0], src.records[1]};
    doubled.insert(doubled.end(), src.records.begin() + 1, src.records.end());
    dir.Write("QUIRN.lang.src", src.Joined(doubled));
    start = LoadStartLanguage(LanguageList, Source(), LanguageFile());
    EXPECT_EQ(LanguageStartText(start, Source(), LanguageFile()),
              "This language source was not used:\n" + Source() +
                  "\nThese text ids are in it more than once: 101001, 101002\nThe previous language file is in use.");
}

// A folder, or what cannot be read as a file, in the source's place is a
// refused source too, told the same way.
TEST_F(LanguageStartTest, AFolderOrAnUnreadableSourceIsTold)
{
    const struct {
        const char* what;
        std::function<void()> place;
        const char* words;
    } cases[] = {
        {"a folder", [&] { ASSERT_EQ(mkdir(Source().c_str(), 0755), 0); }, "It is a folder, not a file."},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(Source().c_str(), 0644), 0); }, "It cannot be read as a file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("QUIRN.lang", good);
        c.place();
        const LanguageStart start = LoadStartLanguage(LanguageList, Source(), LanguageFile());
        EXPECT_TRUE(start.Loaded && start.SourceRefused);
        EXPECT_EQ(dir.Read("QUIRN.lang"), good);
        EXPECT_EQ(LanguageText(101001), "&File");
        EXPECT_EQ(LanguageStartText(start, Source(), LanguageFile()),
                  "This language source was not used:\n" + Source() + "\n" + c.words +
                      "\nThe previous language file is in use.");
        std::filesystem::remove(Source());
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
    const std::string program = std::to_string(ProgramTextIds().size());
    const std::string lacks = "It lacks " + std::to_string(ProgramTextIds().size() - 1) + " of the " + program +
                              " texts of this program.";
    EXPECT_EQ(LanguageStartText(start, Source(), LanguageFile()),
              LanguageText(123269) + "\n" + Source() + "\n" + lacks + "\n" + LanguageText(123279) + "\n\n" +
                  damagedWords);

    // A language file that holds no language of the program is no language:
    // nothing is loaded and the words say the program cannot run.
    const std::string fatal = "Language file not found or corrupted !\rApplication could not run !";
    dir.Write("QUIRN.lang", WithChecksum(SourceOfFirstTexts(3)));
    start = LoadStartLanguage(LanguageList, Source(), LanguageFile());
    EXPECT_FALSE(start.Loaded);
    EXPECT_EQ(LanguageText(101001), "");
    EXPECT_EQ(dir.Read("QUIRN.lang"), WithChecksum(SourceOfFirstTexts(3)));
    EXPECT_EQ(LanguageStartText(start, Source(), LanguageFile()),
              "This language source was not used:\n" + Source() + "\n" + lacks + "\n\n" + fatal);
    std::remove(Source().c_str());
    std::remove(LanguageFile().c_str());
    start = LoadStartLanguage(LanguageList, Source(), LanguageFile());
    EXPECT_FALSE(start.Loaded || start.SourceRefused || start.Damaged);
    EXPECT_EQ(LanguageStartText(start, Source(), LanguageFile()), fatal);
    EXPECT_TRUE(ui.boxes.empty());
}
