// The program on a 1600-pixel display with sample projects open, saved as
// pictures for a person to look at: the Window menu listing three project
// windows, a sequence's bar in one of six tiled windows (the narrowest width
// a Tile gives), and the message that a linked file could not be opened on a
// desktop without a program to open it. Usage:
// quirn_main_window_shots <out folder> <work folder> <source folder>.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/text/Globals.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/ShotSetup.h"

namespace {

void Settle()
{
    for (int i = 0; i < 30; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

bool Grab(const std::string& file)
{
    Settle();
    const bool saved = Shot::GrabScreen(file);
    std::printf("%s: %s\n", saved ? "screenshot" : "not saved", file.c_str());
    return saved;
}

QMessageBox* ShownBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out folder> <work folder> <source folder>", args)) return 2;
    Shot::FreshUserFolder(args.Folder + "/home");
    // No desktop opener: an empty search path hides xdg-open.
    ForceDirectories(args.Folder + "/empty-path");
    ::setenv("PATH", (args.Folder + "/empty-path").c_str(), 1);
    std::vector<std::string> projects;
    for (const char* name :
         {"Boiler room.vpr", "Roof east.vpr", "Switchboard.vpr", "Pump 1.vpr", "Pump 2.vpr", "Cable tray.vpr"}) {
        projects.push_back(args.Folder + "/projects/" + name);
        if (!Shot::WriteSampleProject(projects.back())) return 1;
    }

    TApplication app(argc, argv);
    CreateStartupForms();
    ProgramFolder = IncludeTrailingPathDelimiter(args.Source);

    int failures = 0;
    QTimer started;
    started.setInterval(100);
    QObject::connect(&started, &QTimer::timeout, [&] {
        if (!MainForm || !MainForm->FirstTickDone) return;
        started.stop();
        // The whole screen (a bare X server has no window manager to maximise it).
        MainForm->showNormal();
        MainForm->SetBounds(TRect(0, 0, 1600, 900));
        for (int i = 0; i < 3; ++i) MainForm->OpenFile(projects[std::size_t(i)], false);
        MainForm->MenuItem("WindowCascadeItem")->trigger();
        Settle();

        // The Window menu, opened with a click on the menu bar.
        QMenuBar* bar = MainForm->MainMenu;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(MainForm->WindowItem->menuAction()).center());
        failures += !MainForm->WindowItem->isVisible() || !Grab(args.Out + "/quirn-window-menu.png");
        MainForm->WindowItem->close();

        // Six windows tiled: three to a row, the narrowest a Tile gives.
        for (int i = 3; i < 6; ++i) MainForm->OpenFile(projects[std::size_t(i)], false);
        Settle();
        MainForm->MenuItem("WindowTileItem")->trigger();
        TMDIChild* window = MainForm->ProjectWindows()[4];
        Shot::SelectItem(*window, "IR000002");
        Settle();
        std::printf("tiled window: %d px wide\n", window->width());
        failures += !Grab(args.Out + "/quirn-sequence-bar-tiled.png");

        // A linked file, with no program of the desktop to open it.
        Shot::SelectItem(*window, "Inspection checklist");
        Settle();
        QTimer::singleShot(500, [&] {
            QMessageBox* box = ShownBox();
            failures += !box || !Grab(args.Out + "/quirn-no-opener.png");
            if (box) box->accept();
        });
        QTest::mouseClick(window->FileLinkOpenBtn, Qt::LeftButton);

        // Windows and the program close without saving anything.
        for (TMDIChild* w : MainForm->ProjectWindows()) w->Modified = false;
        MainForm->Close();
    });
    started.start();
    app.Run();
    return failures ? 1 : 0;
}
