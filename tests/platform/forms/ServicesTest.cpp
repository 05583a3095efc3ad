#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/base/Exception.h"
#include "platform/base/Files.h"

#include "platform/forms/QtServices.h"
#include "platform/forms/ScriptedServices.h"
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
