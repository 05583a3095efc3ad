// Windows with the tightest titles under a window manager (openbox, started
// here on the virtual display): the voice-memo panel, the measurement
// parameters and the fire calculator, each with its title bar as the
// manager draws it. Each must be framed, inside the screen and at least as
// wide as its title needs beside the manager's buttons; a picture of each
// frame is saved for a person to look at.
// usage: quirn_titles_shot <folder for the pictures> <work folder> <language source>
#include <QProcess>
#include <QScreen>

#include <cstdio>

#include "analysis/FireCalculateForm.h"
#include "analysis/MeasureParamsForm.h"
#include "analysis/VoiceMemoForm.h"
#include "platform/forms/TitleBar.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/WindowManagerSync.h"

namespace {

Shot::Checks Check;

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<folder for the pictures> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source);
    // The windows are shown once the window manager has announced itself.
    QProcess wm;
    if (!Shot::StartWindowManager(wm)) return 1;
    shot.App.CreateForm(MeasureParamsForm);
    shot.App.CreateForm(VoiceMemoForm);
    shot.App.CreateForm(FireCalculateForm);
    MeasureParamsForm->ApplyLanguage();
    VoiceMemoForm->ApplyLanguage();
    const struct {
        TForm* form;
        const char* file;
    } windows[] = {{VoiceMemoForm, "quirn-voice-memo-title.png"},
                   {MeasureParamsForm, "quirn-measure-params-title.png"},
                   {FireCalculateForm, "quirn-fire-calculator-title.png"}};
    for (const auto& w : windows) {
        const std::string name = w.form->Caption();
        w.form->move(60, 60);
        w.form->Show();
        Check(WaitUntil([&] { return Shot::Framed(w.form); }), name + " is framed");
        Check(w.form->width() >= TitleBarWidth(*w.form), name + " is as wide as its title needs");
        // The manager may frame the window before it settles its place, and
        // draws the frame after it framed the window.
        Shot::WaitSettled(w.form);
        Check(w.form->screen()->availableGeometry().contains(FrameGeometry(w.form)), name + " inside the screen");
        const QImage frame = Shot::GrabFrame(*w.form);
        Check(!frame.isNull() && frame.save(QString::fromStdString(args.Out + "/" + w.file)), name + " picture saved");
        w.form->Hide();
    }
    shot.App.DestroyForms();
    wm.terminate();
    wm.waitForFinished(5000);
    return Check.End();
}
