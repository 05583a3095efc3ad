#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/Files.h"

#include "platform/forms/QtServices.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"

TEST(Services, CoreEntryRoutesToTheInstalledServices)
{
    TestApplication();
    ScriptedServices services;
    services.Answers.push_back(IDNO);
    EXPECT_EQ(ShowMessageBox("Save?", "QUIRN", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(ShowMessageBox("Done", "QUIRN", MB_OK | MB_ICONINFORMATION), IDOK);
    ASSERT_EQ(services.Boxes.size(), 2u);
    EXPECT_EQ(services.Boxes[0].text, "Save?");

    ShowProgress(0, 200);
    ShowProgress(50, 200);
    ShowProgress(300, 200);
    ShowProgress(0, 0);
    EXPECT_EQ(services.ProgressSeen, (std::vector<int>{0, 25, 100, -1}));

    services.Clock.now = 45000.5;
    EXPECT_EQ(Now(), 45000.5);
}

TEST(Services, UninstalledServiceIsAnErrorNotACrash)
{
    auto saved = Services().Save();
    Services().SetDialogs(nullptr);
    EXPECT_THROW(Services().Dialogs(), Exception);
    Services().Restore(saved);
}

TEST(Services, QtClipboardCarriesRecordBlocksTextAndImages)
{
    TestApplication();
    QtClipboardService clipboard;
    std::vector<byte> block = {0x00, 0x02, 0x00, 0x00, 0xFF, 0x00, 0x10};
    clipboard.SetRecordBlock(block);
    EXPECT_TRUE(clipboard.HasRecordBlock());
    EXPECT_EQ(clipboard.RecordBlock(), block);
    EXPECT_FALSE(clipboard.Text().has_value());

    clipboard.SetText("QUIRNQM1OpenFileList\r/tmp/a.vpr");
    EXPECT_FALSE(clipboard.HasRecordBlock());
    EXPECT_EQ(clipboard.Text(), "QUIRNQM1OpenFileList\r/tmp/a.vpr");

    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    clipboard.SetImage(image);
    auto back = clipboard.Image();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->size(), QSize(4, 3));
    EXPECT_EQ(back->pixel(2, 1) & 0xFFFFFF, 0x0A141Eu);
    EXPECT_FALSE(clipboard.HasRecordBlock());

    // Block and picture in one entry: neither replaces the other; the next
    // entry replaces both.
    clipboard.SetRecordBlockAndImage(block, image);
    EXPECT_EQ(clipboard.RecordBlock(), block);
    ASSERT_TRUE(clipboard.Image().has_value());
    EXPECT_EQ(clipboard.Image()->size(), QSize(4, 3));
    clipboard.SetText("plain");
    EXPECT_FALSE(clipboard.HasRecordBlock());
    EXPECT_FALSE(clipboard.Image().has_value());
}

TEST(Services, QtDesktopRefusesProgramsAndForeignSchemesBeforeLaunching)
{
    TestApplication();
    TempDir dir;
    dir.Write("tool", "#!/bin/sh\ntouch " + dir.File("ran") + "\n");
    ::chmod(dir.File("tool").c_str(), 0755);
    QtDesktopService desktop;
    EXPECT_FALSE(desktop.OpenDocument(dir.File("tool")));
    EXPECT_FALSE(desktop.OpenDocument(dir.File("missing.pdf")));
    EXPECT_FALSE(desktop.OpenFolder(dir.File("missing")));
    EXPECT_FALSE(desktop.OpenUrl("file:///bin/sh"));
    EXPECT_FALSE(FileExists(dir.File("ran")));
}

TEST(Services, FileDialogsStartInTheirOwnFolderElseTheDocumentsFolder)
{
    struct Case {
        const char* initialDir;
        const char* fileName;
        const char* documentFolder;
        const char* start;
    } cases[] = {
        {"", "", "/data/projects/", "/data/projects/"},
        {"", "report.odt", "/data/projects/", "/data/projects/"},
        {"/chosen/", "report.odt", "/data/projects/", "/chosen/"},
        // A name with a folder opens the dialog in that folder.
        {"", "/old/place/site.vpr", "/data/projects/", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        FileDialogOptions options;
        options.InitialDir = c.initialDir;
        options.FileName = c.fileName;
        EXPECT_EQ(DialogStartFolder(options, c.documentFolder), c.start) << c.initialDir << " " << c.fileName;
    }
    // The scripted services leave the folder as they found it.
    Services().SetDocumentFolder("/before/");
    {
        ScriptedServices services;
        Services().SetDocumentFolder("/during/");
    }
    EXPECT_EQ(Services().DocumentFolder(), "/before/");
    Services().SetDocumentFolder("");
}

namespace {

// What a box showed: its frame and OK button on the screen, its text
// without the invisible places where a line may break, and whether every
// word of it fits the width of its label.
struct ShownBox {
    QRect frame, button;
    QString text;
    bool fits = false;
    bool drawn = false;
};

// Shows text in a box of the real message service and, once the box is up,
// notes what it shows and clicks its OK button where it is.
ShownBox ShowAndClickOk(QtMessageService& messages, const std::string& text, int* answer)
{
    ShownBox shown;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        look.stop();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        shown.frame = box->frameGeometry();
        shown.button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            shown.text = label->text().remove(QChar(0x200B));
            shown.fits = label->minimumSizeHint().width() <= label->width();
        }
        const QImage pixels = box->grab().toImage();
        shown.drawn = pixels.size() == box->size() && !pixels.isNull();
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    });
    look.start();
    *answer = messages.MessageBox(text, "QUIRN", MB_OK | MB_ICONSTOP);
    return shown;
}

}  // namespace

