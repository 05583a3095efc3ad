// The program under a window manager on a screen 1,000 pixels tall: File >
// Open's road with a file that is no project and with a name of 17,000
// bytes. Each box is checked to lie inside the screen's work area with its
// OK button, which is then clicked where it shows, and a picture of the
// screen with the box is kept. Usage:
// quirn_refusal_shot <picture folder> <user folder> <source folder>.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text/Globals.h"
#include "core/text/LanguageList.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/ProgramShot.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/WindowManagerSync.h"

namespace {

QMessageBox* ShownBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Opens fileName as File > Open does and, once the box that refuses it is
// up, checks it, keeps a picture of the screen and clicks its OK button.
void OpenAndShoot(const std::string& fileName, const std::string& picture, const std::string& expectedStart,
                  Shot::Checks& check)
{
    bool seen = false;
    QTimer look;
    look.setInterval(100);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QMessageBox* box = ShownBox();
        if (!box) return;
        look.stop();
        seen = true;
        // The window manager frames and places the box.
        Shot::WaitSettled(box);
        const QRect area = box->screen()->availableGeometry();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        const QRect button(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        const QRect frame = FrameGeometry(box);
        const QString text = box->findChild<QLabel*>("qt_msgbox_label")->text();
        std::printf("box %dx%d at %d,%d; work area %dx%d at %d,%d\n", frame.width(), frame.height(), frame.x(),
                    frame.y(), area.width(), area.height(), area.x(), area.y());
        check(area.contains(frame), "the box lies inside the work area");
        check(area.contains(button), "its OK button lies inside the work area");
        check(text.startsWith(QString::fromStdString(expectedStart)), "it says what happened first");
        check(Shot::GrabScreen(picture), "picture " + picture);
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    });
    look.start();
    MainForm->OpenFile(fileName, false);
    check(seen, "a box refused " + fileName.substr(0, 60));
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<picture folder> <user folder> <source folder>", args)) return 2;
    Shot::FreshUserFolder(args.Folder);
    TApplication app(argc, argv);
    QProcess wm;
    if (!Shot::StartWindowManager(wm)) return 1;
    CreateStartupForms();
    ProgramFolder = IncludeTrailingPathDelimiter(args.Source);

    Shot::Checks check;
    Shot::RunStarted(app, wm, [&] {
        const std::string notes = IncludeTrailingPathDelimiter(args.Folder) + "notes.txt";
        WriteFileReplacing(notes, "Shopping list: milk, bread\n");
        OpenAndShoot(notes, args.Out + "/quirn-no-project-box.png", LanguageText(9920039), check);
        std::string longName = IncludeTrailingPathDelimiter(args.Folder);
        while (longName.size() < 17000) longName += std::string(200, 'n') + "/";
        longName += "thermograms.vpr";
        OpenAndShoot(longName, args.Out + "/quirn-long-name-box.png", LanguageText(9920029), check);
        MainForm->Close();
    });
    return check.End();
}
