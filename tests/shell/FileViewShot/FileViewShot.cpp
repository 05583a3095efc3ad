// The program on a real display: waits for its start to finish, opens the
// file structure viewer on the sample project, selects the name of the first
// item and saves a picture of the screen, and one more (out-signed.png) of
// the same words as signed decimals. Usage:
// quirn_file_view_shot <out.png> <work folder> <source folder>.
// Fails unless the tree shows one FILE node of the file's length whose
// first child is a RECORD at offset 8, or when the picture is not saved.
#include <QApplication>
#include <QTimer>

#include <cstdio>

#include "core/text/Globals.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "shell/FileViewForm.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/ShotSetup.h"

namespace {

QTreeWidgetItem* Child(QTreeWidgetItem* parent, const char* name)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == name) return parent->child(i);
    return nullptr;
}

bool CheckTree(const std::string& project)
{
    QTreeWidget* tree = FileViewForm->FileTreeView;
    QTreeWidgetItem* top = tree->topLevelItem(0);
    if (tree->topLevelItemCount() != 1 || top->text(0) != "FILE") return false;
    tree->setCurrentItem(top);
    const bool fileRight = FileViewForm->SizeDecLabel->text().toStdString() == std::to_string(FileSize(project)) &&
                           FileViewForm->OffsetDecLabel->text() == "0";
    QTreeWidgetItem* record = Child(top, "RECORD");
    if (!record) return false;
    tree->setCurrentItem(record);
    const bool recordRight = FileViewForm->OffsetDecLabel->text() == "8";
    std::printf("FILE of %s bytes at 0, first RECORD at %s\n", qPrintable(FileViewForm->SizeDecLabel->text()),
                qPrintable(FileViewForm->OffsetDecLabel->text()));
    return fileRight && recordRight;
}

bool Grab(const QString& fileName)
{
    const bool saved = Shot::GrabScreen(fileName.toStdString());
    if (!saved) std::fprintf(stderr, "the picture %s could not be saved\n", qPrintable(fileName));
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <source folder>", args)) return 2;
    const QString out = QString::fromStdString(args.Out);
    QString signedOut = out;
    signedOut.replace(".png", "-signed.png");
    Shot::FreshUserFolder(args.Folder);
    const std::string project = IncludeTrailingPathDelimiter(args.Folder) + "Sample project.vpr";
    if (!Shot::WriteSampleProject(project)) return 1;

    TApplication app(argc, argv);
    CreateStartupForms();
    ProgramFolder = IncludeTrailingPathDelimiter(args.Source);

    int result = 1;
    QTimer started;
    started.setInterval(100);
    QObject::connect(&started, &QTimer::timeout, [&] {
        if (!MainForm || !MainForm->FirstTickDone) return;
        started.stop();
        QTimer::singleShot(800, [&] {
            const bool treeRight = CheckTree(project);
            if (!treeRight) std::fprintf(stderr, "the tree is not the sample project's\n");
            // The name of the project item: text beside its words.
            QTreeWidgetItem* record = FileViewForm->FileTreeView->currentItem();
            record->setExpanded(true);
            QTreeWidgetItem* info = Child(record, "RECORDINFO");
            if (info) info->setExpanded(true);
            if (QTreeWidgetItem* name = Child(info, "RI_NAME")) FileViewForm->FileTreeView->setCurrentItem(name);
            QTimer::singleShot(500, [&, treeRight] {
                bool saved = Grab(out);
                // The same words as signed 8-bit decimals, in the narrow face.
                FileViewForm->SDecRadioButton->click();
                QTimer::singleShot(300, [&, treeRight, saved] {
                    const bool savedSigned = Grab(signedOut);
                    result = treeRight && saved && savedSigned ? 0 : 1;
                    FileViewForm->Close();
                });
            });
        });
        FileViewForm->FileName = project;
        FileViewForm->ShowModal();
        MainForm->Close();
    });
    started.start();
    app.Run();
    if (result == 0) std::printf("screenshots: %s %s\n", qPrintable(out), qPrintable(signedOut));
    return result;
}