// The same question twice, the first answered Yes with a click: the second
// box opens with no button under the pointer, so a second click on that
// spot, meant for the first box, answers nothing.
TEST(Services, AQuestionOpensWithNoButtonUnderThePointer)
{
    TestApplication();
    QtMessageService messages;
    std::vector<QRect> buttons;  // the second box's buttons on the screen
    QPoint clicked;
    int shown = 0;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || shown == 2) return;
        if (shown++ == 0) {
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            clicked = yes->mapToGlobal(yes->rect().center());
            QCursor::setPos(clicked);
            QTest::mouseClick(yes, Qt::LeftButton, {}, yes->rect().center());
            return;
        }
        for (QAbstractButton* b : box->buttons()) buttons.push_back(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
        box->button(QMessageBox::No)->click();
    });
    look.start();
    EXPECT_EQ(messages.MessageBox("Stop and close?", "QUIRN", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(messages.MessageBox("Stop and close?", "QUIRN", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(QCursor::pos(), clicked) << "the platform keeps no pointer";
    ASSERT_EQ(buttons.size(), 2u);
    for (const QRect& b : buttons) EXPECT_FALSE(b.contains(clicked));
}

// A box stays inside the screen's work area with its OK button on it, whatever
// its text: a name of 17,000 bytes with or without blanks keeps its start and
// end around an ellipsis, a list of many lines keeps its first and last lines,
// also when each of them wraps; a short text and markup characters show as they
// are.
TEST(Services, AMessageBoxStaysInsideTheWorkAreaWhateverItsText)
{
    TestApplication();
    QtMessageService messages;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string name = "/home/user/start-" + std::string(17000, 'n') + "-end.vpr";
    std::string blanks = "/home/user/words";
    while (blanks.size() < 17000) blanks += " word";
    blanks += " last.vpr";
    std::string picture = "/home/user/pictures";
    for (int i = 0; i < 4; ++i) picture += "/a-folder-of-thermograms-" + std::to_string(i);
    picture += "/hall_north.bmp: No such file or directory";
    std::string list = "These files could not be opened:";
    for (int i = 0; i < 400; ++i) list += "\n/home/user/file" + std::to_string(i) + ".vpr";
    list += "\nThe last line.";
    // Lines that each wrap to two, and take two lines' room.
    std::string wrapping = "These pictures could not be written:";
    for (int i = 0; i < 60; ++i)
        wrapping += "\n/home/user/pictures/a-folder-of-thermograms/hall_north_" + std::to_string(i) + ".bmp";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> shows;  // parts of the shown text
        bool whole;                      // shown exactly as given
    } cases[] = {
        {"long name",
         "The file could not be opened.\n" + name,
         {"The file could not be opened.\n/home/user/start-", "-end.vpr"},
         false},
        {"long name with blanks",
         "The file could not be opened.\n" + blanks,
         {"The file could not be opened.\n/home/user/words", "last.vpr"},
         false},
        {"many lines",
         list,
         {"These files could not be opened:\n/home/user/file0.vpr\n", "\u2026", "\nThe last line."},
         false},
        {"many lines that each wrap",
         wrapping,
         {"These pictures could not be written:\n/home/user/pictures/", "\u2026", "hall_north_59.bmp"},
         false},
        {"short, with markup characters", "Done: <b>a & b</b>", {}, true},
        {"a picture's path that fits a few lines", "These pictures could not be written:\n" + picture, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int answer = 0;
        const ShownBox shown = ShowAndClickOk(messages, c.text, &answer);
        EXPECT_EQ(answer, IDOK) << "the OK button was clicked where it showed";
        EXPECT_TRUE(shown.drawn);
        EXPECT_TRUE(shown.fits) << "no word runs past the edge of the box";
        EXPECT_TRUE(area.contains(shown.frame))
            << shown.frame.x() << "," << shown.frame.y() << " " << shown.frame.width() << "x" << shown.frame.height();
        EXPECT_TRUE(area.contains(shown.button));
        if (c.whole) {
            EXPECT_EQ(shown.text.toStdString(), c.text);
        }
        for (const std::string& part : c.shows)
            EXPECT_TRUE(shown.text.contains(QString::fromStdString(part))) << part << "\nin\n"
                                                                           << shown.text.left(400).toStdString();
    }
}

// A box whose list grows while it is open, as names join a failure box, a
// screenful at last: after every step its frame stays inside the work area
// with its last line and its OK button there, and the last name shown.
TEST(Services, AGrowingBoxStaysInsideTheWorkArea)
{
    TestApplication();
    QtMessageService messages;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    BoxText text("These files could not be opened:\n/home/user/file0.vpr");
    std::vector<std::string> faults;
    int steps = 0;
    QTimer grow;
    grow.setInterval(10);
    QObject::connect(&grow, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        const QRect frame = box->frameGeometry(), button(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        if (!area.contains(frame) || !area.contains(button))
            faults.push_back("step " + std::to_string(steps) + ": frame " + std::to_string(frame.top()) + ".." +
                             std::to_string(frame.bottom()) + " in " + std::to_string(area.top()) + ".." +
                             std::to_string(area.bottom()));
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        const std::string last = "/home/user/file" + std::to_string(steps * 5) + ".vpr";
        if (!label || !label->text().remove(QChar(0x200B)).endsWith(QString::fromStdString(last)))
            faults.push_back("step " + std::to_string(steps) + ": the last name is not shown");
        if (steps == 12) {
            grow.stop();
            ok->click();
            return;
        }
        ++steps;
        std::string grown = text.Text();
        for (int i = 1; i <= 5; ++i) grown += "\n/home/user/file" + std::to_string((steps - 1) * 5 + i) + ".vpr";
        text.Set(grown);
    });
    grow.start();
    EXPECT_EQ(messages.GrowingMessageBox(text, "QUIRN", MB_OK | MB_ICONSTOP), IDOK);
    EXPECT_EQ(steps, 12);
    for (const std::string& f : faults) ADD_FAILURE() << f;
    std::printf("[ screen   ] work area %dx%d\n", area.width(), area.height());
}
