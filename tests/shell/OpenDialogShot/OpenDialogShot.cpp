// The program on a real display: waits for its start to finish, chooses
// File > Open and, while the dialog is up, checks the dialog's list of file
// types and saves a picture of the screen. Usage:
// quirn_open_dialog_shot <out.png> <user folder> <source folder>.
// Fails unless the list shows the program's three filters, each text once.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "core/text/Globals.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/ShotSetup.h"

namespace {

QFileDialog* OpenDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// The file types as the dialog lists them; true when they are the expected ones.
bool CheckFilters(QFileDialog* dialog)
{
    const QStringList expected = {"QUIRN projects (*.vpr)", "Sequences kept by the camera (brq*)", "All files (*)"};
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    if (!types) {
        std::fprintf(stderr, "the dialog has no list of file types\n");
        return false;
    }
    QStringList shown;
    for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
    for (const QString& text : shown) std::printf("file type: %s\n", qPrintable(text));
    if (shown != expected) std::fprintf(stderr, "expected: %s\n", qPrintable(expected.join(" | ")));
    return shown == expected;
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <user folder> <source folder>", args)) return 2;
    // A fresh user folder, and Qt's own dialog rather than a desktop's.
    Shot::FreshUserFolder(args.Folder);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    ::unsetenv("QT_QPA_PLATFORMTHEME");

    TApplication app(argc, argv);
    CreateStartupForms();
    // The language source of the source tree stands in for the program folder's.
    ProgramFolder = IncludeTrailingPathDelimiter(args.Source);

    int result = 1;
    QTimer started;
    started.setInterval(100);
    QObject::connect(&started, &QTimer::timeout, [&] {
        if (!MainForm || !MainForm->FirstTickDone) return;
        started.stop();
        QTimer::singleShot(1500, [&] {
            QFileDialog* dialog = OpenDialog();
            if (!dialog) {
                std::fprintf(stderr, "no file dialog showed\n");
                return;
            }
            bool filtersRight = CheckFilters(dialog);
            const bool saved = Shot::GrabScreen(args.Out);
            if (!saved) std::fprintf(stderr, "the picture could not be saved\n");
            result = filtersRight && saved ? 0 : 1;
            dialog->reject();
        });
        // Runs the dialog; returns when it is gone.
        MainForm->FileOpenItemClick();
        MainForm->Close();
    });
    started.start();
    app.Run();
    if (result == 0) std::printf("screenshot: %s\n", args.Out.c_str());
    return result;
}
