// The File menu's commands and the recent files.
#include "tests/shell/ShellFixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>

#include <unistd.h>

#include "tools/SampleProject.h"

namespace {

// Runs the File menu's commands on the real main window, with file dialogs and message boxes
// replaced by the scripted ones of the fixture. A test queues the dialog's answer in
// services.FileAnswers or the box's in services.Answers, calls the command's click method, then
// compares the open windows, the menu items and the recorded dialogs and boxes. Those records add
// up within a test, so a count covers all commands since the last clear. The recent files are read
// from the menu itself, through the function below, in menu order.
std::vector<QAction*> RecentItems()
{
    std::vector<QAction*> items;
    auto actions = MainForm->FileItem->actions();
    // Both markers are left out: with them at places 6 and 9 the result is the items at 7 and 8,
    // and with nothing between them it is empty.
    int from = int(actions.indexOf(MainForm->NFL0Item)), to = int(actions.indexOf(MainForm->NFL1Item));
    for (int i = from + 1; i < to; ++i) items.push_back(actions[i]);
    return items;
}

}  // namespace

// The number in a new project's name goes on counting after a close: the second project is named 2
// although the first is gone by then.
TEST_F(ShellTest, NewProjectsAreCountedAndNeverSavedOverAFileUnasked)
{
    Start(12);
    const QCursor before = MainForm->cursor();
    MainForm->FileNewItemClick();
    EXPECT_EQ(MainForm->cursor().shape(), before.shape());
    TMDIChild* first = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->FileName, LanguageText(123069) + "1");
    EXPECT_EQ(first->WindowState, wsIdle);
    EXPECT_TRUE(MainForm->FileSaveItem->isEnabled());
    first->Close();
    // Qt holds back deferred deletions until control returns to an event loop, and the test runs
    // none here, so they are delivered by hand before the open files are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(OpenedFiles().empty());
    MainForm->RefreshMenu();
    EXPECT_FALSE(MainForm->FileSaveItem->isEnabled());

    MainForm->FileNewItemClick();
    TMDIChild* second = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->FileName, LanguageText(123069) + "2");
    // An empty first entry: a project that was never saved has no path to list.
    EXPECT_EQ(Preferences.RecentFiles[0][0], 0);

    // A file of the project's name in the working folder is not a reason
    // to write there: Save asks for a name.
    files.Write(second->FileName, "someone else's");
    // The project's name has no folder, so it means the planted file only while the working folder
    // is the test's. That folder belongs to the whole process, so it is kept here and put back
    // after Save as.
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(::chdir(files.Path().c_str()), 0);
    MainForm->FileSaveItemClick();
    EXPECT_EQ(services.FileDialogsAsked.size(), 1u);
    EXPECT_EQ(files.Read(second->FileName), "someone else's");
    // Save as with a name: the window carries it and Save writes it again.
    services.FileAnswers.push_back({{files.File("mine.vpr")}, 1});
    MainForm->FileSaveAsItemClick();
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(second->FileName, files.File("mine.vpr"));
    EXPECT_EQ(std::string(Preferences.RecentFiles[0]), files.File("mine.vpr"));
    // Set by hand, so that finding the flag cleared shows that Save went through. The dialog count
    // stays at 2, one from the first Save and one from Save as: this Save had a name and asked
    // nothing.
    second->Modified = true;
    MainForm->FileSaveItemClick();
    EXPECT_FALSE(second->Modified);
    EXPECT_EQ(services.FileDialogsAsked.size(), 2u);
    EXPECT_TRUE(services.Boxes.empty());
}

