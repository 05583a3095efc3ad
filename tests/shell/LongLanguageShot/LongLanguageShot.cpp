// The program in the long test language under a window manager (openbox,
// started here on the virtual display): the sample project's thermogram
// with a photo selected and View > Arrange tool windows, then every tool
// window's captions checked and a picture of the screen saved; then Set
// password, opened twice from Security > Application > Level, checked and
// pictured the same way.
// With --camera also the camera window, all of its groups shown without a
// scroll bar, and with its service column opened by ">>", each checked and
// pictured the same way. The tool windows lie inside the work
// area, and clear of each other where the screen is wide enough for the
// layout's columns; the camera window inside the work area with its
// service column too.
// usage: quirn_long_language_shot <out folder> <user folder> <source folder> <screen> [--camera]
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "camera/QM2ConnectForm.h"
#include "core/records/QuirnRecord.h"
#include "core/text/Globals.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "shell/MainForm.h"
#include "shell/PasswordForm.h"
#include "shell/SecurityForm.h"
#include "shell/StartupForms.h"
#include "tests/support/CaptionCheck.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProgramShot.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/WhenModal.h"
#include "tests/support/WindowManagerSync.h"
#include "view/WindowRegistry.h"

namespace {

Shot::Checks Check;
using Shot::ToolWindows;

bool Exposed(const QWidget* w) { return w->windowHandle() && w->windowHandle()->isExposed() && Shot::Framed(w); }

void CheckCaptions(TForm& window, const std::string& what)
{
    const std::vector<std::string> cut = CaptionCheck::CutCaptions(window);
    for (const std::string& line : cut) std::printf("  %s\n", line.c_str());
    Check(cut.empty(), what + ": every caption whole");
}

// On a screen narrower than 1280 the long captions leave no room for all
// seven windows side by side; there they need only keep to the work area.
void CheckPlaces(const std::vector<TForm*>& tools)
{
    const QRect work = MainForm->screen()->availableGeometry();
    const bool roomy = work.width() >= 1280;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const QRect r = FrameGeometry(tools[i]);
        Check(work.contains(r), tools[i]->Caption() + " inside the work area");
        if (roomy)
            for (std::size_t k = i + 1; k < tools.size(); ++k)
                Check(!r.intersects(FrameGeometry(tools[k])),
                      tools[i]->Caption() + " clear of " + tools[k]->Caption());
    }
}

// Set password, opened twice by OK in Security > Application > Level with
// no password set: the dialog shows its captions whole inside the work
// area; a picture of the screen at the second opening.
void ShowSetPassword(const std::string& picture)
{
    QAction* item = MainForm->MenuItem("SecurityApplicationLevelItem");
    for (int opening = 1; opening <= 2; ++opening) {
        WhenModal(SecurityForm, [] {
            // The password dialog closed unanswered leaves this one open.
            SecurityForm->OkBtn->click();
            if (SecurityForm->Modal()) SecurityForm->Close();
        });
        WhenModal(PasswordForm, [opening, picture] {
            TPasswordForm* f = PasswordForm;
            Check(WaitUntil([f] { return Exposed(f); }), "Set password shows");
            Shot::WaitSettled(f);
            CheckCaptions(*f, "Set password, opening " + std::to_string(opening));
            Check(f->screen()->availableGeometry().contains(FrameGeometry(f)), "Set password inside the work area");
            if (opening == 2) Check(Shot::GrabScreen(picture), "picture saved: " + picture);
            f->Close();
        });
        item->trigger();
    }
}

