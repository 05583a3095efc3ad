// The program under a window manager (openbox, started here on the virtual
// display) with the camera simulator in the process, keys and clicks made by
// the X server, in one of two walks:
//  bias: the camera window connects to the simulator and opens its detector
//    bias window; as the camera's answer fills the voltage field, digits are
//    typed into it. The field shows them alone, a picture of the window is
//    saved, and Enter takes the voltage.
//  exit: a project is open and the camera window records a sequence into it
//    when the main window is closed. "Stop the recording and close?" is
//    answered Yes with a click, and at once a second click falls on the same
//    spot, as a hurried or double click does; a third follows once the save
//    question shows. The save question comes with no button under that
//    spot and is still there after those clicks; its Yes saves the project
//    with the frames, and the program ends. A picture of the save question is
//    saved.
//  alarm: the program's high-limit alarm is on with its limit under the
//    simulator's temperatures, so the alarm window comes up with the live
//    image. The camera window's Alarms dialog is opened twice; each time
//    the alarm window, closed and brought up again by the next frame, lies
//    clear of the dialog and leaves it active. The second time the high
//    limit's Application box is cleared with a click and taken with OK (a
//    picture of the screen is saved before), and the alarm window's CLOSE
//    ends the alarm.
// With --long the program runs in the long test language, chosen from
// Options > Language.
// usage: quirn_camera_gestures_shot bias|exit|alarm <out.png> <user folder> <source folder> [--long]
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "camera/AlarmMessageForm.h"
#include "camera/AlarmsForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/Globals.h"
#include "core/text/LanguageList.h"
#include "device/SetFPAForm.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "platform/forms/MainBars.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/CamSimSettings.h"
#include "tests/support/ProgramShot.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/ShotWalk.h"
#include "tests/support/WindowManagerSync.h"
#include "tests/support/XInput.h"
#include "tools/camsim/CamFirmware.h"
#include "tools/camsim/CamSim.h"

namespace {

Shot::Checks Check;

// Shown, framed by the window manager and the active window.
bool Active(const QWidget* w)
{
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() && Shot::Framed(w) &&
           QApplication::activeWindow() == w;
}

// The message box in front with that text, shown and framed; null when none.
QMessageBox* BoxSaying(const std::string& text)
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !Shot::Framed(box) || box->text().toStdString().find(text) == std::string::npos)
        return nullptr;
    return box;
}