TEST_F(ShellTest, OpenAndRecentFilesWithOnlyNamesThatLoaded)
{
    Start(12);
    EXPECT_TRUE(RecentItems().empty());
    EXPECT_FALSE(MainForm->NFL1Item->isVisible());
    std::string a = ProjectFile("a.vpr");
    // The length is split over a folder of 120 letters and a file name of 104 bytes, since file
    // systems commonly limit one name to 255 bytes. The path is 225 bytes longer than the test
    // folder's.
    std::string longName = files.Path() + std::string(120, 'd') + "/" + std::string(100, 'e') + ".vpr";
    ForceDirectories(ExtractFilePath(longName));
    files.Write(longName.substr(files.Path().size()), files.Read("a.vpr"));

    services.FileAnswers.push_back({{a}, 1});
    MainForm->FileOpenItemClick();
    ASSERT_EQ(OpenedFiles(), std::vector<std::string>{a});
    EXPECT_EQ(services.FileDialogsAsked[0].Title, LanguageText(122107));
    // A damaged file does not join the list.
    files.Write("bad.vpr", "BRAQ QM3\x81");
    services.FileAnswers.push_back({{files.File("bad.vpr")}, 1});
    MainForm->FileOpenItemClick();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920049)});
    services.FileAnswers.push_back({{longName}, 1});
    MainForm->FileOpenItemClick();

    // Newest first: the long path was opened last and takes number 1. Its text is shortened with
    // an ellipsis, so the whole path is looked for in the status tip.
    auto items = RecentItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(MainForm->NFL1Item->isVisible());
    EXPECT_EQ(items[0]->statusTip().toStdString(), LanguageText(123219) + ": " + longName);
    EXPECT_TRUE(items[0]->text().startsWith("&1  "));
    EXPECT_TRUE(items[0]->text().contains(QChar(0x2026)));
    EXPECT_EQ(items[1]->text().toStdString(), "&2  " + a);

    // Already open: told, nothing opens; the same name in other letter case
    // is another file here.
    services.Boxes.clear();
    MainForm->FileRecentItemClick(items[1]);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(123089) + a});
    EXPECT_FALSE(MainForm->IsFileOpen(files.File("A.vpr")));
    // A file that went away.
    services.Boxes.clear();
    // Closed before its file is deleted: while the window is open, choosing the item is answered
    // with the already open message and the missing file would not be noticed.
    MainForm->ProjectWindows()[0]->Close();
    DeleteFile(a);
    MainForm->FileRecentItemClick(items[1]);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(123209)});
    EXPECT_EQ(OpenedFiles(), std::vector<std::string>{longName});
}

// A path longer than a recent-file entry holds is opened but not listed, at
// once or after the settings went through their file; a path that just fits,
// ending in a two-byte letter, is listed whole and opens when chosen.
TEST_F(ShellTest, RecentFilesLeaveOutAPathTheirEntryCannotHold)
{
    Start(12);
    const std::string a = ProjectFile("a.vpr");
    // Builds a path of exactly the asked size. The folder is padded to 201 bytes with its slash,
    // and the ending takes 6, two for the letter and four for the extension; 256 bytes thus need
    // 49 filling letters and 255 need 48. The test folder's own path must not exceed 200 bytes, or
    // the unsigned subtraction wraps.
    auto pathOf = [&](std::size_t bytes) {
        const std::string folder = files.Path() + std::string(200 - files.Path().size(), 'd') + "/";
        ForceDirectories(folder);
        std::string path = folder + std::string(bytes - folder.size() - 6, 'n') + "\xc3\xa9.vpr";
        EXPECT_EQ(path.size(), bytes);
        files.Write(path.substr(files.Path().size()), files.Read("a.vpr"));
        return path;
    };
    const std::string tooLong = pathOf(256), fits = pathOf(255);
    for (const std::string& name : {a, tooLong}) {
        services.FileAnswers.push_back({{name}, 1});
        MainForm->FileOpenItemClick();
    }
    // The path that is too long opens like the other; only the list leaves it out.
    EXPECT_EQ(OpenedFiles(), (std::vector<std::string>{a, tooLong}));
    auto listed = [] {
        std::vector<std::string> tips;
        for (QAction* item : RecentItems()) tips.push_back(item->statusTip().toStdString());
        return tips;
    };
    const std::string tip = LanguageText(123219) + ": ";
    EXPECT_EQ(listed(), std::vector<std::string>{tip + a});

    services.FileAnswers.push_back({{fits}, 1});
    MainForm->FileOpenItemClick();
    const std::vector<std::string> both = {tip + fits, tip + a};
    EXPECT_EQ(listed(), both);
    // A restart reads the list from the settings file.
    const std::string bytes = Preferences.SaveToBytes();
    // Wipes the list in memory, so that what the menu shows afterwards can only come from the
    // saved bytes.
    Preferences.SetDefaults();
    ASSERT_TRUE(Preferences.LoadFromBytes(reinterpret_cast<const byte*>(bytes.data()), bytes.size()));
    MainForm->RefreshOpenedFile();
    EXPECT_EQ(listed(), both);

    // With the windows still open, choosing the entry would only report the file as already open.
    for (TMDIChild* w : MainForm->ProjectWindows()) w->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    services.Boxes.clear();
    MainForm->FileRecentItemClick(RecentItems()[0]);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(services.Boxes.empty()) << services.Boxes.front().text;
    EXPECT_EQ(OpenedFiles(), std::vector<std::string>{fits});
}

// Cancelling the question must stop both Exit and Close: the main window stays visible and the
// project window is not released. Each command asks once, hence two boxes at the end.
TEST_F(ShellTest, ExitAsksEveryChangedProject)
{
    Start(12);
    std::string name = files.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(name));
    MainForm->OpenFile(name, false);
    TMDIChild* w = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->TreeView->NodeCount(), 7);
    w->Modified = true;
    services.Answers = {IDCANCEL};
    MainForm->FileExitItemClick();
    EXPECT_TRUE(MainForm->Visible());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920129)});
    services.Answers = {IDCANCEL};
    MainForm->FileCloseItemClick();
    EXPECT_EQ(services.Boxes.size(), 2u);
    EXPECT_FALSE(w->Released());
}

