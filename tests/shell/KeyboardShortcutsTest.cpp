// The keys that Help > Keyboard shortcuts lists, each pressed as a key event
// in the project tree of the sample project inside the main window: every one
// reaches its command.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

#include "output/ExportTextForm.h"
#include "output/PrintPropertiesForm.h"
#include "output/report/ReportWizardForm.h"
#include "shell/SelectRecordForm.h"
#include "shell/ShortcutsForm.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/EventLoop.h"
#include "tools/SampleProject.h"

namespace {

// The key of a row of the list: "Ctrl + C" is Ctrl+C.
QKeySequence ListedKey(QString name) { return QKeySequence::fromString(name.remove(' ')); }

}  // namespace

// Drives the main window through real key events. SetUp opens a freshly written sample project,
// Focus puts the keyboard back in its tree, and Press sends one key and records in modalShown
// which modal form, if any, the key brought up. The test body repeats Focus and Press for each
// listed key and judges the result by a change of state.
class KeyboardShortcutsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start(12);
        const std::string file = files.File("sample.vpr");
        ASSERT_TRUE(SampleProject::Write(file));
        MainForm->OpenFile(file, false);
        sample = MainForm->ActiveProjectWindow();
        // A fatal failure here keeps the test body from running, so the helpers can use sample
        // without a null check.
        ASSERT_TRUE(sample);
        QApplication::processEvents();
        // A stand-in for the manual the build makes beside the program.
        ForceDirectories(ExtractFilePath(MainForm->ManualFile()));
        // The substr turns the manual's full path into one relative to the program folder, which
        // holds only while that path starts with program.Path().
        program.Write(MainForm->ManualFile().substr(program.Path().size()), "%PDF-1.4\n");
    }

    // The sample window active, its thermogram IR000001 selected and the tree focused.
    void Focus()
    {
        // Needed before each key, since Ctrl + N leaves a further project window open.
        QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(sample->parentWidget());
        MainForm->ClientArea->setActiveSubWindow(frame);
        MainForm->activateWindow();
        // The walk doesn't stop at a match, so of two nodes with this name the later one ends up
        // current.
        for (TTreeNode* n = sample->TreeView->First(); n; n = TProjectTree::Next(n))
            if (NodeText(n) == "IR000001") sample->TreeView->setCurrentItem(n);
        sample->TreeView->setFocus();
        ASSERT_TRUE(WaitUntil([this] { return QApplication::focusWidget() == sample->TreeView; }));
        MainForm->RefreshMenu();
    }

    // Presses the key; a window it shows modally is noted and cancelled.
    void Press(const QKeySequence& key)
    {
        modalShown = nullptr;
        QTimer watcher;
        watcher.setInterval(5);
        // A modal form can hold keyClick in its own event loop, so the cancelling has to come from
        // a timer started before the key is sent.
        QObject::connect(&watcher, &QTimer::timeout, [this] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            if (!form || !form->Modal()) return;
            modalShown = form;
            form->SetModalResult(mrCancel);
        });
        watcher.start();
        // Only the first combination of the sequence is sent.
        const QKeyCombination k = key[0];
        QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers());
        QApplication::processEvents();
    }

    int Nodes() const { return sample->TreeView->NodeCount(); }
    // A node's name is being edited in the tree.
    bool Editing() const
    {
        // The name editor is a line edit inside the tree, so a focused line edit elsewhere doesn't
        // count.
        QWidget* focus = QApplication::focusWidget();
        return qobject_cast<QLineEdit*>(focus) && sample->TreeView->isAncestorOf(focus);
    }

    TMDIChild* sample = nullptr;
    TForm* modalShown = nullptr;
};

