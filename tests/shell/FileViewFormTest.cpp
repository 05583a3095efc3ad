// The file structure viewer opened from the Service menu.
#include "tests/shell/ShellFixture.h"

#include <QTimer>

#include <functional>

#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "shell/DrawGrid.h"
#include "shell/FileViewForm.h"
#include "tools/SampleProject.h"

namespace {

// Runs the Service menu command with the given answer of the open dialog;
// while the viewer is shown, check runs and the viewer is closed.
void ShowFile(ScriptedServices& services, const std::string& name, const std::function<void()>& check)
{
    // The answer must be queued before the command is triggered, because the open dialog asks for
    // it inside trigger().
    services.FileAnswers.push_back({{name}, 1});
    bool ran = false;
    // The viewer is modal, so trigger() returns only once it is closed; the zero timer fires in
    // the viewer's own event loop. A failed ASSERT in check leaves check alone, so Close() still
    // runs and the test goes on.
    QTimer::singleShot(0, [&] {
        ran = true;
        check();
        FileViewForm->Close();
    });
    MainForm->ServiceShowFileItem->trigger();
    // Without this, a viewer that never came up would skip the checks in silence and the test
    // would pass.
    EXPECT_TRUE(ran);
}

std::string Label(QLabel* label) { return label->text().toStdString(); }

// The dump as drawn: the colour at the middle of each cell of a row.
TColor CellColour(int column, int row)
{
    TDrawGrid* grid = FileViewForm->DrawGrid;
    int x = 0;
    // Each column takes its width and one pixel of grid line, as each row does below. The sample
    // lies in the middle of the column but only one pixel below the top of the row.
    for (int c = 0; c < column; ++c) x += grid->ColWidth(c) + 1;
    const int y = row * (grid->DefaultRowHeight + 1);
    const QRgb rgb = grid->Picture().pixel(x + grid->ColWidth(column) / 2, y + 1);
    // TColor holds blue in the high byte and red in the low one, the reverse of QRgb.
    return TColor(qBlue(rgb) << 16 | qGreen(rgb) << 8 | qRed(rgb));
}

// Builds one element: four bytes of tag, four bytes of size, then the payload. The size counts the
// eight header bytes too, so an empty payload gives 8 and twelve bytes give 20. Calls nest, as a
// payload may itself be a run of elements.
std::string Element(std::uint32_t tag, const std::string& payload)
{
    std::string e(8, '\0');
    TagStoreU32(reinterpret_cast<byte*>(e.data()), tag);
    TagStoreU32(reinterpret_cast<byte*>(e.data()) + 4, std::uint32_t(8 + payload.size()));
    return e + payload;
}

}  // namespace

TEST_F(ShellTest, ServiceMenuShowsTheSampleProjectAsOneFileContainer)
{
    Start(12);
    const std::string project = files.File("Sample.vpr");
    ASSERT_TRUE(SampleProject::Write(project));
    ShowFile(services, project, [&] {
        EXPECT_TRUE(FileViewForm->Modal());
        QTreeWidget* tree = FileViewForm->FileTreeView;
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* top = tree->topLevelItem(0);
        EXPECT_EQ(top->text(0), "FILE");
        ASSERT_GT(top->childCount(), 1);
        for (int i = 0; i < top->childCount(); ++i) EXPECT_EQ(top->child(i)->text(0), "RECORD");
        tree->setCurrentItem(top);
        EXPECT_EQ(Label(FileViewForm->TagNameLabel), "FILE");
        EXPECT_EQ(Label(FileViewForm->TagIdLabel), "0x80000000");
        EXPECT_EQ(Label(FileViewForm->SizeDecLabel), std::to_string(FileSize(project)));
        EXPECT_EQ(Label(FileViewForm->OffsetHexLabel), "0x00000000");
        // The first child starts right behind the eight bytes that the FILE node's own header
        // takes.
        tree->setCurrentItem(top->child(0));
        EXPECT_EQ(Label(FileViewForm->OffsetHexLabel), "0x00000008");
        EXPECT_EQ(Label(FileViewForm->OffsetDecLabel), "8");
    });
    EXPECT_EQ(services.FileDialogsAsked.back().Title, LanguageText(122507));
    // The file on disk keeps its signature.
    EXPECT_EQ(files.Read("Sample.vpr").substr(0, 4), "BRAQ");
    // Closing releases the copy.
    EXPECT_EQ(FileViewForm->View.Size(), 0u);
    EXPECT_EQ(FileViewForm->FileTreeView->topLevelItemCount(), 0);
}