QPoint Centre(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

// The window's frame leaves the main window's menus and tool bars free.
bool ClearOfMainBars(const QWidget* w)
{
    const QRect main = FrameGeometry(MainForm);
    return !FrameGeometry(w).intersects(QRect(main.left(), main.top(), main.width(), MainBarsBottom(MainForm) - main.top()));
}

// A program folder in the user folder with the source tree's English
// language and the firmware files that match the simulator.
std::string EnglishProgram(const std::string& userFolder, const std::string& sourceFolder)
{
    const std::string program = IncludeTrailingPathDelimiter(userFolder) + "program/";
    ForceDirectories(program + "lang");
    std::ifstream in(IncludeTrailingPathDelimiter(sourceFolder) + "lang/QUIRN.lang.src", std::ios::binary);
    std::ofstream(program + "lang/QUIRN.lang.src", std::ios::binary) << in.rdbuf();
    return program;
}

// Devices > Camera, and a click on its Connect button: the link is ready.
std::vector<Shot::Step> ConnectCamera(Shot::XInput& input)
{
    return {
        {"the main window is active", [] { return Active(MainForm); },
         [] { MainForm->DeviceQM2WindowItem->trigger(); }},
        {"the camera window is shown with its Connect button where a click reaches it",
         [] { return Shot::Framed(QM2ConnectForm) && Shot::ClickReaches(QM2ConnectForm->ConnOpenBtn); },
         [&input] { input.Click(QM2ConnectForm->ConnOpenBtn); }},
        {"the link to the simulator is ready", [] { return QM2ConnectForm->LinkState == lsReady; }, [] {}},
    };
}

std::vector<Shot::Step> BiasWalk(Shot::XInput& input, const std::string& out)
{
    std::vector<Shot::Step> steps = ConnectCamera(input);
    TSetFPAForm* bias = SetFPAForm;
    // The service column's Set FPA button.
    steps.back().Act = [] { QM2ConnectForm->SetFPABtnClick(); };
    const auto shows = [bias](const char* text) { return bias->VFidEdit->text() == text; };
    steps.push_back({"the bias window is active with the camera's calibration, its first field focused, clear of "
                     "the main window's menus and tool bars",
                     [bias] {
                         return Active(bias) && bias->State == 4 && QApplication::focusWidget() == bias->VFidEdit &&
                                ClearOfMainBars(bias);
                     },
                     [&input] { input.Type("3.1"); }});
    steps.push_back({"the typed 3.1 alone is in the field", [shows] { return shows("3.1"); },
                     [bias, &input, out] {
                         Check(Shot::GrabFrame(*bias).save(QString::fromStdString(out)), "picture saved: " + out);
                         input.Key(0xff0d);  // Return
                     }});
    steps.push_back({"Enter takes 3.1 V", [bias] { return bias->Calib.VFid0 == 3.1f; },
                     [bias] {
                         bias->Hide();
                         QM2ConnectForm->SetFPABtnClick();
                     }});
    steps.push_back({"the bias window opened again is active, clear of the main window's menus and tool bars",
                     [bias] { return Active(bias) && bias->State == 4 && ClearOfMainBars(bias); },
                     [bias] {
                         bias->Hide();
                         MainForm->Close();
                     }});
    return steps;
}

// The walk with the program's high-limit alarm on and its limit under the
// simulator's temperatures.
std::vector<Shot::Step> AlarmWalk(Shot::XInput& input, const std::string& out)
{
    std::vector<Shot::Step> steps = ConnectCamera(input);
    TAlarmMessageForm* alarm = AlarmMessageForm;
    TAlarmsForm* limits = AlarmsForm;
    // A modal dialog opened from a step's action would hold the walk inside it.
    const auto openLimits = [] { QTimer::singleShot(0, [] { QM2ConnectForm->DeviceAlarmsBtnClick(); }); };
    steps.push_back({"the alarm window shows with the live image", [alarm] { return alarm->AlarmOn && Shot::Framed(alarm); },
                     openLimits});
    for (int opening = 1; opening <= 2; ++opening) {
        const std::string at = opening == 1 ? " (first opening)" : " (second opening)";
        // Closed now, the alarm window comes up again with the next frame,
        // while the dialog is open.
        steps.push_back({"the Alarms dialog is active" + at, [limits] { return Active(limits); },
                         [alarm] { alarm->CloseBitBtnClick(); }});
        steps.push_back(
            {"the alarm window, up again, lies clear of the Alarms dialog, which stays active with its high limit's "
             "Application box where a click reaches it" + at,
             [alarm, limits] {
                 return alarm->AlarmOn && Shot::Framed(alarm) && Active(limits) &&
                        !FrameGeometry(alarm).intersects(FrameGeometry(limits)) &&
                        Shot::ClickReaches(limits->AlarmsHighLimitApplicationCB);
             },
             [limits, &input, opening, out] {
                 if (opening == 1) {
                     input.Click(limits->CancelBtn);
                     return;
                 }
                 Check(Shot::GrabScreen(out), "picture saved: " + out);
                 // On the box itself: the caption-less check box takes
                 // clicks on its indicator only.
                 QCheckBox* box = limits->AlarmsHighLimitApplicationCB;
                 QStyleOptionButton option;
                 option.initFrom(box);
                 const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
                 Shot::ClickScreen(box->mapToGlobal(indicator.center()));
             }});
        if (opening == 1)
            steps.push_back({"Cancel closes the Alarms dialog", [limits] { return !limits->isVisible(); }, openLimits});
    }
    steps.push_back({"the click clears the box, OK where a click reaches it",
                     [limits] {
                         return !limits->AlarmsHighLimitApplicationCB->isChecked() && Shot::ClickReaches(limits->OkBtn);
                     },
                     [limits, &input] { input.Click(limits->OkBtn); }});
    steps.push_back({"OK turns the program's high-limit alarm off, the alarm window's CLOSE where a click reaches it",
                     [limits, alarm] {
                         return !limits->isVisible() && Preferences.AlarmLimits.HighType == 0 &&
                                Shot::ClickReaches(alarm->CloseBitBtn);
                     },
                     [alarm, &input] { input.Click(alarm->CloseBitBtn); }});
    steps.push_back({"CLOSE ends the alarm", [alarm] { return !alarm->AlarmOn && !alarm->isVisible(); },
                     [] { MainForm->Close(); }});
    return steps;
}

struct ExitRun {
    std::string project;
    QPoint yesAt;           // where the Yes of the first question was clicked
    std::vector<int> progress;  // shown between the answer Yes and the save question
    bool handingOver = false;
    int framesTaken = 0;
    QMessageBox* saveBox = nullptr;
};

std::vector<Shot::Step> ExitWalk(Shot::XInput& input, ExitRun& run, const std::string& out)
{
    std::vector<Shot::Step> steps = ConnectCamera(input);
    TQM2ConnectForm* camera = QM2ConnectForm;
    const std::string recording = LanguageText(123239), save = LanguageText(9920129);
    steps.push_back({"the camera window records into the open project, its record button where a click reaches it",
                     [camera] { return camera->OutputWindow && Shot::ClickReaches(camera->RecStartBtn); },
                     [camera, &input] {
                         ConnectionPrefs& p = Preferences.ConnectionPrefs;
                         p.RecordMode = 0;
                         p.SequenceLength = 500;
                         p.FrameRateIndex = 0;
                         p.MakeNuc = p.AddPhoto = 0;
                         p.TriggerLowOn = p.TriggerHighOn = 0;
                         input.Click(camera->RecStartBtn);
                     }});
    steps.push_back({"forty frames are recorded", [camera] { return camera->RecImageCount >= 40; },
                     [] { QTimer::singleShot(0, [] { MainForm->Close(); }); }});
    steps.push_back({"the close asks before it stops the recording, its Yes where a click reaches it",
                     [recording] {
                         QMessageBox* box = BoxSaying(recording);
                         return box && Shot::ClickReaches(box->button(QMessageBox::Yes));
                     },
                     [&run, recording, camera] {
                         run.framesTaken = int(camera->RecImageCount);
                         QMessageBox* box = BoxSaying(recording);
                         run.yesAt = Centre(box->button(QMessageBox::Yes));
                         // Yes, and a second click on the same spot at once.
                         run.handingOver = true;
                         Shot::ClickScreen(run.yesAt);
                         Shot::ClickScreen(run.yesAt);
                     }});
    steps.push_back({"the save question shows", [save] { return BoxSaying(save); },
                     [&run, save, out] {
                         run.handingOver = false;
                         run.saveBox = BoxSaying(save);
                         if (!run.saveBox) return;
                         for (QAbstractButton* b : run.saveBox->buttons())
                             Check(!b->rect().contains(b->mapFromGlobal(run.yesAt)),
                                   "no button of the save question under the clicked Yes: " +
                                       b->text().toStdString());
                         Check(Shot::GrabFrame(*run.saveBox).save(QString::fromStdString(out)), "picture saved: " + out);
                         Shot::ClickScreen(run.yesAt);
                     }});
    // The X server has made the clicks; a round trip through the window
    // manager has them handled by it and by the program, and the save
    // question's Yes is where the last click reaches it.
    steps.push_back({"the clicks have come through",
                     [save] {
                         QMessageBox* box = BoxSaying(save);
                         return box ? Shot::ClickReaches(box->button(QMessageBox::Yes)) : Shot::WindowManagerDone();
                     },
                     [&run, &input, save] {
                         Check(BoxSaying(save) == run.saveBox, "the save question still waits for its answer");
                         if (QMessageBox* box = BoxSaying(save)) input.Click(box->button(QMessageBox::Yes));
                     }});
    return steps;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string walk = argc > 1 ? argv[1] : "";
    if (argc < 5 || (walk != "bias" && walk != "exit" && walk != "alarm")) {
        std::fprintf(stderr, "usage: %s bias|exit|alarm <out.png> <user folder> <source folder> [--long]\n", argv[0]);
        return 2;
    }
    const bool bias = walk == "bias", exiting = walk == "exit";
    const std::string out = argv[2], folder = argv[3], source = argv[4];
    const bool longLanguage = argc > 5 && std::strcmp(argv[5], "--long") == 0;
    Shot::FreshUserFolder(folder);
    const std::string program =
        longLanguage ? Shot::LongLanguageProgram(folder, source) : EnglishProgram(folder, source);
    if (!CamWriteFirmwareFolder(program)) {
        std::fprintf(stderr, "no firmware folder for the simulator\n");
        return 1;
    }
    ExitRun run;
    run.project = IncludeTrailingPathDelimiter(folder) + "recorded.vpr";
    if (exiting && !Shot::WriteSampleProject(run.project)) return 1;

    TApplication app(argc, argv);
    QProcess wm;
    Shot::XInput input;
    if (!Shot::StartWindowManager(wm) || !input.Usable()) return 1;
    VCamSim sim(VCamSimOptions{.Model = 71, .Fps = 30, .Width = 320, .Height = 240});
    if (!sim.Start()) {
        std::fprintf(stderr, "camsim: %s\n", sim.Error().c_str());
        return 1;
    }
    CreateStartupForms();
    ProgramFolder = program;

    Shot::RunStarted(app, wm, [&] {
        if (longLanguage) Shot::ChooseLongLanguage(Check);
        StreamFromCamSim(sim.Port());
        const ProgressHandler shown = Services().Progress();
        Services().SetProgressHandler([&run, shown](int percent) {
            if (run.handingOver) run.progress.push_back(percent);
            if (shown) shown(percent);
        });
        if (exiting) MainForm->OpenFile(run.project, false);
        // The alarm of the program's own high limit, which every frame of
        // the simulator passes; the low limit is set but not watched.
        if (!bias && !exiting) Preferences.AlarmLimits = AlarmLimits{-40.0f, -30.0f, 0, 1};
        MainForm->activateWindow();
        Shot::Walk(Check, bias ? BiasWalk(input, out) : exiting ? ExitWalk(input, run, out) : AlarmWalk(input, out));
    });

    if (exiting) {
        // The reading shows its first step whatever its speed; later ones
        // come by elapsed time, and a quick read of many frames may show
        // its first step only, at 0 %.
        int shown = 0;
        for (int percent : run.progress) shown += percent >= 0 && percent < 100;
        Check(shown > 0, "the hand-over showed its progress (" + std::to_string(shown) + " steps)");
        VProjectDocument saved;
        Check(saved.Load(run.project, false).Ok, "the saved project opens");
        int frames = 0;
        for (VProjectItem* item = saved.First(); item; item = VProjectDocument::Next(item))
            if (auto* r = dynamic_cast<const VQuirnRecord*>(item->Record()))
                frames = std::max(frames, r->Frames.GetCount());
        Check(frames >= run.framesTaken && run.framesTaken >= 40,
              "the saved project holds the recorded sequence: " + std::to_string(frames) + " frames of " +
                  std::to_string(run.framesTaken) + " counted at the close");
    }
    return Check.End();
}
