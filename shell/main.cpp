// Program entry: hands the command line to a running instance when there is
// one, else creates the windows and runs the message loop.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Folders.h"
#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "shell/HandOver.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"

int main(int argc, char** argv)
{
    MakeUserHomeAbsolute();
    try {
        TApplication app(argc, argv);
        // Names are meant in this process's working folder, which the
        // running instance does not share.
        std::vector<std::string> files;
        for (const auto& name : app.Params()) files.push_back(ExpandFileName(name));
        // The running instance takes each text whole or not at all, so a
        // long list goes as several.
        std::vector<std::string> tooLong;
        const std::vector<std::string> texts = MakeHandOverTexts(files, tooLong);
        std::size_t sent = 0;
        while (sent < texts.size() && SendToRunningInstance(texts[sent])) ++sent;
        if (sent == texts.size() && tooLong.empty()) return 0;
        // What the running instance did not take opens here: a name longer
        // than any the system opens (the open tells the user why), and the
        // texts after one that was not taken.
        if (sent > 0) {
            files = tooLong;
            for (std::size_t i = sent; i < texts.size(); ++i) {
                const std::vector<std::string> names = HandOverTextFiles(texts[i]).value_or(std::vector<std::string>{});
                files.insert(files.end(), names.begin(), names.end());
            }
        }
        CreateStartupForms();
        MainForm->CommandLine = files;
        app.Run();
    } catch (const std::exception& e) {
        if (Application)
            ShowException(e);
        else
            std::fprintf(stderr, "QUIRN: %s\n", e.what());
    }
    return 0;
}