TEST_F(ShellTest, FileViewDumpFollowsSelectionWordSizeAndBase)
{
    Start(12);
    // A device settings file: no signature, its own element on top.
    const std::string twelve("QUIRN\0\1\x7F ~\xFF\x80", 12);
    // Offsets in this file: the outer header at 0, the empty MEASURESETTINGS at 8, the unknown
    // element at 16 with its data from 24 to 35, 36 bytes in all.
    files.Write("device.set",
                Element(Tag::DEVICESETTINGS, Element(Tag::MEASURESETTINGS, "") + Element(0x01234567, twelve)));
    ShowFile(services, files.File("device.set"), [&] {
        QTreeWidgetItem* top = FileViewForm->FileTreeView->topLevelItem(0);
        ASSERT_TRUE(top);
        EXPECT_EQ(top->text(0), "DEVICESETTINGS");
        ASSERT_EQ(top->childCount(), 2);
        EXPECT_EQ(top->child(1)->text(0), "(unknown)");

        // Nothing selected: empty labels, two rows.
        EXPECT_EQ(Label(FileViewForm->TagNameLabel), "");
        EXPECT_EQ(FileViewForm->DrawGrid->RowCount(), 2);

        FileViewForm->FileTreeView->setCurrentItem(top->child(1));
        EXPECT_EQ(Label(FileViewForm->TagNameLabel), "(unknown)");
        EXPECT_EQ(Label(FileViewForm->SizeDecLabel), "20");
        // Sixteen byte columns and two more, one of them column 0, left of the data.
        EXPECT_EQ(FileViewForm->DrawGrid->ColCount(), 18);
        EXPECT_EQ(FileViewForm->DrawGrid->RowCount(), 2);
        // The dump holds the data without the header: twelve bytes fill columns 1 to 12, and the
        // cells from 13 to 16, past the end, are grey.
        EXPECT_NE(CellColour(12, 1), TColor(0xC0C0C0));
        EXPECT_EQ(CellColour(13, 1), TColor(0xC0C0C0));
        EXPECT_EQ(CellColour(16, 1), TColor(0xC0C0C0));

        // Two-byte words halve the data columns from 16 to 8, so 10 in all. The twelve bytes make
        // six words in columns 1 to 6, and column 7 is the first grey one.
        FileViewForm->WordSizeTabSet->setCurrentIndex(1);
        FileViewForm->SDecRadioButton->click();
        // Changing word size and base keeps the selection, given as the element's offset in the
        // file.
        EXPECT_EQ(FileViewForm->SelectedElement(), std::optional<std::size_t>(16));
        EXPECT_EQ(FileViewForm->DrawGrid->ColCount(), 10);
        EXPECT_EQ(FileViewForm->DrawGrid->ColWidth(1), 49);
        EXPECT_EQ(CellColour(7, 1), TColor(0xC0C0C0));

        // The empty element: labels and one grey data row.
        FileViewForm->FileTreeView->setCurrentItem(top->child(0));
        EXPECT_EQ(Label(FileViewForm->SizeDecLabel), "8");
        EXPECT_EQ(CellColour(1, 1), TColor(0xC0C0C0));
    });
    // Word size and number base survive closing and reopening.
    ShowFile(services, files.File("device.set"), [&] {
        EXPECT_EQ(FileViewForm->WordSizeTabSet->currentIndex(), 1);
        EXPECT_TRUE(FileViewForm->SDecRadioButton->isChecked());
        // The 2 goes with the signed decimal button checked above; it is not a radix.
        EXPECT_EQ(FileViewForm->NumberBase, 2);
    });
}

TEST_F(ShellTest, FileViewShowsNothingForMissingShortOrCancelledFiles)
{
    Start(12);
    // Four bytes are a signature but less than one eight-byte element header.
    files.Write("short.bin", "BRAQ");
    // The viewer opens for both names, as ShowFile expects, but with an empty tree and no message.
    for (const std::string& name : {files.File("missing.vpr"), files.File("short.bin")})
        ShowFile(services, name, [&] { EXPECT_EQ(FileViewForm->FileTreeView->topLevelItemCount(), 0); });
    EXPECT_TRUE(services.Boxes.empty());
    // A cancelled open dialog shows nothing.
    MainForm->ServiceShowFileItem->trigger();
    // No answer was queued, which counts as a cancel. ShowFile can't be used here, since it
    // expects the viewer to appear.
    EXPECT_FALSE(FileViewForm->isVisible());
}