TEST_F(KeyboardShortcutsTest, EveryListedKeyReachesItsCommand)
{
    // before, which may be null, sets the state the key must change; ran is polled after the key
    // until it holds or the wait ends.
    struct Row {
        std::function<void()> before;
        std::function<bool()> ran;
    };
    // The null check keeps a form that was never built from matching a modalShown that is still
    // null.
    auto shown = [this](TForm* form) { return [this, form] { return form && modalShown == form; }; };
    std::size_t dialogs = 0, boxes = 0;
    int nodes = 0, windows = 0;
    // Start values differ from the expected ones, so a key that does nothing fails: Ctrl + 1 must
    // bring a zoom of 300 to 100.
    std::map<std::string, Row> rows = {
        {"F1",
         {nullptr,
          [this] { return services.Opened == std::vector<std::string>{"document:" + MainForm->ManualFile()}; }}},
        {"F2", {nullptr, [this] { return Editing(); }}},
        {"F5", {nullptr, shown(SelectRecordForm)}},
        {"Ctrl + 1", {[this] { sample->ZoomState.Zoom = 300; }, [this] { return sample->ZoomState.Zoom == 100; }}},
        {"Ctrl + 2", {[this] { sample->ZoomState.Zoom = 1000; }, [this] { return sample->ZoomState.Zoom < 1000; }}},
        {"Ctrl + 3", {[this] { sample->ZoomState.XPos = 0; }, [this] { return sample->ZoomState.XPos == 50; }}},
        {"Ctrl + C", {nullptr, [this] { return services.HasRecordBlock(); }}},
        {"Ctrl + V", {[&] { nodes = Nodes(); }, [&] { return Nodes() == nodes + 1; }}},
        {"Ctrl + X", {[&] { nodes = Nodes(); }, [&] { return Nodes() == nodes - 1; }}},
        {"Ctrl + N",
         {[&] { windows = int(MainForm->ProjectWindows().size()); },
          [&] { return int(MainForm->ProjectWindows().size()) == windows + 1; }}},
        {"Ctrl + O",
         {[&] { dialogs = services.FileDialogsAsked.size(); },
          [&] { return services.FileDialogsAsked.size() == dialogs + 1; }}},
        {"Ctrl + P", {nullptr, shown(PrintPropertiesForm)}},
        {"Ctrl + R", {nullptr, shown(ReportWizardForm)}},
        {"Ctrl + S", {[this] { sample->Modified = true; }, [this] { return !sample->Modified; }}},
        {"Ctrl + T", {nullptr, shown(ExportTextForm)}},
        // Exit asks about the changed project; Cancel keeps the program.
        {"Alt + F4",
         {[&] {
              // The answer is queued before the key because the question is asked while the key is
              // handled.
              sample->Modified = true;
              boxes = services.Boxes.size();
              services.Answers.push_back(IDCANCEL);
          },
          [&] {
              return services.Boxes.size() == boxes + 1 && services.Boxes.back().text == LanguageText(9920129) &&
                     MainForm->isVisible();
          }}},
    };
    const char* tools[] = {"ViewPaletteParamsItem", "ViewSelectedAreaItem", "ViewShowParamsItem",
                           "ViewFilterBrowserItem", "ViewMeasureItem",      "ViewFotoPreviewItem"};
    for (int i = 0; i < 6; ++i) {
        const char* item = tools[i];
        // Both lambdas outlive this pass of the loop, so they share the old tick state through a
        // counted pointer.
        auto was = std::make_shared<bool>();
        // Index 0 gives "Ctrl + F1" and index 5 "Ctrl + F6".
        rows["Ctrl + F" + std::to_string(i + 1)] = {
            [item, was] { *was = MainForm->MenuItem(item)->isChecked(); },
            [item, was] { return MainForm->MenuItem(item)->isChecked() != *was; }};
    }

    QListWidget* list = ShortcutsForm->ShortListBox;
    // 16 rows written out plus 6 tool rows make 22, so a key added to the list needs a row here
    // too.
    ASSERT_EQ(list->count(), 22);
    for (int i = 0; i < list->count(); ++i) {
        const std::string name = list->item(i)->text().toStdString();
        SCOPED_TRACE(name);
        auto row = rows.find(name);
        ASSERT_NE(row, rows.end());
        // Focus comes before the row's preparation, so counts are taken just ahead of the key.
        Focus();
        if (row->second.before) row->second.before();
        Press(ListedKey(list->item(i)->text()));
        EXPECT_TRUE(WaitUntil(row->second.ran));
        // Rename leaves its editor open; Escape ends it.
        if (Editing()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
}
