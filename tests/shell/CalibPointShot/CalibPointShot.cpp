// The program under a window manager (openbox, started here on the virtual
// display) with keys and clicks made by the X server: in the automatic
// calibration's list two black-body temperatures are added through the
// calibration point dialog, each typed into the dialog as it opens, Enter
// pressed and OK clicked; the list holds both as typed. The first time the
// OK button had the focus when the dialog closed. A picture of the dialog at
// its second opening, the typed digits in its field, is saved. With --long
// the program runs in the long test language, chosen from Options > Language.
// usage: quirn_calib_point_shot <out.png> <user folder> <source folder> [--long]
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/text/Globals.h"
#include "device/AutoCalibForm.h"
#include "device/CalibPointForm.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProgramShot.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/ShotWalk.h"
#include "tests/support/WindowManagerSync.h"
#include "tests/support/XInput.h"

namespace {

Shot::Checks Check;

// Shown, framed by the window manager and the active window.
bool Active(const QWidget* w)
{
    return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() && Shot::Framed(w) &&
           QApplication::activeWindow() == w;
}

using Shot::Step;

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <user folder> <source folder> [--long]", args)) return 2;
    const bool longLanguage = argc > 4 && std::strcmp(argv[4], "--long") == 0;
    Shot::FreshUserFolder(args.Folder);
    const std::string program = longLanguage ? Shot::LongLanguageProgram(args.Folder, args.Source)
                                             : IncludeTrailingPathDelimiter(args.Source);

    TApplication app(argc, argv);
    QProcess wm;
    Shot::XInput input;
    if (!Shot::StartWindowManager(wm) || !input.Usable()) return 1;
    CreateStartupForms();
    ProgramFolder = program;

    TAutoCalibForm* calib = nullptr;
    TCalibPointForm* point = nullptr;
    const auto typedIn = [&point](const char* text) { return point->TempEdit->text() == text; };
    // One opening of the calibration point dialog from the list's Add
    // button: the temperature typed as the dialog comes up, Enter, OK.
    const auto add = [&](const char* digits, const char* shown, const std::string& when, bool picture) {
        return std::vector<Step>{
            {"the automatic calibration is the active window, its Add button where a click reaches it",
             [&] { return Active(calib) && Shot::ClickReaches(calib->PointsAddButton); },
             [&] { input.Click(calib->PointsAddButton); }},
            {"the calibration point dialog is the active window at its " + when + " opening",
             [&] { return Active(point); },
             [&, digits, when] {
                 Check(QApplication::focusWidget() == point->TempEdit,
                       "the temperature field has the focus at the " + when + " opening");
                 input.Type(digits);
             },
             true},
            {std::string("the typed ") + digits + " is in the temperature field", [&, digits] { return typedIn(digits); },
             [&, picture] {
                 if (picture) Check(Shot::GrabFrame(*point).save(QString::fromStdString(args.Out)), "picture saved");
                 input.Key(0xff0d);  // Return
             }},
            {std::string("Enter shows it as ") + shown + ", OK where a click reaches it",
             [&, shown] { return typedIn(shown) && Shot::ClickReaches(point->OkBtn); },
             [&] { input.Click(point->OkBtn); }},
            {"OK closes the dialog", [&] { return !point->isVisible(); }, [] {}},
        };
    };

    Shot::RunStarted(app, wm, [&] {
        if (longLanguage) Shot::ChooseLongLanguage(Check);
        // The started program has the focus, as the user finds it before
        // opening the camera window's automatic calibration.
        MainForm->activateWindow();
        Check(WaitUntil([] { return QApplication::activeWindow() == MainForm; }), "the main window is active");
        calib = AutoCalibForm;
        point = CalibPointForm;
        std::vector<Step> steps = add("27", "27.0", "first", false);
        for (Step& s : add("35", "35.0", "second", true)) steps.push_back(std::move(s));
        steps.push_back({"the list holds the two typed temperatures",
                         [&] { return calib->Points == std::vector<float>{27.0f, 35.0f}; },
                         [&] {
                             for (float t : calib->Points) std::printf("list: %.1f\n", double(t));
                             calib->Hide();
                         }});
        Shot::Walk(Check, std::move(steps));
        // The window opens modally from the camera window; this one returns
        // when the walk hides it.
        calib->ShowModal();
        MainForm->Close();
    });
    return Check.End();
}