TEST_F(ShellTest, FileViewSavesTheTreeTextToAChosenFile)
{
    Start(12);
    files.Write("device.set",
                Element(Tag::DEVICESETTINGS, Element(Tag::MEASURESETTINGS, Element(Tag::RI_TYPE, "abcd"))));
    // Old content in the target shows that saving replaces the file and does not append to it.
    files.Write("tree.txt", "before");
    ShowFile(services, files.File("device.set"), [&] {
        // This answer is for the save dialog; the one ShowFile queued was used up by the open
        // dialog.
        services.FileAnswers.push_back({{files.File("tree.txt")}, 1});
        FileViewForm->Button1->click();
        // One line for each node in tree order, with one tab for each level below the top.
        EXPECT_EQ(files.Read("tree.txt"), "DEVICESETTINGS\n\tMEASURESETTINGS\n\t\tRI_TYPE\n");
        // A folder that does not exist: told, nothing written.
        services.FileAnswers.push_back({{files.File("no/such/folder/tree.txt")}, 1});
        FileViewForm->Button1->click();
        ASSERT_EQ(services.Boxes.size(), 1u);
        // Cancelled: nothing happens.
        FileViewForm->Button1->click();
        EXPECT_EQ(services.Boxes.size(), 1u);
    });
    // Entry 0 is the open dialog of the menu command, entry 1 the first save dialog.
    EXPECT_EQ(services.FileDialogsAsked[1].Filter, "Text files (*.txt)|*.txt|All files|*");
}

TEST_F(ShellTest, FileViewDrawsMalformedFilesFromTheirOwnBytesOnly)
{
    Start(12);
    // A truncated top element, an odd-sized project whose last word is cut,
    // a zero-length child and nesting deeper than the tree goes.
    const std::string truncated = Element(Tag::RECORD, Element(Tag::RI_TYPE, "abcd") + Element(Tag::RI_LEVEL, "efgh"));
    // The whole element is 32 bytes: a header of 8 and two children of 12. The first child ends at
    // 20, so a cut at 27 leaves seven bytes of the second one's header, too few for a node. The
    // tree has the RECORD and RI_TYPE only.
    files.Write("truncated.bin", truncated.substr(0, 27));
    // The three bytes left after the empty RECORD are too few for a header, so FILE and RECORD are
    // the only nodes.
    files.Write("odd.vpr", std::string("BRAQ\0\1\0\0", 8) + Element(Tag::RECORD, "") + "xyz");
    // The zeros after RI_TYPE read as a header of size 0, less than the header itself. Stepping on
    // by that size would never move forward, so the children must end there.
    std::string zero = Element(Tag::RECORD, Element(Tag::RI_TYPE, "abcd") + std::string(12, '\0'));
    files.Write("zero.bin", zero);
    std::string deep;
    // Each pass wraps the last result in one more RECORD, 20 levels more than the limit. The tree
    // keeps the top node and TagFileMaxDepth levels below it, hence the count of TagFileMaxDepth +
    // 1.
    for (int i = 0; i < TagFileMaxDepth + 20; ++i) deep = Element(Tag::RECORD, deep);
    files.Write("deep.bin", deep);
    struct Case {
        const char* name;
        int nodes;
    };
    for (const Case c :
         {Case{"truncated.bin", 2}, Case{"odd.vpr", 2}, Case{"zero.bin", 2}, Case{"deep.bin", TagFileMaxDepth + 1}})
        ShowFile(services, files.File(c.name), [&] {
            QTreeWidget* tree = FileViewForm->FileTreeView;
            int count = 0;
            QTreeWidgetItem* last = nullptr;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                ++count;
                last = *it;
            }
            EXPECT_EQ(count, c.nodes) << c.name;
            // Every node of the small files, the deepest of the nested one.
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                // The nested file is a single chain, so the last item the iterator visits is the
                // deepest.
                if (c.nodes > 2 && *it != last) continue;
                tree->setCurrentItem(*it);
                // Three word sizes by three bases: nine drawings for each node visited, including
                // those whose data ends in the middle of a word.
                for (int wordSize = 0; wordSize < 3; ++wordSize)
                    for (QRadioButton* base :
                         {FileViewForm->HexRadioButton, FileViewForm->UDecRadioButton, FileViewForm->SDecRadioButton}) {
                        FileViewForm->WordSizeTabSet->setCurrentIndex(wordSize);
                        base->click();
                        EXPECT_FALSE(FileViewForm->DrawGrid->Picture().isNull());
                    }
            }
        });
    EXPECT_TRUE(services.Boxes.empty());
}
