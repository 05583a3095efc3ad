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
        if (SendToRunningInstance(MakeHandOverText(files))) return 0;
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