// A failed open must leave the active window, the list of open files and the three menu items as
// they were.
TEST_F(ShellTest, FileMenuFollowsTheActiveProjectWindowAfterFailedOpens)
{
    Start(12);
    auto fileItems = [] {
        return std::vector<bool>{MainForm->FileCloseItem->isEnabled(), MainForm->FileSaveItem->isEnabled(),
                                 MainForm->FileSaveAsItem->isEnabled()};
    };
    const std::vector<bool> on{true, true, true}, off{false, false, false};
    // Deletions go first, so that the events handled next, and the checks after them, find closed
    // windows already gone.
    auto settle = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    EXPECT_EQ(fileItems(), off);
    std::string good = ProjectFile("good.vpr"), other = ProjectFile("other.vpr");
    services.FileAnswers.push_back({{good}, 1});
    MainForm->FileOpenItemClick();
    TMDIChild* window = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(fileItems(), on);

    std::string noise;
    // Repeatable noise: 11, 84, 157, 230, 52 and so on. As 251 is prime, all values from 0 to 250
    // come up, zero bytes included, before the row repeats.
    for (int i = 0; i < 700; ++i) noise.push_back(char((i * 73 + 11) % 251));
    files.Write("notes.vpr", "Inspection notes\nnothing else\n");
    files.Write("empty.vpr", "");
    files.Write("noise.vpr", noise);
    for (const char* bad : {"notes.vpr", "empty.vpr", "noise.vpr"}) {
        services.FileAnswers.push_back({{files.File(bad)}, 1});
        MainForm->FileOpenItemClick();
        settle();
        EXPECT_EQ(OpenedFiles(), std::vector<std::string>{good}) << bad;
        EXPECT_EQ(MainForm->ActiveProjectWindow(), window) << bad;
        EXPECT_EQ(fileItems(), on) << bad;
    }
    // One box for each bad file; the good one opened without any.
    EXPECT_EQ(services.Boxes.size(), 3u);

    // Switching windows and closing them: the items follow each time.
    services.FileAnswers.push_back({{other}, 1});
    MainForm->FileOpenItemClick();
    TMDIChild* second = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(second && second != window);
    // The MDI area activates its own frame, which is the project window's parent. If the cast gave
    // null, no window would be made active and the next check would fail.
    MainForm->ClientArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    EXPECT_EQ(MainForm->ActiveProjectWindow(), window);
    EXPECT_EQ(fileItems(), on);
    MainForm->FileCloseItemClick();
    settle();
    EXPECT_EQ(MainForm->ActiveProjectWindow(), second);
    EXPECT_EQ(fileItems(), on);
    MainForm->FileCloseItemClick();
    settle();
    EXPECT_EQ(MainForm->ActiveProjectWindow(), nullptr);
    EXPECT_EQ(fileItems(), off);
}

// Save as: the project page shows the new name at once, and file dialogs
// then start in the project's new folder, as they start in the folder of
// whichever project window is active.
TEST_F(ShellTest, SaveAsShowsTheNewNameAndDialogsFollowTheActiveProjectsFolder)
{
    Start(12);
    EXPECT_EQ(Services().DocumentFolder(), "");
    const std::string first = ProjectFile("first.vpr");
    MainForm->OpenFile(first, false);
    QApplication::processEvents();
    TMDIChild* window = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(window);
    // The first tree item brings up the project page, whose grid holds the file name in row 0,
    // column 1.
    window->TreeView->setCurrentItem(window->TreeView->First());
    QApplication::processEvents();
    EXPECT_EQ(window->ProjectStringGrid->item(0, 1)->text().toStdString(), first);
    EXPECT_EQ(Services().DocumentFolder(), files.Path());

    ForceDirectories(files.File("elsewhere"));
    const std::string moved = files.File("elsewhere/moved.vpr");
    services.FileAnswers.push_back({{moved}, 1});
    MainForm->FileSaveAsItemClick();
    ASSERT_EQ(window->FileName, moved);
    // Read without turning the page or handling events in between, so Save as itself must have
    // refilled the cell.
    EXPECT_EQ(window->ProjectStringGrid->item(0, 1)->text().toStdString(), moved);
    EXPECT_EQ(Services().DocumentFolder(), files.File("elsewhere/"));

    // A new project has no folder yet: the working folder again.
    MainForm->FileNewItemClick();
    QApplication::processEvents();
    EXPECT_EQ(Services().DocumentFolder(), "");
    // In creation order the first frame is that of the project saved elsewhere; the new project's
    // came after it.
    MainForm->ClientArea->setActiveSubWindow(MainForm->ClientArea->subWindowList(QMdiArea::CreationOrder)[0]);
    EXPECT_EQ(Services().DocumentFolder(), files.File("elsewhere/"));
}
