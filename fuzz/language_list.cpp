// Language files from anywhere: load, look up, save and load the result
// again; and each as the language source at start, beside a good language
// file that a refused source must leave byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/text/LanguageList.h"
#include "core/text/LanguageStart.h"
#include "core/text/ProgramTextIds.h"
#include "platform/base/Files.h"
#include "platform/base/UserInterface.h"

namespace {

class SilentUi : public UserInterface {
public:
    int MessageBox(const std::string&, const std::string&, unsigned) override { return IDOK; }
    void ProcessMessages() override {}
    void Progress(int, int) override {}
};

SilentUi g_ui;
std::string g_dir;
std::string g_good;  // a language file that holds every text of the program

std::string ReadAll(const std::string& name)
{
    std::string data;
    if (!ReadFileToString(name, data)) std::abort();
    return data;
}

void WriteAll(const std::string& name, const std::string& data)
{
    if (!WriteFileReplacing(name, data)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The list reads and writes real files, and its save flushes them to
    // the disk: in memory (/dev/shm) that costs nothing, on a disk it
    // limits the run to some fifty inputs a second.
    const std::string folder = DirectoryExists("/dev/shm") ? "/dev/shm/" : TempFolder();
    std::string pattern = folder + "quirn-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    g_dir = pattern + "/";
    std::atexit([] { std::filesystem::remove_all(g_dir); });
    ::setenv("QUIRN_HOME", g_dir.c_str(), 1);
    SetUserInterface(&g_ui);
    std::string body = "#English\r\n";
    for (int id : ProgramTextIds()) body += std::to_string(id) + ":\r\ntext\r\n";
    g_good = body + LanguageChecksum(body.data(), body.size());
    WriteAll(g_dir + "QUIRN.lang", g_good);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string in = g_dir + "in.lang", out = g_dir + "out.lang";
    {
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!file) std::abort();
    }
    VLanguageList list;
    for (bool verify : {true, false}) {
        list.LoadFromFile(in, verify);
        for (int lang = -1; lang <= list.GetLangCount() && lang < 4; ++lang) {
            list.GetLangName(lang);
            for (int i = 0; i < list.GetEntryCount() && i < 8; ++i) list.GetText(list.GetEntryId(i), lang);
            list.GetText(1, lang);
        }
    }
    if (list.SaveToFile(out)) {
        VLanguageList again;
        again.LoadFromFile(out);
        // The saved file always has a names line, so no languages come back as one.
        if (again.GetEntryCount() != list.GetEntryCount() ||
            again.GetLangCount() != (list.GetLangCount() ? list.GetLangCount() : 1))
            std::abort();
        for (int i = 0; i < list.GetEntryCount() && i < 8; ++i)
            for (int lang = 0; lang < list.GetLangCount(); ++lang)
                if (std::string(list.GetText(list.GetEntryId(i), lang)) != again.GetText(again.GetEntryId(i), lang))
                    std::abort();
    }

    // As the source at start: a refused one leaves the good file as it was
    // and its texts in use; one taken is a language of the program.
    const std::string languageFile = g_dir + "QUIRN.lang";
    const LanguageStart start = LoadStartLanguage(list, in, languageFile);
    if (!start.Loaded || start.Damaged || !HoldsProgramTexts(list)) std::abort();
    if (start.SourceRefused) {
        if (ReadAll(languageFile) != g_good) std::abort();
    } else {
        WriteAll(languageFile, g_good);
    }
    return 0;
}