void ShowCamera(const std::string& picture, const std::string& servicePicture)
{
    TQM2ConnectForm* camera = QM2ConnectForm;
    MainForm->DeviceQM2WindowItem->trigger();
    Check(WaitUntil([camera] { return Exposed(camera); }), "the camera window shows");
    Shot::WaitSettled(camera);
    const QRect work = camera->screen()->availableGeometry();
    Check(work.contains(FrameGeometry(camera)), "the camera window opens inside the work area");
    const auto* scroll = camera->findChild<QScrollBar*>("PanelScrollBar");
    Check(scroll && !scroll->isVisible(), "the camera window shows all of its groups without a scroll bar");
    for (const QGroupBox* box : {camera->ConnectionGroupBox, camera->DeviceGroupBox, camera->RecordingGroupBox}) {
        const QRect r(box->mapToGlobal(QPoint(0, 0)), box->size());
        Check(camera->geometry().contains(r), box->objectName().toStdString() + " shows whole in the camera window");
    }
    CheckCaptions(*camera, "the camera window");
    Check(Shot::GrabScreen(picture), "picture saved: " + picture);
    const int narrow = camera->width();
    QTest::mouseClick(camera->ConnServiceBtn, Qt::LeftButton);
    WaitUntil([camera, narrow] { return camera->width() > narrow; });
    Shot::WaitSettled(camera);
    Check(camera->ServiceView, "\">>\" opens the camera window's service column");
    Check(work.contains(FrameGeometry(camera)), "the widened camera window inside the work area");
    const QRect column(camera->ServiceStateGroupBox->mapToGlobal(QPoint(0, 0)), camera->ServiceStateGroupBox->size());
    Check(camera->geometry().contains(column), "the service column shows in the camera window");
    CheckCaptions(*camera, "the camera window with its service column");
    Check(Shot::GrabScreen(servicePicture), "picture saved: " + servicePicture);
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    std::string screen;
    if (!Shot::ParseArguments(argc, argv, "<out folder> <user folder> <source folder> <screen> [--camera]", args,
                              screen))
        return 2;
    const bool camera = argc > 5 && std::strcmp(argv[5], "--camera") == 0;
    Shot::FreshUserFolder(args.Folder);
    const std::string program = Shot::LongLanguageProgram(args.Folder, args.Source);
    const std::string sample = IncludeTrailingPathDelimiter(args.Folder) + "sample.vpr";
    if (!Shot::WriteSampleProject(sample)) return 1;

    TApplication app(argc, argv);
    // The windows are shown once the window manager has announced itself.
    QProcess wm;
    if (!Shot::StartWindowManager(wm)) return 1;
    CreateStartupForms();
    ProgramFolder = program;

    Shot::RunStarted(app, wm, [&] {
        Shot::WaitSettled(MainForm);
        Shot::ChooseLongLanguage(Check);

        MainForm->OpenFile(sample, false);
        TMDIChild* project = MainForm->ActiveProjectWindow();
        Check(project && Shot::SelectItem(*project, "IR000001"), "the sample's still thermogram selected");
        const VQuirnRecord* record = project ? project->GetSelectedRecord() : nullptr;
        Check(record && record->Foto.HasData(), "the thermogram has a photo");

        MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
        WaitUntil([] {
            for (TForm* tool : ToolWindows())
                if (!Exposed(tool)) return false;
            return true;
        });
        for (TForm* tool : ToolWindows()) Shot::WaitSettled(tool);
        const std::vector<TForm*> tools = ToolWindows();
        Check(tools.size() == 7, "seven tool windows");
        for (TForm* tool : tools) {
            Check(tool->isVisible(), tool->Caption() + " shown");
            CheckCaptions(*tool, tool->Caption());
        }
        CheckPlaces(tools);
        const std::string out = IncludeTrailingPathDelimiter(args.Out);
        const std::string picture = out + "quirn-long-tool-windows-" + screen + ".png";
        Check(Shot::GrabScreen(picture), "picture saved: " + picture);
        ShowSetPassword(out + "quirn-long-set-password-" + screen + ".png");
        if (camera)
            ShowCamera(out + "quirn-long-camera-window-" + screen + ".png",
                       out + "quirn-long-camera-service-column-" + screen + ".png");
        MainForm->Close();
    });
    return Check.End();
}
