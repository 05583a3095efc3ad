// The program's windows under a window manager (openbox, started here on the
// virtual display): tool windows over the middle of the main window, then
// the image merge window, a dialog opened from the main window, one opened
// from a tool window, a message box and a dialog larger than the screen.
// Each must be fully visible on the screen: what the screen shows in its
// place is what it draws itself. The merge window over the tool windows is
// saved for a person to look at.
// usage: quirn_stacking_shot <out.png> <work folder> <language source>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

#include "analysis/FilterBrowserForm.h"
#include "analysis/ImageMergeForm.h"
#include "analysis/PaletteForm.h"
#include "analysis/ShowParamsForm.h"
#include "platform/forms/Services.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/WindowManagerSync.h"

namespace {

// The main window's stand-in and a plain dialog, sized as asked.
class TPlainForm : public TForm {
public:
    TPlainForm()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("QUIRN", this));
        layout->addWidget(new QPushButton("OK", this));
    }
};
TPlainForm* MainStandIn = nullptr;

Shot::Checks Check;

// Fully visible once the window manager and the paint have done;
// a caret may blink in between, so a few pixels may differ.
bool FullyVisible(QWidget* window)
{
    return WaitUntil([window] { return Shot::CoveredShare(window) < 0.002; });
}

bool InsideWorkArea(const QWidget* window)
{
    return window->screen()->availableGeometry().contains(FrameGeometry(window));
}

bool CentredOn(const QWidget* dialog, const QWidget* owner)
{
    const QPoint d = FrameGeometry(dialog).center() - FrameGeometry(owner).center();
    return std::abs(d.x()) <= 2 && std::abs(d.y()) <= 2;
}

// Opens the dialog modally from owner (made the active window first) and
// checks it while it is open.
void ModalFrom(QWidget* owner, TForm* dialog, const std::string& what, bool centred = true)
{
    owner->activateWindow();
    WaitUntil([owner] { return QApplication::activeWindow() == owner; });
    QTimer::singleShot(0, [&] {
        Check(FullyVisible(dialog), what + " fully visible");
        Shot::WaitSettled(dialog);
        Check(dialog->windowHandle()->transientParent() == owner->windowHandle(), what + " belongs to its owner");
        Check(InsideWorkArea(dialog), what + " inside the work area");
        if (centred)
            Check(CentredOn(dialog, owner), what + " centred on its owner (" + Shot::Text(FrameGeometry(dialog)) +
                                                 " on " + Shot::Text(FrameGeometry(owner)) + ")");
        dialog->SetModalResult(mrOk);
    });
    dialog->ShowModal();
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::TProjectShot shot(argc, argv, args.Source);
    // The windows are shown once the window manager has announced itself.
    QProcess wm;
    if (!Shot::StartWindowManager(wm)) return 1;
    shot.App.CreateForm(MainStandIn);
    shot.App.CreateForm(ImageMergeForm);
    shot.App.CreateForm(PaletteForm);
    shot.App.CreateForm(ShowParamsForm);
    shot.App.CreateForm(FilterBrowserForm);
    TPlainForm dialog, large;
    dialog.resize(420, 260);
    large.resize(2400, 1400);

    MainStandIn->SetCaption("QUIRN");
    MainStandIn->resize(1200, 700);
    MainStandIn->move(20, 20);
    MainStandIn->Show();
    Check(WaitUntil([] { return Shot::Framed(MainStandIn); }), "the window manager frames the main window");
    Shot::WaitSettled(MainStandIn);

    // Tool windows side by side over the middle of the main window.
    PaletteForm->ApplyLanguage();
    ShowParamsForm->ApplyLanguage();
    FilterBrowserForm->ApplyLanguage();
    int x = 300;
    for (TForm* tool : std::initializer_list<TForm*>{PaletteForm, ShowParamsForm, FilterBrowserForm}) {
        tool->move(x, 200);
        tool->Show();
        Shot::WaitSettled(tool);
        x = FrameGeometry(tool).right() + 10;
    }
    for (TForm* tool : std::initializer_list<TForm*>{PaletteForm, ShowParamsForm, FilterBrowserForm}) {
        const std::string name = tool->Caption();
        Check(!(tool->windowFlags() & Qt::WindowStaysOnTopHint), name + " is not kept above all windows");
        Check(tool->windowHandle()->transientParent() == MainStandIn->windowHandle(),
              name + " belongs to the main window");
    }
    // Above the main window, even once it is raised.
    MainStandIn->activateWindow();
    MainStandIn->raise();
    for (TForm* tool : std::initializer_list<TForm*>{PaletteForm, ShowParamsForm, FilterBrowserForm})
        Check(FullyVisible(tool), tool->Caption() + " stays above the main window");

    // The merge window, as large as the screen, opens modally from the main window.
    ImageMergeForm->ApplyLanguage();
    MainStandIn->activateWindow();
    QTimer::singleShot(0, [&] {
        Check(FullyVisible(ImageMergeForm), "the image merge window is above the tool windows");
        Shot::WaitSettled(ImageMergeForm);
        Check(InsideWorkArea(ImageMergeForm), "the image merge window inside the work area");
        Check(Shot::GrabScreen(args.Out), "picture saved");
        ImageMergeForm->SetModalResult(mrOk);
    });
    ImageMergeForm->ShowModal();

    ModalFrom(MainStandIn, &dialog, "a dialog opened from the main window");
    ModalFrom(ShowParamsForm, &dialog, "a dialog opened from a tool window");
    ModalFrom(MainStandIn, &large, "a dialog larger than the screen", false);

    // A message box, as the services show it, over the tool windows.
    MainStandIn->activateWindow();
    QTimer::singleShot(0, [] {
        QWidget* box = nullptr;
        WaitUntil([&box] { return (box = QApplication::activeModalWidget()) != nullptr; });
        Check(box && FullyVisible(box), "a message box fully visible");
        if (box) box->close();
    });
    Services().Messages().MessageBox("The firmware has been sent to the camera.", "QUIRN", MB_OK);

    shot.App.DestroyForms();
    wm.terminate();
    wm.waitForFinished(5000);
    return Check.End();
}
