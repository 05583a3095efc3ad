// The photo window's saved size given back by a load of the window layout
// while the main window is maximised, under a window manager (openbox,
// started here on the virtual display). Until the photo window is framed,
// the main window's frame stands in for its own, and a maximised one has
// neither the sides nor the grip a tool window's has: once framed, the
// photo window's frame has the saved size, and the layout saved then keeps
// that size for the next start.
// usage: quirn_saved_photo_size <user folder> <source folder>
#include <QApplication>
#include <QProcess>

#include <string>

#include "core/settings/Preferences.h"
#include "core/text/Globals.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/ProgramShot.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/WindowManagerSync.h"
#include "view/WindowRegistry.h"

namespace {

constexpr int kPhoto = 6;

std::string Text(const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

}  // namespace

int main(int argc, char** argv)
{
    std::string folder, source;
    if (!Shot::ParseArguments(argc, argv, "<user folder> <source folder>", {&folder, &source})) return 2;
    Shot::FreshUserFolder(folder);
    TApplication app(argc, argv);
    QProcess wm;
    if (!Shot::StartWindowManager(wm)) return 1;
    CreateStartupForms();
    ProgramFolder = IncludeTrailingPathDelimiter(source);
    Shot::Checks check;

    Shot::RunStarted(app, wm, [&] {
        // The first start's layout: the main window maximised, the tool
        // windows hidden and never framed.
        Shot::Settle(Shot::AllFramed);
        TForm* photo = WindowRegistry.LayoutWindow(kPhoto);
        const QRect main = FrameGeometry(MainForm);
        check(MainForm->isMaximized() && main.width() == MainForm->width() && main.height() - MainForm->height() > 0,
              "the main window maximised, its frame a title bar without sides: " + Shot::Text(main));
        check(photo && !photo->windowHandle(), "the photo window never shown");
        if (!photo) {
            MainForm->Close();
            return;
        }

        const QSize saved(400, 440);
        WindowPlacement& p = Preferences.WindowLayoutPrefs[kPhoto];
        p.Left = 500;
        p.Top = 150;
        p.Width = saved.width();
        p.Height = saved.height();
        p.Visible = 1;
        MainForm->LoadWindowLayout();
        Shot::Settle(Shot::AllFramed);
        const QRect frame = FrameGeometry(photo);
        check(Shot::Seen(photo) && Shot::Framed(photo) && frame.width() > photo->width(),
              "the photo window shown with a frame of its own: " + Shot::Text(frame));
        check(frame.size() == saved, "the photo window's frame " + Text(frame.size()) + ", saved " + Text(saved));

        MainForm->SaveWindowLayout();
        const QSize kept(p.Width, p.Height);
        check(kept == saved, "the layout saved again keeps " + Text(kept) + ", saved " + Text(saved));
        MainForm->Close();
    });
    return check.End();
}
