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
        if (sent == texts.size()) {
            for (const auto& name : tooLong)
                std::fprintf(stderr, "QUIRN: too long a name to hand over to the running program: %s\n", name.c_str());
            return 0;
        }
        // The running instance went away part-way: this one opens the rest.
        if (sent > 0) {
            files = tooLong;
            for (std::size_t i = sent; i < texts.size(); ++i) {
                const std::vector<std::string> lines = SplitHandOverText(texts[i]);
                files.insert(files.end(), lines.begin() + 1, lines.end());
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
