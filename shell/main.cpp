// Program entry: hands the command line to a running instance when there is
// one, else creates the windows and runs the message loop.
#include <cstdio>
#include <exception>

#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "shell/HandOver.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"

int main(int argc, char** argv)
{
    try {
        TApplication app(argc, argv);
        if (SendToRunningInstance(MakeHandOverText(app.Params()))) return 0;
        CreateStartupForms();
        MainForm->CommandLine = app.Params();
        app.Run();
    } catch (const std::exception& e) {
        if (Application)
            ShowException(e);
        else
            std::fprintf(stderr, "QUIRN: %s\n", e.what());
    }
    return 0;
}
